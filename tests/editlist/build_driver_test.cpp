// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The build driver: tracks read into lists, combined in order, written, and every block
// given back.

#include "editlist/build_driver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "editlist/edit_event.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"

namespace {

using Lines = std::vector<std::string>;

// Takes a JSON document the whole way: loads it, builds its edit list into a file and reads that
// back as bytes or decoded lines. A test changes settings, titleFromName or damage before it
// exports, and they stay set for later exports in the same test.
class BuildDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.projectName = "TEST";
        settings.rateCode = 1;
        lstrcpy(settings.title, "DRIVER");
        // 108000 frames is one hour at 30 fps (108000 / 30 = 3600 s), so record times in the
        // expected lines count from 01:00:00:00.
        settings.startTimecode = {108000, 0, 1};
        settings.levelNotes = LEVEL_NOTES_NONE;
        settings.audioMode = AUDIO_SEPARATELY;
    }
    // Checks every test for host blocks left over. gtest calls TearDown before it destroys the
    // fixture's members, so testHost still exists here.
    void TearDown() override { EXPECT_TRUE(HostBlocksReturned()); }

    /// Builds and writes the edit list of a document; the bytes of the file written.
    std::vector<uint8_t> ExportBytes(const std::string& json) {
        const host::Document document = LoadTestDocument(json);
        if (titleFromName) {
            lstrcpy(settings.title, document.name.c_str());
        }
        // The tree is spoiled only after loading, so the builder meets a state the loader did not
        // make.
        if (damage) {
            damage(document.root);
        }
        // The root handle passed to the build does not carry the frame rate or the effect modules,
        // so the host is given both beforehand.
        host::SetFrameRate(document.frameRate);
        host::SetEffectModules(document.modules);
        const std::string path = (testHost.dir() / "out.edl").string();
        // OF_CREATE empties an existing file, so a test may export several times into the same
        // out.edl.
        settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        EXPECT_GE(settings.mainFile, 0);
        BuildEditList(document.root, &settings);
        HostCloseFile(settings.mainFile);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// The same, as decoded text lines.
    Lines Export(const std::string& json) {
        // The decoder lists what it cannot read, and each export must decode without an entry
        // there.
        std::vector<std::string> problems;
        std::istringstream text(cli::DecodeEdl(ExportBytes(json), &problems));
        EXPECT_TRUE(problems.empty());
        return LinesOf(text);
    }

    static Lines LinesOf(std::istream& text) {
        Lines lines;
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    TestHost testHost;
    // Zeroed here, so fields that SetUp does not touch, such as createBroll, start at 0.
    ExportSettings settings{};
    bool titleFromName = false;                    // as the dialog proposes it: the project's name
    std::function<void(ChunkHandle root)> damage;  // spoils the loaded tree before the build
};

/// The edit lines of a document (those that begin with an event number).
Lines EventLines(const Lines& lines) {
    Lines events;
    for (const std::string& line : lines) {
        // Only the first character is tested for a digit: header lines, BLOCK 001 and the group
        // marks start with something else. The cast is needed because isdigit is undefined for
        // negative char values.
        if (line.size() > 3 && std::isdigit(uint8_t(line[0])) != 0) {
            events.push_back(line);
        }
    }
    return events;
}

/// A friendly document at 30 fps with three reels and the given tracks.
std::string Timeline(const std::string& tracks, int32_t end = 0) {
    // Clip 1 comes from TAPEB starting at 01:00:00:00 and clip 2 from TAPEA at 02:00:00:00, so the
    // hour of a source time tells which clip a line shows.
    return R"({ "frameRate": 30, "end": )" + std::to_string(end) + R"(,
        "files": [ { "key": 1, "reel": "TAPEB", "tapeStart": "01:00:00:00" },
                   { "key": 2, "reel": "TAPEA", "tapeStart": "02:00:00:00" } ],
        "clips": [ { "key": 1, "file": 1 }, { "key": 2, "file": 2 } ],
        "tracks": [ )" +
           tracks + " ] }";
}

TEST_F(BuildDriverTest, TimelineWithoutClipsIsOneGapUpToTheTimelineEnd) {
    struct Case {
        const char* name;
        std::string document;
        const char* gap;
    };
    // The gap runs to the later of the given end and the last out: with end 300 and a record out
    // at 400 it lasts 400 / 30 = 13 s and 10 frames. The source times of black count from zero.
    const Case cases[] = {
        {"no records, no end", Timeline(R"({ "key": 0 }, { "key": 1 })"),
         "001 BLK V     C              00:00:00:00  00:00:00:00  01:00:00:00  01:00:00:00 "},
        {"the root's end", Timeline(R"({ "key": 0 }, { "key": 1 })", 300),
         "001 BLK V     C              00:00:00:00  00:00:10:00  01:00:00:00  01:00:10:00 "},
        // Records of other tracks reach the end too: an item whose effect is missing is
        // dropped, a track of mask 0 gives nothing, yet both count.
        {"a transition item's out",
         Timeline(R"({ "key": 3, "records": [ { "clip": 1, "in": 0, "out": 400 } ] })", 300),
         "001 BLK V     C              00:00:00:00  00:00:13:10  01:00:00:00  01:00:13:10 "},
        {"an audio record's out", Timeline(R"({ "key": 6, "audio": { "channels": 0 },
                       "records": [ { "clip": 1, "in": 30, "out": 450 } ] })"),
         "001 BLK V     C              00:00:00:00  00:00:15:00  01:00:00:00  01:00:15:00 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EventLines(Export(c.document)), Lines{c.gap});
    }
}

// One record of 150 frames runs 150 / 30 = 5 s. The complete decoded text is compared, so header,
// blank lines and leaders are covered here while most other tests look at event lines alone.
TEST_F(BuildDriverTest, DocumentOfOneCutIsWrittenWhole) {
    const Lines expected = {
        "<leader: 80 zero bytes>",
        "",
        "          @CREATED BY TOVAK VELLANOR 4.0",
        "          TITLE: DRIVER",
        "          REEL 001 IS TAPEB",
        "EDT REL MODE  TYP P S   T     P-VTR IN     P-VTR OUT    R-VTR IN     R-VTR OUT",
        "",
        "BLOCK 001",
        "<group end>",
        "001 001 V     C              01:00:00:00  01:00:05:00  01:00:00:00  01:00:05:00 ",
        "<group end>",
        "",
        "",
        "",
        "<leader: 80 zero bytes>",
    };
    EXPECT_EQ(
        Export(Timeline(R"({ "key": 1, "records": [ { "clip": 1, "in": 0, "out": 150 } ] })")),
        expected);
}

TEST_F(BuildDriverTest, RootThatIsNotBlokOrLacksABinLeavesTheFileEmpty) {
    // The raw form is used because the friendly form makes all three bins by itself.
    const char* bins = R"({ "id": "TRKB", "key": 0 }, { "id": "CLPB", "key": 0 },
                          { "id": "FILB", "key": 0 })";
    struct Case {
        const char* name;
        std::string root;
    };
    // A bin must match in id and in key 0, hence the last case, where a file bin of key 1 counts
    // as lacking.
    const Case cases[] = {
        {"root BLOX", std::string(R"({ "id": "BLOX", "key": 0, "payload": "0000000000000000",
                                       "children": [ )") +
                          bins + " ] }"},
        {"no track bin", R"({ "id": "BLOK", "key": 0, "children": [
             { "id": "CLPB", "key": 0 }, { "id": "FILB", "key": 0 } ] })"},
        {"no clip bin", R"({ "id": "BLOK", "key": 0, "children": [
             { "id": "TRKB", "key": 0 }, { "id": "FILB", "key": 0 } ] })"},
        {"file bin under another key", R"({ "id": "BLOK", "key": 0, "children": [
             { "id": "TRKB", "key": 0 }, { "id": "CLPB", "key": 0 }, { "id": "FILB", "key": 1 } ] })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ExportBytes(R"({ "frameRate": 30, "root": )" + c.root + " }").empty());
    }
    // The same bins under a "BLOK" root do write a document.
    EXPECT_FALSE(ExportBytes(std::string(R"({ "frameRate": 30, "root": { "id": "BLOK", "key": 0,
                                           "children": [ )") +
                             bins + " ] } }")
                     .empty());
}

TEST_F(BuildDriverTest, ARecordCountedButMissingWritesNothing) {
    const std::string document = Timeline(R"({ "key": 1, "records": [
        { "clip": 1, "in": 0, "out": 30 }, { "clip": 2, "in": 30, "out": 60 } ] })");
    // Shows first that the intact document writes something, so the empty result below comes from
    // the damage.
    ASSERT_FALSE(ExportBytes(document).empty());
    // The second record of track B is still counted, but the host cannot find it.
    damage = [](ChunkHandle root) {
        // Track B is found by its key 1, its second record by position 1. Hiding takes the chunk
        // from lookups but not from the count, which the assertion confirms.
        const ChunkHandle trackBin = HostFindChunk(ChunkId("TRKB"), 0, -1, root);
        const ChunkHandle track = HostFindChunk(ChunkId("TRAK"), 1, -1, trackBin);
        host::HideChunk(HostFindChunk(ChunkId("TREC"), -1, 1, track));
        ASSERT_EQ(HostCountChunks(ChunkId("TREC"), track), 2);
    };
    // Not even the header is written, unlike when memory for the records is refused, where an
    // empty document still gets one.
    EXPECT_TRUE(ExportBytes(document).empty());
}

TEST_F(BuildDriverTest, GapsOfTrackAAreNotLaidOverTrackB) {
    const Lines expected = {
        "001 001 V     C              01:00:00:00  01:00:03:10  01:00:00:00  01:00:03:10 ",
        "002 002 V     C              02:00:00:00  02:00:01:20  01:00:03:10  01:00:05:00 ",
        "003 001 V     C              01:00:05:00  01:00:10:00  01:00:05:00  01:00:10:00 ",
    };
    // Track A (key 0) covers B only from 100 to 150, that is 3:10 to 5:00. B then goes on at
    // source 01:00:05:00, not 01:00:03:10: its tape position moves on beneath A.
    EXPECT_EQ(EventLines(Export(Timeline(
                  R"({ "key": 0, "records": [ { "clip": 2, "in": 100, "out": 150 } ] },
                     { "key": 1, "records": [ { "clip": 1, "in": 0, "out": 300 } ] })"))),
              expected);
}

TEST_F(BuildDriverTest, BlackOfTrackAIsLaidOverTrackB) {
    // A dissolve from B to A over a gap of A goes to black, and the black stands in the
    // main list, though the gap around it does not.
    const Lines expected = {
        "001 001 V     C              01:00:00:00  01:00:03:10  01:00:00:00  01:00:03:10 ",
        "002 001 V     C              01:00:03:10  01:00:03:10  01:00:03:10  01:00:03:10 ",
        "002 BLK V     D        01:00 00:00:00:00  00:00:01:00  01:00:03:10  01:00:04:10 ",
        "003 001 V     C              01:00:04:10  01:00:06:20  01:00:04:10  01:00:06:20 ",
    };
    // The item from 100 to 130 becomes two lines under one event number: a cut of zero length on
    // the outgoing reel, then the dissolve to black of 30 frames (01:00). B returns at 130, which
    // is 4:10 in record and source alike.
    EXPECT_EQ(EventLines(Export(Timeline(R"({ "key": 0 },
        { "key": 1, "records": [ { "clip": 1, "in": 0, "out": 200 } ] },
        { "key": 3, "records": [ { "clip": 1, "in": 100, "out": 130,
                                   "effect": { "code": "DISS", "direction": 1 } } ] })"))),
              expected);
}

TEST_F(BuildDriverTest, TransitionItemWithoutEffectDropsTheRestOfTheTrack) {
    const std::string tracks = R"({ "key": 0, "records": [ { "clip": 2, "in": 0, "out": 100 } ] },
        { "key": 1, "records": [ { "clip": 1, "in": 100, "out": 200 },
                                 { "clip": 1, "in": 200, "out": 300 } ] },
        { "key": 3, "records": [ { "clip": 1, "in": 100, "out": 110 FIRST },
                                 { "clip": 1, "in": 200, "out": 210,
                                   "effect": { "code": "DISS", "direction": 0 } } ] })";
    // Replaces the mark FIRST with an effect field or with nothing, so the two runs differ in the
    // first transition item alone.
    auto withFirst = [&](const std::string& effect) {
        std::string document = tracks;
        document.replace(document.find("FIRST"), 5, effect);
        return EventLines(Export(Timeline(document)));
    };
    // Reel 001 is TAPEA here, the first reel met.
    const Lines cuts = {
        "001 001 V     C              02:00:00:00  02:00:03:10  01:00:00:00  01:00:03:10 ",
        "002 002 V     C              01:00:00:00  01:00:03:10  01:00:03:10  01:00:06:20 ",
        "003 002 V     C              01:00:00:00  01:00:03:10  01:00:06:20  01:00:10:00 ",
    };
    // Without an effect the first item ends the reading of track 3, so the intact dissolve at 200
    // is lost as well and the joins at 100 and 200 are plain cuts.
    EXPECT_EQ(withFirst(""), cuts);
    // With its effect, the first item is a dissolve and the second one is read as well.
    const Lines dissolves = withFirst(R"(, "effect": { "code": "DISS", "direction": 0 })");
    // One cut and two dissolves of two lines each make 1 + 2 + 2 = 5 lines; the second line of
    // each pair, at index 2 and 4, carries the D.
    ASSERT_EQ(dissolves.size(), 5u);
    EXPECT_EQ(dissolves[2].substr(0, 16), "002 002 V     D ");
    EXPECT_EQ(dissolves[4].substr(0, 16), "003 002 V     D ");
}

TEST_F(BuildDriverTest, AudioTracksGetTheirChannelMaskOrNone) {
    const Lines expected = {
        "001 001  A1A2 C              01:00:00:00  01:00:01:00  01:00:00:00  01:00:01:00 ",
        "002 BLK V     C              00:00:00:00  00:00:03:10  01:00:00:00  01:00:03:10 ",
        "003 002       C              02:00:00:00  02:00:01:00  01:00:01:00  01:00:02:00     "
        "          A3  ",
    };
    // Audio true means channels 1 and 2. A mask of 4 is channel 3 alone, written at the end of the
    // line instead of in the type column, and a mask of 0 gives no event. That silent track still
    // lasts to 100, so the black video runs 100 / 30 = 3 s and 10 frames.
    EXPECT_EQ(EventLines(Export(Timeline(R"({ "key": 0 }, { "key": 1 },
        { "key": 6, "audio": true, "records": [ { "clip": 1, "in": 0, "out": 30 } ] },
        { "key": 7, "audio": { "channels": 0 }, "records": [ { "clip": 1, "in": 0, "out": 100 } ] },
        { "key": 8, "audio": { "channels": 4 }, "records": [ { "clip": 2, "in": 30, "out": 60 } ] })"))),
              expected);
}

TEST_F(BuildDriverTest, AudioFollowsVideoOnlyInItsOwnMode) {
    // Picture and sound use the same clip over the same 60 frames, which lets them share one VA1A2
    // event when audio follows video.
    const std::string document = Timeline(R"({ "key": 0 },
        { "key": 1, "records": [ { "clip": 1, "in": 0, "out": 60 } ] },
        { "key": 6, "audio": true, "records": [ { "clip": 1, "in": 0, "out": 60 } ] })");
    struct Case {
        int16_t audioMode;
        Lines events;
    };
    const Case cases[] = {
        {AUDIO_FOLLOWS_VIDEO,
         {"001 001 VA1A2 C              01:00:00:00  01:00:02:00  01:00:00:00  01:00:02:00 "}},
        {AUDIO_SEPARATELY,
         {"001 001  A1A2 C              01:00:00:00  01:00:02:00  01:00:00:00  01:00:02:00 ",
          "002 001 V     C              01:00:00:00  01:00:02:00  01:00:00:00  01:00:02:00 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audioMode);
        settings.audioMode = c.audioMode;
        EXPECT_EQ(EventLines(Export(document)), c.events);
    }
}

/// `count` marked tracks of one kind; only the last two have a clip each (clip 1, then 2).
std::string ManyTracks(int count, const char* marker) {
    std::string tracks = R"({ "key": 1, "records": [ { "clip": 1, "in": 0, "out": 300 } ] })";
    for (int k = 0; k < count; ++k) {
        // With count 101, k = 99 (the 100th track) gets clip 1 and k = 100 (the 101st) clip 2; the
        // rest get 0, which means no records. The last track that fits and the first that does not
        // can thus be told apart by their reels.
        const int clip = k == count - 2 ? 1 : k == count - 1 ? 2 : 0;
        tracks += R"(, { "key": )" + std::to_string(10 + k) + ", " + marker;
        if (clip != 0) {
            tracks += R"(, "records": [ { "clip": )" + std::to_string(clip) +
                      R"(, "in": 30, "out": 60 } ])";
        }
        tracks += " }";
    }
    return Timeline(tracks);
}

TEST_F(BuildDriverTest, TracksBeyondTheStoresListsAreLeftOut) {
    // The 100th superimpose track keys its clip over the main event; the 101st is left out.
    const Lines lines = Export(ManyTracks(101, R"("superimpose": true)"));
    Lines events = EventLines(lines);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].substr(0, 16), "001 001 V     KI");
    EXPECT_NE(events[1].find("01:00:01:00  01:00:02:00"), std::string::npos) << events[1];
    // TAPEA is the reel of clip 2, which only the last track uses. All lines are searched, so the
    // reel list in the header must leave it out too.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("TAPEA"), std::string::npos) << line;
    }

    // The 102nd audio track gives its clip; the 103rd is left out.
    events = EventLines(Export(ManyTracks(103, R"("audio": true)")));
    const Lines audio = {
        "001 001 V     C              01:00:00:00  01:00:10:00  01:00:00:00  01:00:10:00 ",
        "002 001  A1A2 C              01:00:00:00  01:00:01:00  01:00:01:00  01:00:02:00 ",
    };
    EXPECT_EQ(events, audio);
}

TEST_F(BuildDriverTest, RefusedRecordBlocksWriteAnEmptyDocumentAndGiveEverythingBack) {
    // 40 records of 10 frames, end to end from 0 to 400, enough to make the record blocks larger
    // than the store.
    std::string records;
    for (int i = 0; i < 40; ++i) {
        records += std::string(i > 0 ? "," : "") + R"({ "clip": 1, "in": )" +
                   std::to_string(i * 10) + R"(, "out": )" + std::to_string(i * 10 + 10) + " }";
    }
    // Blocks of 2 * (40 + 5) + 1 records or half as many are more than the store's size.
    host::RefuseAbove(int32_t(sizeof(EditList)));
    // The limit equals the store's size, so the store itself can still be had and the larger
    // record blocks fail: 2 * 45 + 1 = 91 records, or half as many.
    const Lines lines = Export(Timeline(R"({ "key": 1, "records": [ )" + records + " ] }"));
    host::RefuseAbove(-1);
    EXPECT_TRUE(EventLines(lines).empty());
    // The header is still written: index 0 is the leader and index 1 a blank line. at() throws if
    // the document is shorter.
    EXPECT_EQ(lines.at(2), "          @CREATED BY TOVAK VELLANOR 4.0");
    // The message must be shown once, not once for each refused block.
    int boxes = 0;
    for (const host::ShownMessage& shown : host::ShownMessages()) {
        boxes += shown.text == "Out of Memory";
    }
    EXPECT_EQ(boxes, 1);
}

TEST_F(BuildDriverTest, EveryHostBlockIsGivenBackInEveryMode) {
    // Dissolves, a wipe into black, two stacked superimpose tracks with fading keys, audio
    // that follows the picture, two audio tracks of one mask that cross-fade, and one of
    // its own, all from reels shared so that the B-roll has conflicts to dub.
    const std::string document = Timeline(R"(
        { "key": 0, "records": [ { "clip": 2, "in": 0, "out": 100 },
                                 { "clip": 1, "in": 250, "out": 400 } ] },
        { "key": 1, "records": [ { "clip": 1, "in": 80, "out": 260 },
                                 { "clip": 2, "in": 400, "out": 500 } ] },
        { "key": 3, "records": [
            { "clip": 1, "in": 80, "out": 100, "effect": { "code": "DISS", "direction": 0 } },
            { "clip": 1, "in": 250, "out": 260, "effect": { "code": "WI02", "direction": 1 } },
            { "clip": 1, "in": 480, "out": 500, "effect": { "code": "DISS", "direction": 1 } } ] },
        { "key": 4, "superimpose": true, "records": [ { "clip": 2, "in": 50, "out": 300,
            "keyType": 3, "levels": { "points": [[0, 0], [20, 10], [200, 10], [250, 0]] } } ] },
        { "key": 5, "superimpose": true, "records": [ { "clip": 1, "in": 120, "out": 180,
            "levels": { "points": [[0, 10], [60, 10]] } } ] },
        { "key": 6, "audio": true, "records": [
            { "clip": 2, "in": 0, "out": 100 },
            { "clip": 1, "in": 100, "out": 300,
              "levels": { "points": [[0, 10], [150, 10], [200, 0]] } } ] },
        { "key": 7, "audio": true, "records": [
            { "clip": 2, "in": 250, "out": 450,
              "levels": { "points": [[0, 0], [50, 10], [200, 10]] } } ] },
        { "key": 8, "audio": { "channels": 4 }, "records": [
            { "clip": 1, "in": 40, "out": 90, "levels": { "points": [[0, 0], [10, 10], [50, 0]] } } ] })",
                                          520);
    // Six builds: three audio modes, each without and with the B-roll. Asking for more than 5
    // event lines makes sure the builder did real work, since an empty result would have few
    // blocks to give back.
    for (int16_t mode : {AUDIO_FOLLOWS_VIDEO, AUDIO_SEPARATELY, AUDIO_AT_END}) {
        for (uint8_t broll : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE(testing::Message() << "audio mode " << mode << ", B-roll " << int(broll));
            settings.audioMode = mode;
            settings.createBroll = broll;
            settings.levelNotes = LEVEL_NOTES_AUDIO_AND_KEYS;
            EXPECT_GT(EventLines(Export(document)).size(), 5u);
            // Checked in the loop as well as in TearDown, so a leftover is reported with the mode
            // that caused it.
            EXPECT_TRUE(HostBlocksReturned());
        }
    }
}

std::string ReadText(const std::string& path) {
    // Read in binary, so on every platform a carriage return in a golden file would stay in its
    // lines and make them differ.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(BuildDriverTest, ExamplesAreWrittenAsTheirGoldenText) {
    struct Case {
        const char* example;
        int16_t rateCode;
    };
    // The three example programmes at 30, 25 and 24 frames per second, titled with their
    // names, starting at 01:00:00:00.
    titleFromName = true;
    for (const Case& c : {Case{"demo", 1}, Case{"pal", 0}, Case{"film", 2}}) {
        SCOPED_TRACE(c.example);
        settings.rateCode = c.rateCode;
        settings.startTimecode.rateCode = int8_t(c.rateCode);
        // One hour in frames at each rate: 30 * 3600 = 108000, 25 * 3600 = 90000, 24 * 3600 =
        // 86400. The count and both rate codes have to change together for the start to stay
        // 01:00:00:00.
        settings.startTimecode.frames = c.rateCode == 1 ? 108000 : c.rateCode == 0 ? 90000 : 86400;
        const Lines lines =
            Export(ReadText(std::string(EXSONY_SOURCE_DIR "/examples/") + c.example + ".json"));
        std::istringstream golden(ReadText(
            std::string(EXSONY_SOURCE_DIR "/tests/editlist/golden/") + c.example + ".txt"));
        // Decoded text is compared, so a golden file holds what DecodeEdl makes of the export, not
        // its raw bytes.
        EXPECT_EQ(lines, LinesOf(golden));
        EXPECT_TRUE(HostBlocksReturned());
    }
}

}  // namespace
