// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Reading CMX 3600 lists: what each kind of edit becomes in the timeline document, and the
// lines a list is refused at.

#include <gtest/gtest.h>

#include "import/cmx_reader.h"
#include "import/import_error.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"

namespace {

using Json = nlohmann::json;

const char* const kHead = "TITLE: TEST\nFCM: NON-DROP FRAME\n";

// With no options given a list is read at 30 frames per second and overlapping edits are refused.
// The two options are the rate and the lenient switch, in that order.
cli::ImportResult Import(const std::string& body, cli::CmxOptions options = {}) {
    return cli::ImportCmx(kHead + body, "test.edl", options);
}

// Returns a reference into the document, so the import result has to outlive it; the tests keep it
// in a local variable.
const Json& Track(const Json& document, int key) {
    for (const Json& track : document["tracks"]) {
        if (track["key"] == key) {
            return track;
        }
    }
    // Static, because the reference returned below has to stay valid after the function ends.
    static const Json kNone = Json::object();
    ADD_FAILURE() << "no track " << key;
    return kNone;
}

/// The records of a track as [clip, in, out] triples.
Json Spans(const Json& track) {
    Json spans = Json::array();
    for (const Json& record : track["records"]) {
        spans.push_back({record["clip"], record["in"], record["out"]});
    }
    return spans;
}

const Json& Clip(const Json& document, int key) {
    // Clip keys start at 1 and the array at 0. This works only while the document lists its clips
    // in key order without gaps.
    return document["clips"][size_t(key - 1)];
}

/// The audio tracks of the document: channel mask and records.
std::vector<Json> AudioTracks(const Json& document) {
    std::vector<Json> tracks;
    for (const Json& track : document["tracks"]) {
        if (track.contains("audio")) {
            // The track is copied, so the list stays usable apart from the document.
            tracks.push_back(track);
        }
    }
    return tracks;
}

// Looks for the part in each warning with case counting. Tests use it both ways: that a warning
// came, and that none did.
bool Warned(const cli::ImportResult& result, const std::string& part) {
    for (const std::string& warning : result.warnings) {
        if (warning.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Edit 1 covers frames 0 to 9, and the 10-frame dissolve starts at 9, so clip 1 runs on to 19 on A
// while clip 2 starts at 9 on B. Edit 003 is a cut and stays on B. The 5-frame dissolve at 20 then
// holds clip 3 until 25 and brings clip 4 in on A.
TEST(CmxReader, DissolveRunsTheOutgoingClipOnAndPutsTheIncomingOnTheOtherTrack) {
    const cli::ImportResult result = Import(
        "001  TST V     C        01:00:04:05 01:00:04:14 01:00:00:00 01:00:00:09\n"
        "002  TST V     C        01:00:04:14 01:00:04:14 01:00:00:09 01:00:00:09\n"
        "002  TST V     D    010 01:00:08:08 01:00:08:18 01:00:00:09 01:00:00:19\n"
        "003  TST V     C        01:00:08:18 01:00:08:19 01:00:00:19 01:00:00:20\n"
        "004  TST V     D    005 01:00:09:00 01:00:10:00 01:00:00:20 01:00:01:20\n");
    const Json& document = result.document;
    EXPECT_EQ(result.proposedStart, "01:00:00:00");
    EXPECT_EQ(document["name"], "TEST");
    // All five lines name the same reel, so they share one file entry.
    EXPECT_EQ(document["files"],
              Json::parse(R"([{"key":1,"reel":"TST","tapeStart":"00:00:00:00"}])"));
    // Track A: the first clip runs on through the dissolve; back on A after the second one.
    EXPECT_EQ(Spans(Track(document, 0)), Json::parse("[[1,0,19],[4,20,50]]"));
    EXPECT_EQ(Spans(Track(document, 1)), Json::parse("[[2,9,19],[3,19,25]]"));
    // At 30 frames per second 01:00:04:05 is 3604 * 30 + 5 = 108125.
    EXPECT_EQ(Clip(document, 1)["sourceIn"], 108125);  // 01:00:04:05
    EXPECT_EQ(Clip(document, 2)["sourceIn"], 108248);  // 01:00:08:08
    const Json& items = Track(document, 3)["records"];
    ASSERT_EQ(items.size(), 2u);
    // Direction 0 goes from A to B and direction 1 from B back to A, so the two transitions in a
    // row differ.
    EXPECT_EQ(items[0]["effect"], Json::parse(R"({"code":"DISS","direction":0})"));
    EXPECT_EQ(items[0]["in"], 9);
    EXPECT_EQ(items[0]["out"], 19);
    EXPECT_EQ(items[1]["effect"], Json::parse(R"({"code":"DISS","direction":1})"));
    EXPECT_EQ(items[1]["in"], 20);
    EXPECT_EQ(items[1]["out"], 25);
}

TEST(CmxReader, TwoLineFormsTellWhatTheTransitionComesOutOf) {
    struct Case {
        const char* name;
        const char* fromLine;
        const char* trackA;  // spans of track A
    };
    const Case kCases[] = {
        // The from-line continues the edit before it: that edit runs on.
        {"continues", "002  TST V     C        01:00:04:14 01:00:04:14 01:00:00:09 01:00:00:09\n",
         "[[1,0,19]]"},
        // Out of black: the edit before it ends where the dissolve starts.
        {"black", "002  BL  V     C        00:00:00:00 00:00:00:00 01:00:00:09 01:00:00:09\n",
         "[[1,0,9]]"},
        // Out of another source: it lies on the outgoing track for the dissolve's length.
        {"other", "002  OTHER V   C        02:00:00:00 02:00:00:00 01:00:00:09 01:00:00:09\n",
         "[[1,0,9],[2,9,19]]"},
    };
    for (const Case& c : kCases) {
        // Edit 001 ends at source 01:00:04:14 on reel TST. The first from-line has that same reel
        // and time code, which makes it a continuation; the others differ in reel.
        const cli::ImportResult result =
            Import(std::string("001  TST V     C        01:00:04:05 01:00:04:14 01:00:00:00 "
                               "01:00:00:09\n") +
                   c.fromLine +
                   "002  TST V     D    010 01:00:08:08 01:00:08:18 01:00:00:09 01:00:00:19\n");
        EXPECT_EQ(Spans(Track(result.document, 0)), Json::parse(c.trackA)) << c.name;
        // The transition is there in all three cases, even out of black, where no outgoing clip
        // lies under it.
        EXPECT_EQ(Track(result.document, 3)["records"].size(), 1u) << c.name;
    }
}

// The first edit is 30 frames long and runs on for the 10 frames of the dissolve, in sound as in
// picture. Both sounds use channels 1 and 2 and overlap from 30 to 40, so they need a track each.
TEST(CmxReader, SoundWithPictureSharesItsClipAndSpanAndFadesThroughDissolves) {
    const cli::ImportResult result = Import(
        "001  TAPE1 AA/V  C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "002  TAPE2 AA/V  D    010 02:00:00:00 02:00:01:00 01:00:01:00 01:00:02:00\n");
    const Json& document = result.document;
    EXPECT_EQ(Spans(Track(document, 0)), Json::parse("[[1,0,40]]"));
    EXPECT_EQ(Spans(Track(document, 1)), Json::parse("[[2,30,60]]"));
    const std::vector<Json> audio = AudioTracks(document);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]["audio"]["channels"], 3);
    EXPECT_EQ(audio[1]["audio"]["channels"], 3);
    EXPECT_EQ(Spans(audio[0]), Json::parse("[[1,0,40]]"));
    EXPECT_EQ(Spans(audio[1]), Json::parse("[[2,30,60]]"));
    // A point is a frame counted from the start of its record and a level from 0 to 10. The
    // outgoing sound falls from frame 30 to 40. The incoming one starts at timeline frame 30, so
    // its rise is written as 0 to 10.
    EXPECT_EQ(audio[0]["records"][0]["levels"]["points"], Json::parse("[[0,10],[30,10],[40,0]]"));
    EXPECT_EQ(audio[1]["records"][0]["levels"]["points"], Json::parse("[[0,0],[10,10],[30,10]]"));
}

TEST(CmxReader, ChannelFieldsAndAudLinesGiveTheChannelMask) {
    struct Case {
        const char* channels;
        const char* aud;
        bool picture;
        int mask;  // 0: no audio track
    };
    // Channel n is bit n - 1 of the mask. AA gives 1 + 2 = 3, and an AUD line for channel 3 adds
    // 4, which makes 7. NONE with AUD 3 4 is 4 + 8 = 12. B is picture with channel 1, and an AUD
    // line can also add sound to a V edit.
    const Case kCases[] = {
        {"V", "", true, 0},           {"A", "", false, 1},
        {"A2", "", false, 2},         {"AA", "", false, 3},
        {"B", "", true, 1},           {"AA/V", "", true, 3},
        {"AA", "AUD  3\n", false, 7}, {"NONE", "AUD 3 4\n", false, 12},
        {"V", "AUD 4\n", true, 8},
    };
    for (const Case& c : kCases) {
        const cli::ImportResult result =
            Import(std::string("001  AX ") + c.channels +
                   "  C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n" + c.aud);
        const std::vector<Json> audio = AudioTracks(result.document);
        // Track A is in the document even for sound alone; it then has no records.
        EXPECT_EQ(Track(result.document, 0)["records"].size(), c.picture ? 1u : 0u) << c.channels;
        if (c.mask == 0) {
            EXPECT_TRUE(audio.empty()) << c.channels;
        } else {
            ASSERT_EQ(audio.size(), 1u) << c.channels;
            EXPECT_EQ(audio[0]["audio"]["channels"], c.mask) << c.channels << " " << c.aud;
        }
    }
}

TEST(CmxReader, SoundOnItsOwnDissolvesBetweenTwoTracksOfItsChannels) {
    const cli::ImportResult result = Import(
        "001  TAPE1 A     C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "002  TAPE2 A     D    015 02:00:00:00 02:00:01:00 01:00:01:00 01:00:02:00\n");
    const std::vector<Json> audio = AudioTracks(result.document);
    ASSERT_EQ(audio.size(), 2u);
    // The outgoing sound is 30 frames long and runs on for the 15 frames of the dissolve, to 45.
    EXPECT_EQ(Spans(audio[0]), Json::parse("[[1,0,45]]"));
    EXPECT_EQ(Spans(audio[1]), Json::parse("[[2,30,60]]"));
    EXPECT_EQ(audio[0]["records"][0]["levels"]["points"], Json::parse("[[0,10],[30,10],[45,0]]"));
    EXPECT_EQ(audio[1]["records"][0]["levels"]["points"], Json::parse("[[0,0],[15,10],[30,10]]"));
    // A sound dissolve is made of the two level curves alone, so the transition track stays empty.
    EXPECT_TRUE(Track(result.document, 3)["records"].empty());
}

TEST(CmxReader, KeysPutTheForegroundOnASuperimposeTrackWithItsFade) {
    struct Case {
        const char* keyLine;
        const char* points;  // null: no levels (fully opaque)
    };
    // The key is 60 frames long. K with 030 fades in over the first 30 frames; KO with 015 fades
    // out over the last 15, from 45 to 60. K without a number shows the foreground in full from
    // its first frame.
    const Case kCases[] = {
        {"002  FG   V     K    030 03:00:00:00 03:00:02:00 01:00:01:00 01:00:03:00\n",
         "[[0,0],[30,10],[60,10]]"},
        {"002  FG   V     KO   015 03:00:00:00 03:00:02:00 01:00:01:00 01:00:03:00\n",
         "[[0,10],[45,10],[60,0]]"},
        {"002  FG   V     K        03:00:00:00 03:00:02:00 01:00:01:00 01:00:03:00\n", nullptr},
    };
    for (const Case& c : kCases) {
        const cli::ImportResult result =
            Import(std::string("001  TAPE1 V     C        01:00:00:00 01:00:01:00 01:00:00:00 "
                               "01:00:01:00\n"
                               "002  BG   V     K    B   02:00:00:00 02:00:02:00 01:00:01:00 "
                               "01:00:03:00\n") +
                   c.keyLine);
        const Json& document = result.document;
        // The background marked B becomes an ordinary edit on track A, cut in after the first one.
        EXPECT_EQ(Spans(Track(document, 0)), Json::parse("[[1,0,30],[2,30,90]]")) << c.keyLine;
        const Json& layer = Track(document, 10);
        EXPECT_EQ(layer["superimpose"], true);
        ASSERT_EQ(layer["records"].size(), 1u);
        EXPECT_EQ(Spans(layer), Json::parse("[[3,30,90]]"));
        EXPECT_EQ(Clip(document, 3)["sourceIn"], 3 * 108000);
        if (c.points == nullptr) {
            // Full opacity is told by leaving the levels out, not by a flat curve.
            EXPECT_FALSE(layer["records"][0].contains("levels"));
        } else {
            EXPECT_EQ(layer["records"][0]["levels"]["points"], Json::parse(c.points));
        }
    }
}

TEST(CmxReader, DropFrameListsProposeADropFrameStartAndTapes) {
    // The times are written with colons; the FCM line alone makes them drop-frame, and the
    // document writes them back with a semicolon.
    const cli::ImportResult result = cli::ImportCmx(
        "TITLE: DF\nFCM: DROP FRAME\n"
        "001  TAPE1 V     C        00:01:00:02 00:01:00:12 01:00:00:00 01:00:00:10\n",
        "df.edl", {});
    EXPECT_EQ(result.proposedStart, "01:00:00;00");
    EXPECT_EQ(result.document["files"][0]["tapeStart"], "00:00:00;00");
    // Minute 1 has no labels 00 and 01, so its first label is ;02 and directly follows frame 1799.
    EXPECT_EQ(Clip(result.document, 1)["sourceIn"], 1800);  // 00:01:00;02 is frame 1800
}

TEST(CmxReader, SpeedsComeFromM2Lines) {
    struct Case {
        const char* speed;
        int rate;
        int percent;
    };
    // The percentage is the M2 speed * 100 / rate, rounded: 15 at 30 gives 50, and 47.6 at 24
    // gives 198.33, so 198. The M2 line is tied to its edit by the reel and the source in.
    const Case kCases[] = {
        {"015.0", 30, 50}, {"047.6", 24, 198}, {"-030.0", 30, -100}, {"000.0", 30, 0}};
    for (const Case& c : kCases) {
        const cli::ImportResult result =
            Import(std::string("001  TAPE1 V     C        01:00:00:00 01:00:01:00 01:00:00:00 "
                               "01:00:01:00\n"
                               "M2   TAPE1       ") +
                       c.speed + "                01:00:00:00\n",
                   {c.rate, false});
        const Json& clip = Clip(result.document, 1);
        EXPECT_EQ(clip["speed"], c.percent) << c.speed;
        // The export shows (source in x speed / 100) plus the tape start: 01:00:00:00.
        const int64_t shown = c.percent == 0 ? clip["sourceIn"].get<int64_t>()
                                             : clip["sourceIn"].get<int64_t>() * c.percent / 100;
        const std::string tape = result.document["files"][size_t(clip["file"]) - 1]["tapeStart"];
        // Only the frames field of the tape start is read, which is enough while the start is
        // below one second.
        const int64_t tapeFrames = std::stoi(tape.substr(9, 2));
        EXPECT_EQ(shown + tapeFrames, 3600 * c.rate) << c.speed;
        EXPECT_EQ(Warned(result, "freeze frame"), c.percent == 0) << c.speed;
    }
}

TEST(CmxReader, SpeedsTheSonyListCannotShowAreCutWithAWarning) {
    struct Case {
        const char* speed;
        int percent;  // what the clip is given
        bool cut;
    };
    // At 30 frames per second 90 is exactly 300% and passes, while 180 is 600% and is cut to 300.
    // Going backwards, -299.7 is -999%, the last that fits, and -300 would be -1000.
    const Case kCases[] = {{"090.0", 300, false},
                           {"180.0", 300, true},
                           {"-299.7", -999, false},
                           {"-300.0", -999, true},
                           {"9000.0", 300, true}};
    for (const Case& c : kCases) {
        TestHost host;
        const cli::ImportResult result =
            Import(std::string("001  TAPE1 V     C        01:00:00:00 01:00:01:00 01:00:00:00 "
                               "01:00:01:00\n"
                               "M2   TAPE1       ") +
                   c.speed + "                01:00:00:00\n");
        EXPECT_EQ(Clip(result.document, 1)["speed"], c.percent) << c.speed;
        // The answer is compared with the flag, so a warning at a speed that fits fails the test
        // as well.
        EXPECT_EQ(Warned(result,
                         "cannot be shown in a Sony list (it shows -999% to 300%): the "
                         "clip plays at " +
                             std::to_string(c.percent) + "%"),
                  c.cut)
            << c.speed;
        // The document the import makes is one the loader takes.
        EXPECT_NO_THROW(LoadTestDocument(result.document.dump())) << c.speed;
    }
}

TEST(CmxReader, EffectNameCommentsNameTheTransitionsEffect) {
    const cli::ImportResult result = Import(
        "001  TAPE1 V     C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "002  TAPE2 V     D    010 02:00:00:00 02:00:01:00 01:00:01:00 01:00:02:00\n"
        "* EFFECT NAME: CROSS DISSOLVE\n"
        "* FROM CLIP NAME:  take 2\n");
    const Json& item = Track(result.document, 3)["records"][0];
    // The name is reached in two steps: the transition holds a clip key, and that clip holds a
    // file key. File keys start at 1 too, so one is taken off for the index.
    const Json& clip = Clip(result.document, item["clip"]);
    EXPECT_EQ(result.document["files"][size_t(clip["file"]) - 1]["module"], "CROSS DISSOLVE");
}

TEST(CmxReader, WipeNumbersBecomeWipeCodes) {
    struct Case {
        const char* type;
        const char* code;
        bool warned;
    };
    // The code is WI and two digits. Number 45 keeps its code but is warned about; 150 has a digit
    // too many and becomes a dissolve, also with a warning.
    const Case kCases[] = {{"W001", "WI01", false},
                           {"W029", "WI29", false},
                           {"W045", "WI45", true},
                           {"W150", "DISS", true}};
    for (const Case& c : kCases) {
        const cli::ImportResult result =
            Import(std::string("001  TAPE1 V     C        01:00:00:00 01:00:01:00 01:00:00:00 "
                               "01:00:01:00\n"
                               "002  TAPE2 V     ") +
                   c.type + " 010 02:00:00:00 02:00:01:00 01:00:01:00 01:00:02:00\n");
        EXPECT_EQ(Track(result.document, 3)["records"][0]["effect"]["code"], c.code) << c.type;
        EXPECT_EQ(Warned(result, "wipe"), c.warned) << c.type;
    }
}

/// Long names stay whole and apart in the document: the export cuts them to the list's 15
/// characters and warns of the two that become one name there (tests/import/reel_names_test.cpp).
TEST(CmxReader, ReelNamesKeepTheirLengthAndMergeOnlyWhereTheyAreGarbled) {
    // The string literals are split after \xFF and \xFE because a hex escape takes in every hex
    // digit that follows, and the E of the reel name is one.
    const cli::ImportResult result = Import(
        "001  A_VERY_LONG_REEL_NAME_1 V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "002  A_VERY_LONG_REEL_NAME_2 V  C  01:00:00:00 01:00:01:00 01:00:01:00 01:00:02:00\n"
        "003  T\xFF"
        "E V  C  01:00:00:00 01:00:01:00 01:00:02:00 01:00:03:00\n"
        "004  T\xFE"
        "E V  C  01:00:00:00 01:00:01:00 01:00:03:00 01:00:04:00\n");
    // Four edits give three files: the bytes 0xFF and 0xFE both turn into an underscore, so the
    // last two reels become one.
    ASSERT_EQ(result.document["files"].size(), 3u);
    EXPECT_EQ(result.document["files"][0]["reel"], "A_VERY_LONG_REEL_NAME_1");
    EXPECT_EQ(result.document["files"][1]["reel"], "A_VERY_LONG_REEL_NAME_2");
    EXPECT_EQ(result.document["files"][2]["reel"], "T_E");
    EXPECT_TRUE(Warned(result, "are both written as \"T_E\""));
}

TEST(CmxReader, RecordTimesAreRelativeToTheEarliestEdit) {
    // The sound edit starts one second before the picture and sets frame 0, so the picture begins
    // at 30. Its clip is number 2 because clips are counted over sound and picture together.
    const cli::ImportResult result = Import(
        "001  TAPE1 A     C        01:00:00:00 01:00:01:00 00:59:59:00 01:00:00:00\n"
        "002  TAPE1 V     C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n");
    EXPECT_EQ(result.proposedStart, "00:59:59:00");
    EXPECT_EQ(Spans(Track(result.document, 0)), Json::parse("[[2,30,60]]"));
}

TEST(CmxReader, LenientKeepsTheLaterEditWhereEditsOverlap) {
    const std::string list =
        "001  TAPE1 AA/V  C        01:00:00:00 01:00:10:00 01:00:00:00 01:00:10:00\n"
        "002  TAPE2 V     C        02:00:00:00 02:00:02:00 01:00:04:00 01:00:06:00\n";
    // Without the lenient switch the same list is refused.
    EXPECT_THROW(Import(list), cli::ImportError);
    // The second edit lies from 4 to 6 seconds, frames 120 to 180, and splits the first picture
    // into two clips around it. The sound keeps clip 1 whole, so picture and sound no longer share
    // a clip here.
    const cli::ImportResult result = Import(list, {30, true});
    const Json& document = result.document;
    // The first edit's picture gives way where the second lies; its sound does not.
    EXPECT_EQ(Spans(Track(document, 0)), Json::parse("[[2,0,120],[3,120,180],[4,180,300]]"));
    // The piece after the overlap starts 180 frames into the source, so the picture stays in step
    // with the sound that runs on.
    EXPECT_EQ(Clip(document, 4)["sourceIn"], 108000 + 180);
    EXPECT_EQ(Spans(AudioTracks(document)[0]), Json::parse("[[1,0,300]]"));
    EXPECT_TRUE(Warned(result, "overlaps"));
}

TEST(CmxReader, ImportedDocumentsLoad) {
    TestHost host;
    // One list brings together sound with picture, a wipe with an effect name, a key with a fade
    // and a half-speed foreground, so the loader meets them in a single document.
    const cli::ImportResult result = Import(
        "001  TAPE1 AA/V  C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "002  TAPE2 AA/V  W012 010 02:00:00:00 02:00:01:00 01:00:01:00 01:00:02:00\n"
        "* EFFECT NAME: WIPE\n"
        "003  BG    V     K    B   02:00:00:00 02:00:02:00 01:00:02:00 01:00:04:00\n"
        "003  FG    V     K    030 03:00:00:00 03:00:02:00 01:00:02:00 01:00:04:00\n"
        "M2   FG          015.0                03:00:00:00\n");
    // The local variable host does not get in the way of the namespace: a name before :: is looked
    // up among namespaces and types only.
    const host::Document loaded = LoadTestDocument(result.document.dump());
    EXPECT_EQ(loaded.name, "TEST");
    EXPECT_EQ(loaded.frameRate, 30);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(CmxReader, ListsAreRefusedAtTheLineAtFault) {
    struct Case {
        const char* name;
        std::string text;
        cli::CmxOptions options;
        const char* place;
        const char* message;
    };
    const std::string cut = "001  AX V C 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n";
    // An empty place means that the fault belongs to the whole list or to the options and not to a
    // line. In the overlap case the first edit lasts until 01:00:01:00 and the next starts at
    // 01:00:00:20. The drop-frame label 00:01:00:00 is refused because that minute starts at frame
    // 02. With drop-frame at 25 the FCM line is blamed, before any edit.
    const Case kCases[] = {
        {"three time codes",
         "TITLE: T\n001  AX V C 01:00:00:00 01:00:01:00 01:00:00:00\n",
         {},
         "line 2",
         "four time codes"},
        {"truncated",
         "TITLE: T\n001  AX  V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:0",
         {},
         "line 2",
         "not a time code"},
        {"channels",
         "001  AX VX C 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n",
         {},
         "line 1",
         "channels \"VX\""},
        {"edit type",
         "001  AX V X 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n",
         {},
         "line 1",
         "edit type \"X\""},
        {"dissolve length",
         "001  AX V D 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n",
         {},
         "line 1",
         "duration"},
        {"frame at 25",
         "001  AX V C 01:00:00:00 01:00:00:29 01:00:00:00 01:00:01:00\n",
         {25, false},
         "line 1",
         "01:00:00:29 does not exist at 25"},
        {"drop-frame label",
         "FCM: DROP FRAME\n001  AX V C 00:01:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n",
         {},
         "line 2",
         "00:01:00:00 does not exist at 30 frames per second (drop-frame)"},
        {"drop-frame at 25", "FCM: DROP FRAME\n" + cut, {25, false}, "line 1", "30 frames"},
        {"record out first",
         "001  AX V C 01:00:00:00 01:00:01:00 01:00:01:00 01:00:00:00\n",
         {},
         "line 1",
         "record out comes before"},
        {"overlap",
         cut + "002  AX V C 01:00:00:00 01:00:01:00 01:00:00:20 01:00:01:20\n",
         {},
         "line 2",
         "overlaps the edit at line 1 on V"},
        {"backwards",
         cut + "002  AX V C 01:00:00:00 01:00:01:00 00:59:00:00 00:59:01:00\n",
         {},
         "line 2",
         "runs backwards"},
        {"zero-length alone",
         cut + "002  AX V C 01:00:00:00 01:00:00:00 01:00:01:00 01:00:01:00\n",
         {},
         "line 2",
         "zero-length"},
        {"background alone",
         "001  AX V K B 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n",
         {},
         "line 1",
         "followed by its key"},
        {"M2 of no edit", cut + "M2   OTHER  015.0  01:00:00:00\n", {}, "line 2", "reel OTHER"},
        {"AUD first", "TITLE: T\nAUD 3\n", {}, "line 2", "AUD line"},
        {"binary", "TITLE: T\n\x01\x02\x03\n", {}, "line 2", "binary data (byte 0x01)"},
        {"empty", "", {}, "", "the file is empty"},
        {"not a list", "hello\nworld\n", {}, "", "not a CMX 3600 list"},
        {"rate", cut, {29, false}, "", "24, 25 or 30"},
    };
    for (const Case& c : kCases) {
        try {
            cli::ImportCmx(c.text, "bad.edl", c.options);
            // Adds a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": imported";
        } catch (const cli::ImportError& error) {
            // The place has to match exactly, but the message only has to contain the given words.
            EXPECT_EQ(error.place(), c.place) << c.name << ": " << error.what();
            EXPECT_NE(error.message().find(c.message), std::string::npos)
                << c.name << ": " << error.what();
            EXPECT_EQ(error.file(), "bad.edl");
        }
    }
}

}  // namespace
