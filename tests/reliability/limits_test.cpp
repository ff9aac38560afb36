// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Timelines at and past every limit of the module: events and reels of a document, marked
// tracks, the store's ten blocks, the title, the reel text and the effect name. Every export
// runs whole, with every chain checked and every block given back.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/cli/program_fixture.h"
#include "tests/reliability/export_inputs.h"
#include "tests/support/test_host.h"

namespace {

using Json = nlohmann::json;
using reliability::Lines;

constexpr uint32_t kEventsLeftOut = 0x45444C58;  // 'EDLX'
// The shift binds tighter than |, so this is 0x80 | 0x08 = 0x88. Export uses it unless a test
// passes other answers.
constexpr uint8_t kNoBrollAudioSeparately = 0x80 | 1 << 3;

/// A document at 30 fps with the given files, clips and tracks.
std::string Document(Json files, Json clips, Json tracks, Json modules = Json::object()) {
    return Json{{"name", "Limits"},
                {"frameRate", 30},
                {"files", std::move(files)},
                {"clips", std::move(clips)},
                {"tracks", std::move(tracks)},
                {"modules", std::move(modules)}}
        .dump();
}

// A record's out is the frame after its last one, as the neighbours in Cuts show: one record's out
// is the next one's in.
Json Record(int clip, int in, int out) {
    return Json{{"clip", clip}, {"in", in}, {"out", out}};
}

/// `count` cuts of ten frames each on video track B, one clip of reel TAPE1.
std::string Cuts(int count) {
    // Cut i covers frames 10i to 10i + 10, so the cuts touch without a gap and each becomes one
    // event. The number of cuts is therefore the number of events, which the 999-event tests count
    // on.
    Json records = Json::array();
    for (int i = 0; i < count; ++i) {
        records.push_back(Record(1, i * 10, i * 10 + 10));
    }
    return Document(Json::array({{{"key", 1}, {"reel", "TAPE1"}, {"tapeStart", "01:00:00:00"}}}),
                    Json::array({{{"key", 1}, {"file", 1}}}),
                    Json::array({{{"key", 1}, {"records", records}}}));
}

class Limits : public ::testing::Test {
  protected:
    fuzzing::ExportRun Export(const std::string& json, uint8_t choices = kNoBrollAudioSeparately) {
        const fuzzing::ExportRun run =
            fuzzing::RunExport(reliability::InputOf(json, choices), testHost.dir().string());
        // EXPECT and not ASSERT: gtest's fatal assertions return without a value and cannot stand
        // in a function that returns one. A failed run therefore still goes back to the caller.
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
        EXPECT_EQ(reliability::FrameFault(reliability::Decoded(run.mainFile)), "");
        return run;
    }

    static std::vector<host::Notice> LeftOut(const fuzzing::ExportRun& run) {
        std::vector<host::Notice> notices;
        // The copy keeps the order in which the run gave the notices; the B-roll test relies on it
        // when it expects document 0 before document 1.
        std::copy_if(run.notices.begin(), run.notices.end(), std::back_inserter(notices),
                     [](const host::Notice& n) { return n.code == kEventsLeftOut; });
        return notices;
    }

    // Finds the text anywhere in a line, so a match also accepts longer text around it. Tests of a
    // cut therefore pair a match at the limit with a missing match one character past it.
    static bool Has(const Lines& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    TestHost testHost;
};

TEST_F(Limits, ADocumentWritesAt999EventsAndTellsHowManyItLeftOut) {
    struct Case {
        int cuts;
        uint32_t leftOut;
    };
    for (const Case& c : {Case{999, 0}, Case{1000, 1}, Case{1005, 6}}) {
        SCOPED_TRACE(std::to_string(c.cuts) + " cuts");
        const fuzzing::ExportRun run = Export(Cuts(c.cuts));
        const Lines edits = reliability::EditLines(reliability::Decoded(run.mainFile));
        ASSERT_EQ(edits.size(), 999u);
        EXPECT_EQ(edits.back().substr(0, 4), "999 ");
        const std::vector<host::Notice> notices = LeftOut(run);
        if (c.leftOut == 0) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        // One notice covers all the left-out events together: its count is how many there are, and
        // its path holds the record time of the first of them.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].count, c.leftOut);
        EXPECT_EQ(notices[0].document, 0);
        // Event 1000 starts at frame 9990: 5 minutes 33 seconds after the start.
        EXPECT_EQ(notices[0].path, "01:05:33:00");
    }
}

TEST_F(Limits, TheBrollListTooIsWrittenAt999AndTellsWhatItLeftOut) {
    // 1,001 dissolves between clips of one tape, each pair from its own stretch of it: the
    // B-roll needs a dub for each, 1,001 in all.
    Json clips = Json::array({{{"key", 7}, {"file", 9}}});
    Json a = Json::array(), b = Json::array(), items = Json::array();
    // Pair k takes frames 300k to 300k + 300: the first clip runs for 150, the second starts at
    // 120, and the item with the effect covers the overlap of 30 frames. For k = 1 these are
    // 300-450, 420-600 and 420-450.
    for (int k = 0; k < 1001; ++k) {
        // The two clips of a pair read the tape 400 frames apart and the pairs start 800 apart,
        // more than the 150 and 180 frames used, so no two stretches overlap. These clip keys run
        // from 10 to 2011 and miss key 7, the effect's clip.
        clips.push_back({{"key", 10 + 2 * k}, {"file", 1}, {"sourceIn", 800 * k}});
        clips.push_back({{"key", 11 + 2 * k}, {"file", 1}, {"sourceIn", 800 * k + 400}});
        a.push_back(Record(10 + 2 * k, k * 300, k * 300 + 150));
        b.push_back(Record(11 + 2 * k, k * 300 + 120, k * 300 + 300));
        items.push_back({{"clip", 7},
                         {"in", k * 300 + 120},
                         {"out", k * 300 + 150},
                         {"effect", {{"code", "DISS"}, {"direction", 0}}}});
    }
    const std::string json =
        Document(Json::array({{{"key", 1}, {"reel", "TAPE1"}, {"tapeStart", "01:00:00:00"}},
                              {{"key", 9}, {"module", "X.FX"}}}),
                 clips,
                 Json::array({{{"key", 0}, {"records", a}},
                              {{"key", 1}, {"records", b}},
                              {{"key", 3}, {"records", items}}}));
    const fuzzing::ExportRun run = Export(json, reliability::kBrollSeparateKeys);
    EXPECT_EQ(reliability::EditLines(reliability::Decoded(run.brollFile)).size(), 999u);
    const std::vector<host::Notice> notices = LeftOut(run);
    // The main list passes 999 events too, so each list sends its own notice: document 0 is the
    // main list and 1 the B-roll, whose 1,001 dubs leave 1,001 - 999 = 2 out.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].document, 0);
    EXPECT_EQ(notices[1].document, 1);
    EXPECT_EQ(notices[1].count, 2u);
    // Dub 999 ends at 02:51:00:00 on the B reel, where dub 1,000 begins.
    EXPECT_EQ(notices[1].path, "02:51:00:00");
}

using LimitsOfTheProgram = ProgramTest;

TEST_F(LimitsOfTheProgram, EventsLeftOutAreWarnedOfAndExitThree) {
    const std::string edl = Path("long.EDL");
    for (int cuts : {999, 1002}) {
        SCOPED_TRACE(std::to_string(cuts) + " cuts");
        // Document with one argument is the fixture's own method; the free function above needs at
        // least three.
        const ProgramRun run =
            Run({"export", Document(Cuts(cuts)), "-o", edl, "--no-broll", "--single-list"});
        EXPECT_EQ(run.out, edl + "\n");  // the list is written all the same
        if (cuts == 999) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            continue;
        }
        // Status 3 sets a shortened list apart from a full one, which exits 0 with nothing on the
        // error stream. 1,002 cuts leave 3 events out, hence the count in the text.
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_EQ(run.err,
                  "ex-sony: warning: the EDL holds at most 999 events: 3 events from record time "
                  "01:05:33:00 on were left out\n");
    }
    const ProgramRun help = Run({"export", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("3 written but shortened"), std::string::npos) << help.out;
}

TEST_F(Limits, TheThousandthReelGetsNoIdAndNoNote) {
    // 999 cuts, each from a reel of its own; the last one has a key from one reel more.
    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "1,000 reels" : "999 reels");
        Json files = Json::array();
        Json clips = Json::array();
        Json records = Json::array();
        // Files and clips are made for all 1,000 reels, but only the first 999 get a record here.
        // Without the key, reel 1000 is in the document but on no track.
        for (int i = 1; i <= 1000; ++i) {
            files.push_back(
                {{"key", i}, {"reel", "R" + std::to_string(i)}, {"tapeStart", "01:00:00:00"}});
            clips.push_back({{"key", i}, {"file", i}});
            if (i < 1000) {
                records.push_back(Record(i, i * 10 - 10, i * 10));
            }
        }
        Json tracks = Json::array({{{"key", 1}, {"records", records}}});
        if (keyed) {
            // The key covers frames 9980 to 9990, the span of record 999 (999 * 10 - 10 = 9980),
            // so it belongs to the last event.
            tracks.push_back({{"key", 4},
                              {"superimpose", true},
                              {"records", Json::array({Record(1000, 9980, 9990)})}});
        }
        const Lines lines = reliability::Decoded(Export(Document(files, clips, tracks)).mainFile);
        EXPECT_TRUE(Has(lines, "REEL 999 IS R999"));
        EXPECT_FALSE(Has(lines, "IS R1000"));
        const Lines edits = reliability::EditLines(lines);
        // The key adds a line but no event: there are 1,000 lines, and the last two are both
        // numbered 999.
        ASSERT_EQ(edits.size(), keyed ? 1000u : 999u);
        EXPECT_EQ(edits[998].substr(0, 8), "999 999 ");
        if (keyed) {
            // The key line of event 999: its reel column is left blank.
            EXPECT_EQ(edits[999].substr(0, 14), "999     V     ") << edits[999];
        }
    }
}

TEST_F(Limits, MarkedTracksPastTheStoresListsAreLeftOut) {
    struct Case {
        int tracks;
        bool audio;
        bool lastShown;
    };
    // Each pair of cases stands on either side of a limit: the 100th superimpose track is still
    // read and the 101st is not; for audio the last one read is the 102nd.
    for (const Case& c : {Case{100, false, true}, Case{101, false, false}, Case{102, true, true},
                          Case{103, true, false}}) {
        SCOPED_TRACE(std::to_string(c.tracks) +
                     (c.audio ? " audio tracks" : " superimpose tracks"));
        Json tracks = Json::array({{{"key", 1}, {"records", Json::array({Record(1, 0, 300)})}}});
        // Keys start at 10 to stay clear of the main track's key 1. The tracks before the last are
        // marked but empty, so they take up places without adding an edit.
        for (int t = 0; t < c.tracks; ++t) {
            Json track = {{"key", 10 + t}};
            track[c.audio ? "audio" : "superimpose"] = true;
            // Only the last marked track has a clip, from its own reel.
            track["records"] = t + 1 == c.tracks ? Json::array({Record(2, 30, 60)}) : Json::array();
            tracks.push_back(track);
        }
        const std::string json =
            Document(Json::array({{{"key", 1}, {"reel", "MAIN"}, {"tapeStart", "01:00:00:00"}},
                                  {{"key", 2}, {"reel", "LAST"}, {"tapeStart", "02:00:00:00"}}}),
                     Json::array({{{"key", 1}, {"file", 1}}, {{"key", 2}, {"file", 2}}}), tracks);
        const Lines lines = reliability::Decoded(Export(json).mainFile);
        // Reel LAST is used by the last marked track alone, so its note shows whether that track
        // was read.
        EXPECT_EQ(Has(lines, "IS LAST"), c.lastShown);
    }
}

TEST_F(Limits, AStoreOfTenFullBlocksShortensTheListWithoutABox) {
    // One audio clip that falls silent 1,500 times: more pieces than ten blocks of
    // 2 * (2 records + 5) + 2 tracks hold.
    Json points = Json::array();
    // Each round raises the level at 4i and drops it to 0 at 4i + 2. The last round gives 5996 and
    // 5998, and one more point at 6000 ends the levels with the record, so the frames rise
    // throughout.
    for (int i = 0; i < 1500; ++i) {
        points.push_back({i * 4, 10});
        points.push_back({i * 4 + 2, 0});
    }
    points.push_back({6000, 0});
    const std::string json =
        Document(Json::array({{{"key", 1}, {"reel", "SOUND"}, {"tapeStart", "01:00:00:00"}}}),
                 Json::array({{{"key", 1}, {"file", 1}}}),
                 Json::array({{{"key", 1}, {"records", Json::array({Record(1, 0, 6000)})}},
                              {{"key", 6},
                               {"audio", true},
                               {"records", Json::array({{{"clip", 1},
                                                         {"in", 0},
                                                         {"out", 6000},
                                                         {"levels", {{"points", points}}}}})}}}));
    const fuzzing::ExportRun run = Export(json);
    EXPECT_EQ(run.outOfMemoryBoxes, 0);
    const Lines edits = reliability::EditLines(reliability::Decoded(run.mainFile));
    EXPECT_GE(edits.size(), 2u);
    // Staying below 999 shows that the event limit did not shorten the list; the full store did.
    EXPECT_LT(edits.size(), 999u);  // far fewer than the 1,500 pieces of sound
}

TEST_F(Limits, TitleReelAndEffectNameAtTheirLongest) {
    const std::string longName(300, 'n');
    // Clips 1 and 2 overlap at 80-100 and 200-220, and each overlap has its own effect. LONG.FX
    // has an entry in modules and takes the 300-character name from there; the other module has
    // none, so its own 300-character reference is what gets printed.
    const std::string json = Document(
        Json::array({{{"key", 1}, {"reel", "ABCDEFGHIJKLMNOP"}, {"tapeStart", "01:00:00:00"}},
                     {{"key", 2}, {"reel", "B"}, {"tapeStart", "01:00:00:00"}},
                     {{"key", 8}, {"module", "LONG.FX"}},
                     {{"key", 9}, {"module", std::string(300, 'r')}}}),
        Json::array({{{"key", 1}, {"file", 1}},
                     {{"key", 2}, {"file", 2}},
                     {{"key", 8}, {"file", 8}},
                     {{"key", 9}, {"file", 9}}}),
        Json::array(
            {{{"key", 0}, {"records", Json::array({Record(1, 0, 100), Record(1, 200, 300)})}},
             {{"key", 1}, {"records", Json::array({Record(2, 80, 220)})}},
             {{"key", 3},
              {"records", Json::array({{{"clip", 8},
                                        {"in", 80},
                                        {"out", 100},
                                        {"effect", {{"code", "DISS"}, {"direction", 0}}}},
                                       {{"clip", 9},
                                        {"in", 200},
                                        {"out", 220},
                                        {"effect", {{"code", "DISS"}, {"direction", 1}}}}})}}}),
        Json{{"LONG.FX", longName}});
    // Made by hand and not through Export, which has no way to set the title; the checks of faults
    // and frame are repeated for this reason.
    fuzzing::ExportInput input = reliability::InputOf(json, kNoBrollAudioSeparately);
    input.title = std::string(255, 't');
    const fuzzing::ExportRun run = fuzzing::RunExport(input, testHost.dir().string());
    EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
    const Lines lines = reliability::Decoded(run.mainFile);
    EXPECT_EQ(reliability::FrameFault(lines), "");
    // The title's first 70 characters and the reel text's first 15. The located effect's name
    // (cut to 259 characters) and a reference that cannot be located (260 of it read) are
    // both cut to the 128 bytes that one encoded write carries.
    EXPECT_TRUE(Has(lines, "          TITLE: " + std::string(70, 'T')));
    // Has would also find 70 characters inside a longer run, so 71 must be missing. The letters
    // are capitals because the list prints the lower-case input in upper case.
    EXPECT_FALSE(Has(lines, std::string(71, 'T')));
    EXPECT_TRUE(Has(lines, " IS ABCDEFGHIJKLMNO"));
    EXPECT_FALSE(Has(lines, "ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(Has(lines, "          EFFECTS NAME IS " + std::string(128, 'N')));
    EXPECT_FALSE(Has(lines, std::string(129, 'N')));
    EXPECT_TRUE(Has(lines, "          EFFECTS NAME IS " + std::string(128, 'R')));
    EXPECT_FALSE(Has(lines, std::string(129, 'R')));
}

}  // namespace
