// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Laying out and drawing lists made by hand: the window, the scale of a long list, key
// layers, gaps, the marks of transitions, speeds and B-roll, and names that would break the
// document.
#include <gtest/gtest.h>

#include <set>

#include "picture/list_picture.h"
#include "picture/svg_picture.h"
#include "tests/picture/picture_files.h"

namespace {

using namespace cli::importing;
using picture::LayOutList;
using picture::ListPicture;
using picture::PictureOptions;

// The tests build SonyList values in memory with Line and ListMaker, hand them to LayOutList, and
// check either the numbers in the ListPicture it returns or the SVG that DrawSvg makes from it.
// The SVG is parsed back, so boxes, gaps and marks are compared by their data attributes and not
// by pixel positions. Record times are given as frame offsets from kHour: offset 90 is three
// seconds in and is drawn as 01:00:03:00.
constexpr int32_t kHour = 30 * 3600;  // 01:00:00:00 at 30 frames per second

// The id "BLK" makes the line black and keeps its name; another id gets a name made from it, so
// "001" is called TAPE001. A test that needs a different name, such as a B-roll reel, overwrites
// line.reel afterwards. The event number is left for ListMaker::Event to fill in.
SonyEditLine Line(SonyLineKind kind, const std::string& reel, uint16_t channels, int32_t in,
                  int32_t out) {
    SonyEditLine line;
    line.kind = kind;
    line.reelId = reel;
    line.black = reel == "BLK";
    line.reel = line.black ? "BLK" : "TAPE" + reel;
    line.channels = channels;
    line.recordIn = kHour + in;
    line.recordOut = kHour + out;
    return line;
}

// The constructor adds the one document, because Event writes to documents.front() and needs it to
// exist.
struct ListMaker {
    SonyList list;
    ListMaker() { list.documents.emplace_back().title = "HAND MADE"; }
    // The number is the count after the new event is added, so the first event is 1. It is stamped
    // on each line as well, replacing whatever number the line came with.
    SonyEvent& Event(std::vector<SonyEditLine> lines) {
        SonyEvent& event = list.documents.front().events.emplace_back();
        event.number = int(list.documents.front().events.size());
        for (SonyEditLine& line : lines) {
            line.number = event.number;
        }
        event.lines = std::move(lines);
        return event;
    }
};

// A helper that returns a value cannot use ASSERT_EQ, which returns nothing, so a document that
// fails to parse is recorded as a failure and the caller carries on.
std::vector<DrawnBox> Boxes(const ListPicture& picture) {
    const XmlDocument svg = ParseXml(picture::DrawSvg(picture));
    EXPECT_EQ(svg.error, "");
    return DrawnBoxes(svg);
}

// The window is 100 to 200. Event 1 ends at 90 and drops out. Event 2 starts at 90 and event 3
// ends at 270, so both cross an edge of the window, yet their data attributes must keep the full
// times and not the clipped ones.
TEST(ListPicture, WindowKeepsTheEditsThatReachIntoItAtTheirOwnTimes) {
    ListMaker maker;
    maker.Event({Line(SonyLineKind::Event, "001", kSonyV | kSonyA1, 0, 90)});
    maker.Event({Line(SonyLineKind::Event, "002", kSonyV, 90, 180)});
    maker.Event({Line(SonyLineKind::Event, "003", kSonyV, 180, 270)});
    PictureOptions options;
    options.from = kHour + 100;
    options.to = kHour + 200;
    const ListPicture picture = LayOutList(maker.list, options);
    EXPECT_EQ(picture.from, kHour + 100);
    EXPECT_EQ(picture.to, kHour + 200);
    EXPECT_EQ(picture.width, 1200);
    const std::vector<DrawnBox> expected = {
        {2, "V", "01:00:03:00", "01:00:06:00", "002"},
        {3, "V", "01:00:06:00", "01:00:09:00", "003"},
    };
    EXPECT_EQ(Boxes(picture), expected);
    // The whole list without a window: every box, stretched to the width.
    const ListPicture whole = LayOutList(maker.list, {});
    EXPECT_EQ(whole.from, kHour);
    EXPECT_EQ(whole.to, kHour + 270);
    // Event 1 is on V and A1 and so counts twice: 2 + 1 + 1 = 4.
    EXPECT_EQ(Boxes(whole).size(), 4u);
    EXPECT_DOUBLE_EQ(whole.pixelsPerFrame, (1200 - picture::kPlotLeft - picture::kPlotRight) / 270);
}

// The 5000 cuts of 90 frames last 450,000 frames. Squeezed into the default 1200 pixels, a second
// would get less than a tenth of a pixel, so the least scale takes over and the width grows
// instead.
TEST(ListPicture, LongListIsDrawnWiderThanAskedRatherThanTooThin) {
    ListMaker maker;
    for (int i = 0; i < 5000; ++i) {
        maker.Event(
            {Line(SonyLineKind::Event, i % 2 == 0 ? "001" : "002", kSonyV, i * 90, i * 90 + 90)});
    }
    const ListPicture picture = LayOutList(maker.list, {});
    // The constant is per second and the field per frame, hence the division by the 30 frames of a
    // second.
    EXPECT_DOUBLE_EQ(picture.pixelsPerFrame, picture::kLeastPixelsPerSecond / 30);
    // 15,000 seconds at four pixels a second between the margins.
    EXPECT_EQ(picture.width, int(picture::kPlotLeft + 60000 + picture::kPlotRight));
    EXPECT_EQ(Boxes(picture).size(), 5000u);
}

// Layers must be judged by record time across the whole list. The second key belongs to event 2,
// whose background runs from 200 to 210, but the key itself lies at 60 to 120, inside the first
// key's 30 to 150.
TEST(ListPicture, OverlappingKeysTakeLayersOfTheirOwn) {
    ListMaker maker;
    SonyEditLine first = Line(SonyLineKind::Key, "002", kSonyV, 30, 150);
    SonyEditLine second = Line(SonyLineKind::Key, "003", kSonyV, 60, 120);
    // It starts on the frame where the first key ends. The out time is exclusive, so the two do
    // not overlap.
    SonyEditLine third = Line(SonyLineKind::Key, "004", kSonyV, 150, 180);
    maker.Event({Line(SonyLineKind::Event, "001", kSonyV, 0, 200), first});
    maker.Event({Line(SonyLineKind::Event, "001", kSonyV, 200, 210), second});
    maker.Event({Line(SonyLineKind::Event, "001", kSonyV, 210, 220), third});
    const ListPicture picture = LayOutList(maker.list, {});
    // Two key layers with the higher one on top, then V, which leaves four lanes below it.
    ASSERT_EQ(picture.lanes.size(), 7u);
    EXPECT_EQ(picture.lanes[0].name, "K2");
    EXPECT_EQ(picture.lanes[1].name, "K1");
    EXPECT_EQ(picture.lanes[2].name, "V");
    const std::vector<DrawnBox> boxes = Boxes(picture);
    // The reel is needed as well as the event, since each event also has a background box from
    // reel 001. The text "none" makes a missing box show up as a plain mismatch.
    const auto channelOf = [&boxes](int event, const std::string& reel) {
        for (const DrawnBox& box : boxes) {
            if (box.event == event && box.reel == reel) {
                return box.channel;
            }
        }
        return std::string("none");
    };
    EXPECT_EQ(channelOf(1, "002"), "K1");
    EXPECT_EQ(channelOf(2, "003"), "K2");
    EXPECT_EQ(channelOf(3, "004"), "K1");  // the first layer is free again by then
}

TEST(ListPicture, GapsAreWhereALaneWithEditsHasNone) {
    ListMaker maker;
    maker.Event({Line(SonyLineKind::Event, "001", kSonyV | kSonyA1, 0, 30)});
    maker.Event({Line(SonyLineKind::Event, "002", kSonyV, 60, 90)});
    // A1 is silent from 30 to 75, and 75 frames are two seconds and 15 frames, hence the
    // 01:00:02:15 below. V has its own, shorter gap from 30 to 60.
    maker.Event({Line(SonyLineKind::Event, "001", kSonyA1, 75, 90)});
    const ListPicture picture = LayOutList(maker.list, {});
    const XmlDocument svg = ParseXml(picture::DrawSvg(picture));
    ASSERT_EQ(svg.error, "");
    std::vector<std::string> gaps;
    for (const XmlElement* gap : svg.Find("rect", "class", "gap")) {
        gaps.push_back(gap->attributes.at("data-channel") + " " + gap->attributes.at("data-from") +
                       " " + gap->attributes.at("data-to"));
    }
    // A2 to A4 carry nothing at all: no gaps drawn there.
    const std::vector<std::string> expected = {"V 01:00:01:00 01:00:02:00",
                                               "A1 01:00:01:00 01:00:02:15"};
    EXPECT_EQ(gaps, expected);
}

TEST(ListPicture, MarksTellTransitionsKeysSpeedsAndBroll) {
    ListMaker maker;
    // In and out are equal: a from-line names the outgoing reel but plays no frames, so it must
    // not add a box.
    SonyEditLine from = Line(SonyLineKind::From, "001", kSonyV, 30, 30);
    SonyEditLine wipe = Line(SonyLineKind::Event, "002", kSonyV, 30, 90);
    wipe.transition = SonyTransition::Wipe;
    wipe.wipeNumber = 12;
    wipe.duration = 15;
    // A negative speed keeps its sign in the mark and is padded to three digits: -50 gives DM-050,
    // just as wipe 12 gives W012.
    wipe.speed = int16_t(-50);
    SonyEditLine background = Line(SonyLineKind::Event, "001", kSonyV, 90, 150);
    // The background carries the key transition and is marked KB, while the fade set on the key
    // line below gives KO on the K1 lane.
    background.transition = SonyTransition::Key;
    SonyEditLine key = Line(SonyLineKind::Key, "003", kSonyV, 90, 150);
    key.keyFadesOut = true;
    key.duration = 10;
    SonyEditLine broll = Line(SonyLineKind::Event, "004", kSonyV, 150, 180);
    // The name is what makes this line B-roll; Line had called it TAPE004.
    broll.reel = "B.REEL";
    SonyEditLine dissolve = Line(SonyLineKind::Event, "005", kSonyV, 180, 240);
    dissolve.transition = SonyTransition::Dissolve;
    dissolve.duration = 20;
    maker.Event({Line(SonyLineKind::Event, "001", kSonyV, 0, 30)});
    maker.Event({from, wipe});
    maker.Event({background, key});
    maker.Event({broll});
    maker.Event({Line(SonyLineKind::From, "004", kSonyV, 180, 180), dissolve});
    const XmlDocument svg = ParseXml(picture::DrawSvg(LayOutList(maker.list, {})));
    ASSERT_EQ(svg.error, "");
    // A box without the attribute gives an empty string and a missing box gives "no box", so the
    // empty result expected for event 1 also proves that its box was drawn.
    const auto marks = [&svg](const std::string& event, const std::string& channel) {
        for (const XmlElement* rect : svg.Find("rect", "data-event", event)) {
            if (rect->attributes.at("data-channel") == channel) {
                const auto found = rect->attributes.find("data-marks");
                return found == rect->attributes.end() ? std::string() : found->second;
            }
        }
        return std::string("no box");
    };
    EXPECT_EQ(marks("1", "V"), "");
    EXPECT_EQ(marks("2", "V"), "W012 DM-050");
    EXPECT_EQ(marks("3", "V"), "KB");
    EXPECT_EQ(marks("3", "K1"), "KO");
    EXPECT_EQ(marks("4", "V"), "B-ROLL");
    EXPECT_EQ(marks("5", "V"), "D");
    // The wipe, the dissolve and the key's fade each draw a ramp; the from-lines draw no box.
    EXPECT_EQ(svg.Find("path", "class", "ramp").size(), 3u);
    // One V box for each of the five events, plus the key on K1.
    EXPECT_EQ(svg.Find("rect", "class", "edit").size(), 6u);
    // The legend marks the B-roll reel.
    bool legend = false;
    for (const XmlElement& element : svg.elements) {
        legend = legend || (element.name == "text" && element.text == "004  B.REEL  (B-roll)");
    }
    EXPECT_TRUE(legend);
}

// With black and twenty other reels, a palette that started again before the twenty-first entry
// would leave fewer colours in the set than there are reels.
TEST(ListPicture, BlackIsBlackAndEveryOtherReelHasAColourOfItsOwn) {
    ListMaker maker;
    const std::vector<std::string> reels = {"BLK", "001", "002", "003", "004", "005", "006",
                                            "007", "008", "009", "010", "011", "012", "013",
                                            "014", "015", "016", "017", "018", "019", "020"};
    for (size_t i = 0; i < reels.size(); ++i) {
        maker.Event(
            {Line(SonyLineKind::Event, reels[i], kSonyV, int32_t(i) * 30, int32_t(i) * 30 + 30)});
    }
    const ListPicture picture = LayOutList(maker.list, {});
    // This stops the test when the count is wrong, before front() is read from what could be an
    // empty vector.
    ASSERT_EQ(picture.reels.size(), reels.size());
    EXPECT_EQ(picture.reels.front().colour, "#000000");
    std::set<std::string> colours;
    for (const picture::PictureReel& reel : picture.reels) {
        EXPECT_NE(reel.colour, "#ffffff");
        colours.insert(reel.colour);
    }
    EXPECT_EQ(colours.size(), reels.size());
}

TEST(ListPicture, NamesThatWouldBreakTheDocumentAreEscaped) {
    ListMaker maker;
    SonyEditLine line = Line(SonyLineKind::Event, "<&>", kSonyV, 0, 300);
    line.reel = "A\"B'<C>&D\x01\xff";
    maker.Event({line});
    // Unescaped, this title would close the drawing and open a script element in the page around
    // it.
    maker.list.documents.front().title = "</svg><script>x</script>";
    const ListPicture picture = LayOutList(maker.list, {});
    for (const std::string& text : {picture::DrawSvg(picture), picture::DrawHtml(picture)}) {
        EXPECT_EQ(text.find("<script"), std::string::npos);
    }
    const XmlDocument svg = ParseXml(picture::DrawSvg(picture));
    ASSERT_EQ(svg.error, "");
    const std::vector<DrawnBox> boxes = DrawnBoxes(svg);
    ASSERT_EQ(boxes.size(), 1u);
    // The parser undoes the escaping, so getting the same id back shows that it was neither
    // dropped nor escaped twice.
    EXPECT_EQ(boxes.front().reel, "<&>");
    bool label = false;
    for (const XmlElement& element : svg.elements) {
        label = label || (element.name == "text" && element.text == "1 A\"B'<C>&D??");
    }
    EXPECT_TRUE(label);
}

// Two kinds of empty are covered: a document without events, and at the end a list without
// documents. The picture still spans 30 frames, so the scale is never worked out over a length of
// zero.
TEST(ListPicture, EmptyListDrawsAnEmptyPicture) {
    ListMaker maker;
    const ListPicture picture = LayOutList(maker.list, {});
    EXPECT_EQ(picture.to - picture.from, 30);
    const XmlDocument svg = ParseXml(picture::DrawSvg(picture));
    ASSERT_EQ(svg.error, "");
    EXPECT_TRUE(DrawnBoxes(svg).empty());
    EXPECT_EQ(ParseXml(picture::DrawSvg(LayOutList(SonyList{}, {}))).error, "");
}

}  // namespace
