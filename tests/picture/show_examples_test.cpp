// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony show` of the examples: a well-formed SVG holding one box per event line and
// channel of the list the export writes, with its record times; the same drawing in an HTML
// page; the user's stored choices left alone.
#include <algorithm>
#include <filesystem>

#include "import/sony_list.h"
#include "tests/cli/program_fixture.h"
#include "tests/picture/picture_files.h"

namespace {

namespace fs = std::filesystem;
using cli::importing::SonyLineKind;

// The tests run the program on the examples and compare the picture with facts found another way.
// For the parameterised tests, ExpectedBoxes exports the same example, reads the list back and
// works out the boxes, which are then matched with those that DrawnBoxes finds in the SVG. The
// Show tests further down check single facts: marks, legend, export options, a list given as
// input, a programme split over several lists, and files left behind.
class ShowExamples : public ProgramTest, public ::testing::WithParamInterface<const char*> {
  protected:
    std::string Example() const {
        return std::string(EXSONY_SOURCE_DIR) + "/examples/" + GetParam() + ".json";
    }

    /// The boxes the list the export writes should be drawn as: every edit line that plays
    /// frames, once for each of its channels; a key line on its key layer.
    std::vector<DrawnBox> ExpectedBoxes() {
        const std::string list = Path("expected.EDL");
        const ProgramRun run = Run(
            {"export", Example(), "-o", list, "--broll-output", Path("expected.BREEL"), "--yes"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> warnings;
        // Going through the exported file gives an expectation that does not depend on the drawing
        // code under test.
        const cli::importing::SonyList read =
            cli::importing::ReadSonyList(FileText(list), list, {}, warnings);
        std::vector<DrawnBox> boxes;
        const std::pair<const char*, uint16_t> channels[] = {
            {"V", cli::importing::kSonyV},   {"A1", cli::importing::kSonyA1},
            {"A2", cli::importing::kSonyA2}, {"A3", cli::importing::kSonyA3},
            {"A4", cli::importing::kSonyA4},
        };
        for (const cli::importing::SonyEvent& event : read.documents.front().events) {
            for (const cli::importing::SonyEditLine& line : event.lines) {
                // A line whose in and out are equal, such as the from-line of a transition, plays
                // no frames and gets no box.
                if (line.recordOut <= line.recordIn) {
                    continue;
                }
                // The list's own rate and drop-frame setting are used, so the text matches the
                // picture's attributes character for character.
                const std::string in =
                    cli::importing::SonyTimecodeText(line.recordIn, read.rate, read.dropFrame);
                const std::string out =
                    cli::importing::SonyTimecodeText(line.recordOut, read.rate, read.dropFrame);
                const std::string reel = line.black ? "BLK" : line.reelId;
                // K1 is right only while the example's keys do not overlap; an overlapping key
                // would be drawn on a layer of its own, such as K2. The channel bits are skipped,
                // so a key line gives one box.
                if (line.kind == SonyLineKind::Key) {
                    boxes.push_back({event.number, "K1", in, out, reel});
                    continue;
                }
                // A line with both the V and A1 bits set gives two boxes that differ only in
                // channel.
                for (const auto& [name, bit] : channels) {
                    if ((line.channels & bit) != 0) {
                        boxes.push_back({event.number, name, in, out, reel});
                    }
                }
            }
        }
        // DrawnBoxes sorts with the same operator, and comparing vectors depends on order.
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    }
};

TEST_P(ShowExamples, SvgIsWellFormedWithOneBoxPerEventLineAndChannel) {
    const std::string svg = Path("picture.svg");
    const ProgramRun run = Run({"show", Example(), "-o", svg});
    ASSERT_EQ(run.status, 0) << run.err;
    // Standard output holds the picture's path and nothing else.
    EXPECT_EQ(run.out, svg + "\n");
    const XmlDocument document = ParseXml(FileText(svg));
    ASSERT_EQ(document.error, "");
    ASSERT_FALSE(document.elements.empty());
    const XmlElement& root = document.elements.front();
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.attributes.at("version"), "1.1");
    // Nothing that a viewer would fetch or run.
    for (const XmlElement& element : document.elements) {
        EXPECT_NE(element.name, "script");
        EXPECT_NE(element.name, "image");
        EXPECT_NE(element.name, "foreignObject");
        EXPECT_EQ(element.attributes.count("href"), 0u) << element.name;
        EXPECT_EQ(element.attributes.count("xlink:href"), 0u) << element.name;
    }
    const std::vector<DrawnBox> drawn = DrawnBoxes(document);
    const std::vector<DrawnBox> expected = ExpectedBoxes();
    // Without this, a list that came back empty would match a picture without boxes.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(drawn, expected);
    // Every reel a box is coloured by is in the legend.
    for (const DrawnBox& box : drawn) {
        // Exactly one: a reel missing from the legend fails, and so does one entered twice.
        EXPECT_EQ(document.Find("g", "data-reel", box.reel).size(), 1u) << box.reel;
    }
}

TEST_P(ShowExamples, HtmlPageHoldsTheSameDrawing) {
    const std::string svg = Path("picture.svg");
    const std::string html = Path("picture.html");
    ASSERT_EQ(Run({"show", Example(), "-o", svg}).status, 0);
    const ProgramRun run = Run({"show", Example(), "-o", html});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string drawing = FileText(svg);
    // Whatever the SVG file has before its root element is cut off, since the page holds only the
    // element itself.
    drawing.erase(0, drawing.find("<svg "));
    const std::string page = FileText(html);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // page begins.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find(drawing), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
}

// Each name is put into the path that Example builds, so "keys" opens examples/keys.json. Both
// TEST_P bodies run for all four, which makes eight tests.
INSTANTIATE_TEST_SUITE_P(Examples, ShowExamples,
                         ::testing::Values("demo", "keys", "audio", "broll"));

using Show = ProgramTest;

/// Facts of the demo read off its decoded list: where its edits are and what they do.
TEST_F(Show, DemoPictureShowsTheListsEditsAndMarks) {
    const std::string svg = Path("demo.svg");
    ASSERT_EQ(
        Run({"show", std::string(EXSONY_SOURCE_DIR) + "/examples/demo.json", "-o", svg}).status, 0);
    const XmlDocument document = ParseXml(FileText(svg));
    ASSERT_EQ(document.error, "");
    // Null means that the event has no box or several, so the ASSERT_NE after each call also
    // checks that the event is on a single channel.
    const auto box = [&document](const std::string& event) -> const XmlElement* {
        const std::vector<const XmlElement*> found = document.Find("rect", "data-event", event);
        return found.size() == 1 ? found.front() : nullptr;
    };
    const XmlElement* first = box("1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->attributes.at("data-reel"), "001");
    EXPECT_EQ(first->attributes.at("data-channel"), "V");
    EXPECT_EQ(first->attributes.at("data-record-in"), "01:00:00:00");
    EXPECT_EQ(first->attributes.at("data-record-out"), "01:00:05:00");
    const XmlElement* dissolve = box("4");
    ASSERT_NE(dissolve, nullptr);
    EXPECT_EQ(dissolve->attributes.at("data-record-in"), "01:00:10:00");
    EXPECT_EQ(dissolve->attributes.at("data-marks"), "D");
    const XmlElement* slow = box("5");
    ASSERT_NE(slow, nullptr);
    // The sign is written for forward speeds too, and the number is padded to three digits.
    EXPECT_EQ(slow->attributes.at("data-marks"), "DM+050");
    EXPECT_EQ(slow->attributes.at("data-reel"), "004");
    // The legend names the reels as the list does.
    const std::vector<const XmlElement*> legend = document.Find("g", "class", "reel");
    ASSERT_GE(legend.size(), 4u);
    EXPECT_EQ(legend.front()->attributes.at("data-reel"), "001");
    bool named = false;
    for (const XmlElement& element : document.elements) {
        // The whole text must match, including the two spaces between the reel's id and its name.
        named = named || (element.name == "text" && element.text == "001  INTERVIEW");
    }
    EXPECT_TRUE(named);
}

TEST_F(Show, ExportingOnTheWayLeavesStoredChoicesAlone) {
    const std::string svg = Path("demo.svg");
    // The title and the start belong to the export that runs on the way to the picture. They must
    // reach the drawn list without being stored, so the folder checked below must not exist after
    // the run.
    const ProgramRun run = Run({"show", std::string(EXSONY_SOURCE_DIR) + "/examples/demo.json",
                                "-o", svg, "--title", "ELSEWHERE", "--start", "10:00:00:00"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(host_.dir() / "config" / "ex-sony"));
    const XmlDocument document = ParseXml(FileText(svg));
    ASSERT_EQ(document.error, "");
    // The export's options shape the list drawn.
    const std::vector<const XmlElement*> first = document.Find("rect", "data-event", "1");
    ASSERT_EQ(first.size(), 1u);
    // The first event begins where the list begins, so its time moves from 01:00:00:00 to the
    // start given here.
    EXPECT_EQ(first.front()->attributes.at("data-record-in"), "10:00:00:00");
    bool titled = false;
    for (const XmlElement& element : document.elements) {
        // Only the beginning is compared, so the drawn heading may go on after the title.
        titled = titled || (element.name == "text" && element.text.rfind("ELSEWHERE", 0) == 0);
    }
    EXPECT_TRUE(titled);
}

TEST_F(Show, SonyListIsDrawnAsItIs) {
    const std::string list = Path("keys.EDL");
    // The start of 02:00:00:00 leaves a trace in the list. If the picture's times begin with
    // "02:", they were taken from the file given as input.
    ASSERT_EQ(Run({"export", std::string(EXSONY_SOURCE_DIR) + "/examples/keys.json", "-o", list,
                   "--no-broll", "--start", "02:00:00:00"})
                  .status,
              0);
    const std::string svg = Path("keys.svg");
    const ProgramRun run = Run({"show", list, "-o", svg});
    ASSERT_EQ(run.status, 0) << run.err;
    const XmlDocument document = ParseXml(FileText(svg));
    ASSERT_EQ(document.error, "");
    const std::vector<const XmlElement*> keys = document.Find("rect", "data-channel", "K1");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front()->attributes.at("data-record-in").substr(0, 3), "02:");
    // At least one fade or transition of the list is drawn as a ramp.
    EXPECT_FALSE(document.Find("path", "class", "ramp").empty());
}

}  // namespace

namespace {

/// A programme of `records` cuts of one second each, alternating between two reels.
std::string LongProgramme(int records) {
    std::string text = R"({"name": "Long", "frameRate": 30, "files": [
  {"key": 1, "reel": "TAPE1", "tapeStart": "01:00:00:00"},
  {"key": 2, "reel": "TAPE2", "tapeStart": "02:00:00:00"}],
  "clips": [{"key": 1, "file": 1, "sourceIn": 0}, {"key": 2, "file": 2, "sourceIn": 0}],
  "tracks": [{"key": 0, "records": [)";
    for (int i = 0; i < records; ++i) {
        text += (i == 0 ? "" : ", ") + std::string(R"({"clip": )") + std::to_string(1 + i % 2) +
                R"(, "in": )" + std::to_string(i * 30) + R"(, "out": )" +
                std::to_string(i * 30 + 30) + "}";
    }
    // Closes, in order, the records, the track, the tracks and the document.
    return text + "]}]}";
}

// The programme is long enough for the export to continue it in a second list, which the summary
// names. The picture must join the lists again on one time axis.
TEST_F(Show, ProgrammeWrittenAsFurtherListsIsDrawnWhole) {
    const std::string document = Document(LongProgramme(1200), "long.json");
    const std::string svg = Path("long.svg");
    const ProgramRun run = Run({"show", document, "-o", svg, "--no-broll"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The summary names the lists by their names alone, not by a folder that is gone.
    EXPECT_NE(run.err.find("list_2.EDL"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("/list_2.EDL"), std::string::npos) << run.err;
    const XmlDocument picture = ParseXml(FileText(svg));
    ASSERT_EQ(picture.error, "");
    const std::vector<DrawnBox> boxes = DrawnBoxes(picture);
    // One box for each record, so no cut is lost or drawn twice where one list ends and the next
    // begins.
    ASSERT_EQ(boxes.size(), 1200u);
    std::string last;
    for (const DrawnBox& box : boxes) {
        // Time codes have a fixed width with the hours first, so the greatest string is also the
        // latest time. The 1200 seconds are 20 minutes, which puts the end at 01:20:00:00.
        last = std::max(last, box.recordOut);
    }
    EXPECT_EQ(last, "01:20:00:00");
    // Twenty minutes at no fewer than four pixels a second.
    EXPECT_GE(std::stoi(picture.elements.front().attributes.at("width")), 4800);
}

}  // namespace

namespace {

TEST_F(Show, ExportOnTheWayWritesNothingOutsideItsFolderAndKeepsItsOwnAlertsQuiet) {
    const std::string svg = Path("audio.svg");
    const ProgramRun run =
        Run({"show", std::string(EXSONY_SOURCE_DIR) + "/examples/audio.json", "-o", svg});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The files of the export on the way must not end up in the folder the program was run from.
    EXPECT_TRUE(fs::is_empty(work()));
    const XmlDocument picture = ParseXml(FileText(svg));
    ASSERT_EQ(picture.error, "");
    size_t broll = 0;
    for (const XmlElement* rect : picture.Find("rect", "class", "edit")) {
        const auto marks = rect->attributes.find("data-marks");
        // Adds one for each box that has the mark. The text is searched and not compared, because
        // data-marks can hold several marks with spaces between them, and boxes without marks lack
        // the attribute.
        broll +=
            marks != rect->attributes.end() && marks->second.find("B-ROLL") != std::string::npos;
    }
    EXPECT_GT(broll, 0u);
}

}  // namespace
