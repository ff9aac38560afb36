// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// A Sony BVE list laid out for drawing.
#include "picture/list_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "picture/reel_colours.h"

namespace picture {

namespace {

using cli::importing::SonyEditLine;
using cli::importing::SonyLineKind;

// The order here is the lanes' order from top to bottom, and an entry's index plus the number of
// key layers is its lane index. Moving an entry moves both the lane and its boxes.
constexpr std::array<std::pair<const char*, uint16_t>, 5> kChannelLanes = {{
    {"V", cli::importing::kSonyV},
    {"A1", cli::importing::kSonyA1},
    {"A2", cli::importing::kSonyA2},
    {"A3", cli::importing::kSonyA3},
    {"A4", cli::importing::kSonyA4},
}};

// Compared with the reel's name as the list gives it, not with its id.
constexpr const char* kBrollReel = "B.REEL";

// Builds one ListPicture and hands it over: Run fixes the window and the lanes first, because
// AddBox tests against the window and stores lane indices, and FindGaps then works from the
// finished boxes. Run moves the picture out and the key counters are not reset, so an object
// serves for one call.
class Layout {
  public:
    Layout(const cli::importing::SonyList& list, const PictureOptions& options)
        : list_(list), options_(options) {}

    ListPicture Run() {
        picture_.rate = list_.rate;
        picture_.dropFrame = list_.dropFrame;
        // The first document is the one drawn; a further one shows only as this flag.
        picture_.broll = list_.documents.size() > 1;
        // Stands in when the list has no documents, so that the channel lanes, the title and the
        // window are still set. It is static because `main` is a reference.
        static const cli::importing::SonyDocument kEmpty;
        const cli::importing::SonyDocument& main =
            list_.documents.empty() ? kEmpty : list_.documents.front();
        picture_.title = main.title;
        Window();
        // The number of layers must be known before any lane is pushed, since the key lanes come
        // first and shift the index of each channel lane.
        const size_t keyLayers = AssignKeyLayers(main);
        for (size_t layer = keyLayers; layer > 0; --layer) {
            picture_.lanes.push_back({"K" + std::to_string(layer), 0});
        }
        for (const auto& [name, channel] : kChannelLanes) {
            picture_.lanes.push_back({name, channel});
        }
        // Counts key lines in the same walk order as AssignKeyLayers. It has to advance even for a
        // key that AddBox drops, or later keys would take the wrong layer.
        size_t key = 0;
        for (const cli::importing::SonyEvent& event : main.events) {
            const SonyEditLine* from = event.Find(SonyLineKind::From);
            for (const SonyEditLine& line : event.lines) {
                if (line.kind == SonyLineKind::Key) {
                    // Layers count upwards but lanes count downwards: with two layers, layer 0
                    // goes to lane 1 (K1) and layer 1 to lane 0 (K2).
                    AddBox(event, line, from, keyLayers - 1 - keyLayer_[key++]);
                    continue;
                }
                // A line gets a box for each channel bit it carries, so one on V and A1 gives two
                // boxes.
                for (size_t c = 0; c < kChannelLanes.size(); ++c) {
                    if ((line.channels & kChannelLanes[c].second) != 0) {
                        AddBox(event, line, from, keyLayers + c);
                    }
                }
            }
        }
        FindGaps(keyLayers);
        return std::move(picture_);
    }

  private:
    /// The window of record time: the options', else from the first record in to the last
    /// record out of the list.
    void Window() {
        const auto edits = RecordSpan(list_);
        const int32_t first = edits ? edits->first : 0;
        const int32_t last = edits ? edits->second : list_.rate;
        picture_.from = options_.from.value_or(first);
        picture_.to = options_.to.value_or(last);
        // Keeps at least one frame in the window, as the scale below divides by its length.
        if (picture_.to <= picture_.from) {
            picture_.to = picture_.from + 1;
        }
        const double span = double(picture_.to) - double(picture_.from);
        // The floor of one pixel keeps the scale positive when the width asked for is less than
        // the margins.
        const double plot = std::max(1.0, double(options_.width) - kPlotLeft - kPlotRight);
        // For 18000 frames at 30 a second and a width of 1200, fitting would give 1104 / 18000 =
        // 0.061 pixels a frame. The least scale, 4 / 30 = 0.133, wins, and the picture becomes
        // 2400 + 96 = 2496 pixels wide.
        picture_.pixelsPerFrame = std::max(plot / span, kLeastPixelsPerSecond / list_.rate);
        // The small subtraction stops a rounding error in the product from pushing an exact width
        // up by a whole pixel.
        picture_.width =
            int(std::ceil(kPlotLeft + span * picture_.pixelsPerFrame + kPlotRight - 1e-6));
    }

    /// Puts each key line on the lowest layer free at its record in; returns the layers used.
    size_t AssignKeyLayers(const cli::importing::SonyDocument& main) {
        std::vector<int32_t> layerEnds;  // the record out of the last key on each layer
        for (const cli::importing::SonyEvent& event : main.events) {
            for (const SonyEditLine& line : event.lines) {
                if (line.kind != SonyLineKind::Key) {
                    continue;
                }
                size_t layer = 0;
                // The test is strict, so a key that starts on the frame where another ends shares
                // its layer. Keys at 0-100, 50-150 and 100-200 take layers 0, 1 and 0.
                while (layer < layerEnds.size() && layerEnds[layer] > line.recordIn) {
                    ++layer;
                }
                if (layer == layerEnds.size()) {
                    layerEnds.push_back(line.recordOut);
                } else {
                    layerEnds[layer] = line.recordOut;
                }
                keyLayer_.push_back(layer);
            }
        }
        return layerEnds.size();
    }

    // Finds the reel's index or adds it on first sight. It is called only for lines that get a
    // box, so a reel with nothing in the window stays out of the list of reels.
    size_t Reel(const SonyEditLine& line) {
        // Black edits share one entry, whatever their reel id.
        const std::string key = line.black ? std::string("BLK") : line.reelId;
        const auto found = reelIndex_.find(key);
        if (found != reelIndex_.end()) {
            return found->second;
        }
        PictureReel reel;
        reel.id = key;
        reel.name = line.reel;
        reel.black = line.black;
        reel.broll = !line.black && line.reel == kBrollReel;
        // Black does not advance the counter, so it uses up none of the reel colours.
        reel.colour = line.black ? kBlackColour : ReelColour(colours_++);
        picture_.reels.push_back(std::move(reel));
        reelIndex_.emplace(key, picture_.reels.size() - 1);
        return picture_.reels.size() - 1;
    }

    void AddBox(const cli::importing::SonyEvent& event, const SonyEditLine& line,
                const SonyEditLine* from, size_t lane) {
        // Record out is the frame after the last, so an edit that ends exactly where the window
        // starts is left out.
        if (line.recordOut <= line.recordIn || line.recordOut <= picture_.from ||
            line.recordIn >= picture_.to) {
            return;  // a from-line plays no frames; the rest lies outside the window
        }
        PictureBox box;
        box.lane = lane;
        // The box's own reel is looked up before the outgoing one; this order settles the colours
        // and the order of the reels.
        box.reel = Reel(line);
        box.event = event.number;
        box.line = line.line;
        box.kind = line.kind;
        box.recordIn = line.recordIn;
        box.recordOut = line.recordOut;
        box.transition = line.transition;
        box.type = line.type;
        box.wipeNumber = line.wipeNumber;
        // A 40-frame dissolve on a 30-frame edit is cut to 30, and a negative duration becomes 0.
        // The early return above guarantees that the upper bound is positive.
        box.duration = std::clamp(line.duration, 0, line.recordOut - line.recordIn);
        if (from != nullptr && line.kind == SonyLineKind::Event) {
            box.fromReel = Reel(*from);
        }
        box.keyLevel = line.keyLevel;
        box.keyFadesOut = line.keyFadesOut;
        box.speed = line.speed;
        picture_.boxes.push_back(std::move(box));
    }

    /// The stretches of each channel lane with edits where none plays.
    void FindGaps(size_t firstChannelLane) {
        // Spans are clipped to the window here, while the boxes keep the record times of the list.
        std::vector<std::vector<std::pair<int32_t, int32_t>>> spans(picture_.lanes.size());
        for (const PictureBox& box : picture_.boxes) {
            spans[box.lane].emplace_back(std::max(box.recordIn, picture_.from),
                                         std::min(box.recordOut, picture_.to));
        }
        for (size_t lane = firstChannelLane; lane < spans.size(); ++lane) {
            std::vector<std::pair<int32_t, int32_t>>& laneSpans = spans[lane];
            // A channel with no edit in the window is left without gaps rather than marked as one
            // long gap.
            if (laneSpans.empty()) {
                continue;
            }
            // The sweep needs the spans by start time, and list order need not be that.
            std::sort(laneSpans.begin(), laneSpans.end());
            int32_t covered = picture_.from;
            for (const auto& [in, out] : laneSpans) {
                if (in > covered) {
                    picture_.gaps.push_back({lane, covered, in});
                }
                // The maximum matters when a span lies inside an earlier one. In a window of
                // 0-100, spans 10-40, 20-30 and 60-100 leave the gaps 0-10 and 40-60.
                covered = std::max(covered, out);
            }
            if (covered < picture_.to) {
                picture_.gaps.push_back({lane, covered, picture_.to});
            }
        }
    }

    const cli::importing::SonyList& list_;
    const PictureOptions& options_;
    ListPicture picture_;
    std::vector<size_t> keyLayer_;  // the layer of each key line, in list order
    std::map<std::string, size_t> reelIndex_;
    size_t colours_ = 0;
};

}  // namespace

// Takes the extremes over all lines, so the events need not be in record order. Lines that play no
// frames are passed over, so their times cannot stretch the span.
std::optional<std::pair<int32_t, int32_t>> RecordSpan(const cli::importing::SonyList& list) {
    int32_t first = std::numeric_limits<int32_t>::max();
    int32_t last = std::numeric_limits<int32_t>::min();
    if (!list.documents.empty()) {
        for (const cli::importing::SonyEvent& event : list.documents.front().events) {
            for (const SonyEditLine& line : event.lines) {
                if (line.recordOut > line.recordIn) {
                    first = std::min(first, line.recordIn);
                    last = std::max(last, line.recordOut);
                }
            }
        }
    }
    // The starting values are still crossed only if no line counted.
    if (first > last) {
        return std::nullopt;
    }
    return std::make_pair(first, last);
}

ListPicture LayOutList(const cli::importing::SonyList& list, const PictureOptions& options) {
    return Layout(list, options).Run();
}

}  // namespace picture
