// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// A laid-out list drawn as SVG: a title, the record-time axis, the lanes with their gaps and
// edit boxes, and the legend of reels.
#include "picture/svg_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "picture/svg_text.h"

namespace picture {

namespace {

using cli::importing::SonyLineKind;
using cli::importing::SonyTransition;

// Vertical layout: the title, the time code labels, then one lane after another. A lane is a
// strip for marks (transition types, speeds, B-roll) above the box itself.
constexpr double kTitleY = 16;
constexpr double kLabelY = 34;
// Leaves room above for the time code labels, whose baseline is at 34, and for the grid lines,
// which start at 37.
constexpr double kLanesTop = 44;
constexpr double kMarkHeight = 11;
constexpr double kBoxHeight = 25;
// The last 5 pixels part one lane from the next, so lanes repeat every 41 pixels.
constexpr double kLanePitch = kMarkHeight + kBoxHeight + 5;
constexpr double kLegendPitch = 18;
constexpr double kLegendColumn = 190;
// Text is 10 pixels high in the box and 9 in the mark strip; a character takes about 0.6 of
// that across in a sans-serif face, which decides whether a label fits.
constexpr double kBoxFont = 10;
constexpr double kMarkFont = 9;
constexpr double kCharWidth = 0.6;
// Time code labels stand at least this far apart.
constexpr double kLeastTickSpacing = 96;

// An estimate, as no font is measured: three characters at size 10 count as 18 pixels. Callers
// pass string sizes, which count bytes, so text outside ASCII is taken as wider than its
// characters.
double TextWidth(size_t characters, double font) {
    return double(characters) * font * kCharWidth;
}

// Writes the drawing as text into one growing string. SVG paints elements in document order, so
// the order of the calls in Document decides what covers what. The X, LaneTop and BoxTop helpers
// turn frames and lane indices into pixels for all the drawing methods. Document moves the string
// out, so a writer serves for one call, and the picture must outlive it.
class SvgWriter {
  public:
    explicit SvgWriter(const ListPicture& picture) : p_(picture) {
        // A rough guess at the final size that saves reallocations; the string can still grow
        // beyond it.
        out_.reserve(512 + picture.boxes.size() * 520 + picture.gaps.size() * 160);
    }

    std::string Document(bool standalone) {
        // An XML declaration may stand only at the very start of a document, so it is left out
        // when the drawing goes inside an HTML page.
        if (standalone) {
            out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        }
        // The header states the height before anything is drawn, so it is worked out from the
        // counts of lanes and reels.
        const double height = Height();
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
        AppendInteger(out_, p_.width);
        out_ += "\" height=\"";
        AppendNumber(out_, height);
        out_ += "\" viewBox=\"0 0 ";
        AppendInteger(out_, p_.width);
        out_ += ' ';
        AppendNumber(out_, height);
        out_ += "\" font-family=\"sans-serif\">\n";
        // Gaps fills its rects with this pattern by its id. The pattern has a white ground, so a
        // gap hides the grid lines behind it.
        out_ +=
            "<defs><pattern id=\"gap\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
            "<rect width=\"6\" height=\"6\" fill=\"#ffffff\"/>"
            "<path d=\"M0,6 L6,0\" stroke=\"#b0b0b0\" stroke-width=\"1\"/></pattern></defs>\n";
        out_ += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
        // Lane backgrounds go under the grid lines, and gaps and boxes go over both. Drawing Lanes
        // later would paint over the grid and the edits.
        Title();
        Lanes();
        Axis();
        Gaps();
        for (const PictureBox& box : p_.boxes) {
            Box(box);
        }
        Legend();
        out_ += "</svg>\n";
        return std::move(out_);
    }

  private:
    // Clamping cuts an edit that reaches past the window at the window's edge. With the window
    // from frame 100 and 2 pixels a frame, frame 110 is at 56 + 20 = 76 and frame 50 at 56. The
    // clamp needs `from` not to exceed `to`.
    double X(int32_t frame) const {
        const int32_t clamped = std::clamp(frame, p_.from, p_.to);
        return kPlotLeft + (double(clamped) - double(p_.from)) * p_.pixelsPerFrame;
    }
    double LaneTop(size_t lane) const { return kLanesTop + double(lane) * kLanePitch; }
    double BoxTop(size_t lane) const { return LaneTop(lane) + kMarkHeight; }
    // The top of the lane that would follow the last one; five lanes end at 44 + 5 * 41 = 249.
    double LanesBottom() const { return LaneTop(p_.lanes.size()); }
    // A width of 1200 gives 1184 / 190, so 6 columns. There is at least one, because Height and
    // Legend divide by the result.
    size_t LegendColumns() const {
        return std::max<size_t>(1, size_t((p_.width - 16) / kLegendColumn));
    }
    // Rows are rounded up: 7 reels in 6 columns need (7 + 5) / 6 = 2. With five lanes the height
    // is then 249 + 14 + 36 + 6 = 305. The 14 must match the offset in Legend.
    double Height() const {
        const size_t columns = LegendColumns();
        const size_t rows = (p_.reels.size() + columns - 1) / columns;
        return LanesBottom() + 14 + double(rows) * kLegendPitch + 6;
    }
    std::string Timecode(int32_t frame) const {
        return cli::importing::SonyTimecodeText(frame, p_.rate, p_.dropFrame);
    }

    // `y` is the baseline, not the top of the letters. Only `text` is escaped; `fill` and `extra`
    // go out as they are, and `extra` must begin with a space because it follows a closing quote.
    void Text(double x, double y, double size, const char* fill, std::string_view text,
              const char* extra = "") {
        out_ += "<text x=\"";
        AppendNumber(out_, x);
        out_ += "\" y=\"";
        AppendNumber(out_, y);
        out_ += "\" font-size=\"";
        AppendNumber(out_, size);
        out_ += "\" fill=\"";
        out_ += fill;
        out_ += '"';
        out_ += extra;
        out_ += '>';
        AppendEscaped(out_, text);
        out_ += "</text>\n";
    }

    // As in Text, `fill` and `extra` are written unescaped, and `extra` brings its own leading
    // space.
    void Rect(double x, double y, double width, double height, std::string_view fill,
              const char* extra = "") {
        out_ += "<rect x=\"";
        AppendNumber(out_, x);
        out_ += "\" y=\"";
        AppendNumber(out_, y);
        out_ += "\" width=\"";
        AppendNumber(out_, width);
        out_ += "\" height=\"";
        AppendNumber(out_, height);
        out_ += "\" fill=\"";
        out_ += fill;
        out_ += '"';
        out_ += extra;
        out_ += "/>\n";
    }

    void Title() {
        std::string title = p_.title.empty() ? std::string("(untitled list)") : p_.title;
        title += "   " + std::to_string(p_.rate) + " fps";
        if (p_.dropFrame) {
            title += " drop-frame";
        }
        // The second time code is the window's end, which is the frame after the last one drawn.
        title += "   " + Timecode(p_.from) + " - " + Timecode(p_.to);
        Text(kPlotLeft, kTitleY, 13, "#000000", title, " font-weight=\"bold\"");
    }

    void Lanes() {
        const double width = X(p_.to) - X(p_.from);
        for (size_t lane = 0; lane < p_.lanes.size(); ++lane) {
            // The name sits in the left margin; 17 pixels down puts its baseline a little below
            // the middle of the 25-pixel box.
            Text(8, BoxTop(lane) + 17, 11, "#000000", p_.lanes[lane].name);
            Rect(kPlotLeft, BoxTop(lane), width, kBoxHeight, "#f2f2f2");
        }
    }

    /// Time code labels at a round interval that keeps them apart, with a grid line through
    /// the lanes at each.
    void Axis() {
        static constexpr std::array<int, 14> kSeconds = {1,   2,   5,   10,  15,   30,   60,
                                                         120, 300, 600, 900, 1800, 3600, 7200};
        int32_t step = 0;
        // Takes the shortest interval whose labels stand far enough apart. At 4 pixels a second,
        // 15 seconds is only 60 pixels, so the step becomes 30 seconds, or 120 pixels.
        for (const int seconds : kSeconds) {
            step = seconds * p_.rate;
            if (step * p_.pixelsPerFrame >= kLeastTickSpacing) {
                break;
            }
        }
        // Reached when even two hours is too narrow; the step is then just enough frames for the
        // spacing and need not be a round time.
        if (step * p_.pixelsPerFrame < kLeastTickSpacing) {
            step = int32_t(std::ceil(kLeastTickSpacing / p_.pixelsPerFrame));
        }
        // Rounds up to a multiple of the step, so labels count from frame 0 and not from the
        // window's start. From frame 100 with a step of 60, the first is 159 / 60 * 60 = 120.
        const int32_t first = (p_.from + step - 1) / step * step;
        // The counter is 64 bits wide so that the last addition cannot overflow when the window
        // ends near the top of the 32-bit range. A tick that falls on the window's end is drawn
        // too.
        for (int64_t tick = first; tick <= p_.to; tick += step) {
            const double x = X(int32_t(tick));
            out_ += "<path d=\"M";
            AppendNumber(out_, x);
            out_ += ',';
            AppendNumber(out_, kLabelY + 3);
            out_ += " V";
            AppendNumber(out_, LanesBottom());
            out_ += "\" stroke=\"#c8c8c8\" stroke-width=\"1\"/>\n";
            Text(x, kLabelY, 10, "#333333", Timecode(int32_t(tick)),
                 " text-anchor=\"middle\" class=\"timecode\"");
        }
    }

    void Gaps() {
        for (const PictureGap& gap : p_.gaps) {
            // Gaps are already clipped to the window, so the time codes written here match the
            // drawn edges, unlike those of a box.
            const double x = X(gap.from);
            const double width = X(gap.to) - x;
            out_ += "<rect class=\"gap\" data-channel=\"";
            out_ += p_.lanes[gap.lane].name;
            out_ += "\" data-from=\"";
            out_ += Timecode(gap.from);
            out_ += "\" data-to=\"";
            out_ += Timecode(gap.to);
            out_ += "\" x=\"";
            AppendNumber(out_, x);
            out_ += "\" y=\"";
            AppendNumber(out_, BoxTop(gap.lane));
            out_ += "\" width=\"";
            AppendNumber(out_, width);
            out_ += "\" height=\"";
            AppendNumber(out_, kBoxHeight);
            out_ += "\" fill=\"url(#gap)\" stroke=\"#b0b0b0\" stroke-width=\"0.5\"/>\n";
            // Three letters at size 10 plus padding need 24 pixels; a narrower gap shows the
            // pattern alone.
            if (width >= TextWidth(3, kBoxFont) + 6) {
                Text(x + 3, BoxTop(gap.lane) + 16, kBoxFont, "#777777", "gap");
            }
        }
    }

    /// What the mark strip above a box says: the transition into it, the key, the speed,
    /// B-roll.
    std::string Marks(const PictureBox& box) const {
        std::string marks;
        // Puts a space between marks but none before the first, so an empty result still means
        // that there is nothing to show.
        const auto add = [&marks](const std::string& mark) {
            marks += marks.empty() ? "" : " ";
            marks += mark;
        };
        // At most one mark comes from this chain, and a dissolve or wipe wins over the kind of
        // line. Speed and B-roll are added after it on their own, so a box can read "W012 DM-050
        // B-ROLL".
        if (box.transition == SonyTransition::Dissolve) {
            add("D");
        } else if (box.transition == SonyTransition::Wipe) {
            char wipe[8];
            // Pads to three digits, so wipe 12 reads W012.
            std::snprintf(wipe, sizeof wipe, "W%03d", box.wipeNumber);
            add(wipe);
        } else if (box.kind == SonyLineKind::Key) {
            add(box.keyFadesOut ? "KO" : "KI");
        } else if (box.transition == SonyTransition::Key) {
            add("KB");
        }
        if (box.speed) {
            char speed[12];
            // The width of four includes the sign, which is always written: 100 gives DM+100 and
            // -50 gives DM-050.
            std::snprintf(speed, sizeof speed, "DM%+04d", int(*box.speed));
            add(speed);
        }
        if (p_.reels[box.reel].broll) {
            add("B-ROLL");
        }
        return marks;
    }

    // Draws the rect first, then the ramp, the marks and the label, so that the label stays
    // readable on top of the ramp.
    void Box(const PictureBox& box) {
        const PictureReel& reel = p_.reels[box.reel];
        const PictureLane& lane = p_.lanes[box.lane];
        const double x0 = X(box.recordIn);
        const double x1 = X(box.recordOut);
        // An edit narrower than a pixel is widened to one so that it can still be seen.
        const double width = std::max(x1 - x0, 1.0);
        const double top = BoxTop(box.lane);
        const double bottom = top + kBoxHeight;
        // These are the record times of the list, even where the drawn box is cut at the window's
        // edge.
        const std::string in = Timecode(box.recordIn);
        const std::string out = Timecode(box.recordOut);
        const std::string marks = Marks(box);

        out_ += "<rect class=\"edit\" data-event=\"";
        AppendInteger(out_, box.event);
        out_ += "\" data-reel=\"";
        AppendEscaped(out_, reel.id);
        out_ += "\" data-channel=\"";
        out_ += lane.name;
        out_ += "\" data-record-in=\"";
        out_ += in;
        out_ += "\" data-record-out=\"";
        out_ += out;
        out_ += "\" data-line=\"";
        AppendInteger(out_, (long long)box.line);
        // Each piece of text from here closes the quote of the attribute before it, which lets
        // this one be left out without upsetting the rest.
        if (!marks.empty()) {
            out_ += "\" data-marks=\"";
            AppendEscaped(out_, marks);
        }
        out_ += "\" x=\"";
        AppendNumber(out_, x0);
        out_ += "\" y=\"";
        AppendNumber(out_, top);
        out_ += "\" width=\"";
        AppendNumber(out_, width);
        out_ += "\" height=\"";
        AppendNumber(out_, kBoxHeight);
        out_ += "\" fill=\"";
        out_ += reel.colour;
        // Either branch begins with the quote that closes the fill. The dashed outline is the one
        // Legend gives a B-roll reel.
        out_ +=
            reel.broll ? "\" stroke=\"#000000\" stroke-dasharray=\"3,2\"" : "\" stroke=\"#ffffff\"";
        // A title child is what viewers commonly show as a tooltip, so the full details stay
        // available where the box is too narrow for text.
        out_ += " stroke-width=\"0.6\"><title>";
        std::string title = "event " + std::to_string(box.event) + " reel " + reel.id;
        // The name is added only when it differs from the id, to avoid saying the same thing
        // twice.
        if (reel.name != reel.id) {
            title += " (" + reel.name + ")";
        }
        title += " " + lane.name + " " + in + " - " + out;
        if (!marks.empty()) {
            title += " " + marks;
        }
        if (box.duration > 0) {
            title += " over " + std::to_string(box.duration) + " frames";
        }
        AppendEscaped(out_, title);
        out_ += "</title></rect>\n";

        // The ramp's end goes through X as well, so a transition that begins before the window
        // shows only the part inside it. It stops at the box's right edge at the latest.
        Ramp(box, x0, std::min(X(box.recordIn + box.duration), x1), top, bottom);
        if (!marks.empty()) {
            // "B-ROLL" needs 6 * 5.4 + 2 = 34.4 pixels; below that the tick further down takes its
            // place.
            if (width >= TextWidth(marks.size(), kMarkFont) + 2) {
                Text(x0 + 1, top - 2, kMarkFont, "#000000", marks, " class=\"mark\"");
            } else {
                // No room for the words: a tick in the strip still shows there is a mark.
                Rect(x0, top - 6, 1.5, 5, "#000000", " class=\"mark\"");
            }
        }
        Label(box, x0, width, top);
    }

    /// A dissolve or wipe: the outgoing reel's colour giving way to the box's along a ramp
    /// over the transition. A key line: the fade in at its start (K I) or out at its end
    /// (K O), shown as the key's colour rising from or sinking to nothing.
    void Ramp(const PictureBox& box, double x0, double x1, double top, double bottom) {
        // A cut has no duration, and a ramp under a pixel wide would not be visible.
        if (box.duration <= 0 || x1 - x0 < 1) {
            return;
        }
        const bool transition =
            box.transition == SonyTransition::Dissolve || box.transition == SonyTransition::Wipe;
        const bool key = box.kind == SonyLineKind::Key;
        if (!transition && !key) {
            return;
        }
        double left = x0, right = x1;
        // The caller measures the ramp from the box's start; for a fade out the same width is
        // moved to the box's end.
        if (key && box.keyFadesOut) {
            const double end = X(box.recordOut);
            left = end - (x1 - x0), right = end;
        }
        // Grey stands for an outgoing reel that the list does not name. Keys use white, the colour
        // of the page, so that the reel's colour seems to fade.
        const std::string fill =
            transition ? (box.fromReel ? p_.reels[*box.fromReel].colour : std::string("#808080"))
                       : std::string("#ffffff");
        // For a ramp from x 56 to 76 in a box from y 55 to 80, the path is M56,55 H76 L56,80 Z:
        // full height at the start, nothing at the end. A key that fades out gets M56,55 H76 V80
        // Z, which is full height at the end.
        out_ += "<path class=\"ramp\" d=\"M";
        AppendNumber(out_, left);
        out_ += ',';
        AppendNumber(out_, top);
        out_ += " H";
        AppendNumber(out_, right);
        // The fade out of a key keeps the triangle on the right; everything else on the left.
        out_ += key && box.keyFadesOut ? " V" : " L";
        if (key && box.keyFadesOut) {
            AppendNumber(out_, bottom);
        } else {
            AppendNumber(out_, left);
            out_ += ',';
            AppendNumber(out_, bottom);
        }
        out_ += " Z\" fill=\"";
        out_ += fill;
        out_ += '"';
        // Part of the reel's colour shows through, so the box keeps its outline under the ramp.
        if (key) {
            out_ += " fill-opacity=\"0.7\"";
        }
        out_ += " stroke=\"#ffffff\" stroke-width=\"0.8\"/>\n";
    }

    /// "12 TAPE1", else "12", where it fits in the box.
    void Label(const PictureBox& box, double x0, double width, double top) {
        const PictureReel& reel = p_.reels[box.reel];
        const std::string number = std::to_string(box.event);
        std::string label = number + " " + reel.name;
        // "12 TAPE1" has 8 characters and needs 48 + 6 = 54 pixels, while "12" alone needs 18.
        if (width < TextWidth(label.size(), kBoxFont) + 6) {
            label = number;
        }
        // Tests again because the label may now be the shorter one. If that does not fit either,
        // the box stays blank and the event number is found in its title.
        if (width < TextWidth(label.size(), kBoxFont) + 6) {
            return;
        }
        Text(x0 + 3, top + 16, kBoxFont, "#ffffff", label, " class=\"label\"");
    }

    // Fills the rows from left to right in the order of the picture's reels. It uses the same
    // column count as Height, which is what makes the rows fit in the drawing.
    void Legend() {
        const size_t columns = LegendColumns();
        const double top = LanesBottom() + 14;
        for (size_t i = 0; i < p_.reels.size(); ++i) {
            const PictureReel& reel = p_.reels[i];
            // With 6 columns, reel 7 falls in column 1 of row 1, so it is drawn at x = 198 and 18
            // pixels below the first row.
            const double x = 8 + double(i % columns) * kLegendColumn;
            const double y = top + double(i / columns) * kLegendPitch;
            out_ += "<g class=\"reel\" data-reel=\"";
            AppendEscaped(out_, reel.id);
            out_ += "\">\n";
            // The text's `y` is a baseline, so the swatch starts 10 pixels above it to stand level
            // with the letters.
            Rect(x, y - 10, 12, 12, reel.colour,
                 reel.broll ? " stroke=\"#000000\" stroke-dasharray=\"3,2\"" : "");
            std::string text = reel.id;
            if (reel.name != reel.id) {
                text += "  " + reel.name;
            }
            if (reel.broll) {
                text += "  (B-roll)";
            }
            Text(x + 17, y, 11, "#000000", text);
            out_ += "</g>\n";
        }
    }

    // Held by reference: box, lane and reel indices are looked up in it without a bounds check, so
    // it must be consistent, as LayOutList makes it.
    const ListPicture& p_;
    std::string out_;
};

}  // namespace

std::string DrawSvg(const ListPicture& picture) {
    return SvgWriter(picture).Document(true);
}

std::string DrawHtml(const ListPicture& picture) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    // The page title needs its own fallback, because the one in the drawing is set separately in
    // Title.
    AppendEscaped(page, picture.title.empty() ? std::string("Sony BVE list") : picture.title);
    page +=
        "</title>\n<style>body{margin:0;background:#ffffff}svg{display:block}</style>\n"
        "</head>\n<body>\n";
    // Inline in the page, the drawing goes without its XML declaration.
    page += SvgWriter(picture).Document(false);
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace picture
