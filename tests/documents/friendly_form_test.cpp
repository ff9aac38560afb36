// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The friendly form of timeline documents: every field becomes exactly the chunks and bytes
// the format names.

#include <gtest/gtest.h>

#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/documents.h"

namespace {

using Lines = std::vector<std::string>;

// Resets the host around each test, because loaded chunks stay in the host and a Document reaches
// them through its root handle.
class FriendlyFormTest : public ::testing::Test {
  protected:
    void SetUp() override { host::Reset(); }
    void TearDown() override { host::Reset(); }
};

/// The lines of the bin `id` ("TRKB", "CLPB", "FILB") under a document's root.
Lines BinLines(const host::Document& document, const char (&id)[5]) {
    // HostFindChunk takes either a key or a position: key 0 with position -1 finds the bin whose
    // key is 0.
    return TreeLines(HostFindChunk(ChunkId(id), 0, -1, document.root));
}

/// A document with one track, as the lines of that track.
Lines TrackLines(const std::string& track) {
    const host::Document document =
        LoadTestDocument(R"({ "frameRate": 30, "tracks": [ )" + track + " ] }");
    // Key -1 with position 0 takes the first track whatever its key is, so the cases may use any
    // track key.
    return TreeLines(HostFindChunk(ChunkId("TRAK"), -1, 0,
                                   HostFindChunk(ChunkId("TRKB"), 0, -1, document.root)));
}

TEST_F(FriendlyFormTest, TheDemoDocumentBecomesTheTreeItDescribes) {
    const host::Document document = host::LoadDocument(DataPath("documents/demo.json"));
    EXPECT_EQ(document.name, "Demo");
    EXPECT_EQ(document.frameRate, 30);
    EXPECT_EQ(document.modules,
              (std::map<std::string, std::string>{{"XFADE.FX", "Cross Dissolve"}}));
    // Numbers are little endian. A TREC holds a 16-bit clip and 32-bit in and out: 07 00 8C 00 00
    // 00 AA 00 00 00 is clip 7 from 140 to 170. The TIMB count E0 A5 01 00 is 0x1A5E0 = 108000,
    // one hour at 30 fps, followed by a drop-frame byte and a rate code byte. The DOSF text
    // carries a terminating zero, the REEL text does not.
    const Lines expected = {
        "BLOK 0 | 00 00 00 00 00 00 00 00",
        "  TRKB 0",
        "    TRAK 0",
        "      TREC 0 | 01 00 00 00 00 00 96 00 00 00",
        "    TRAK 1",
        "    TRAK 3",
        "      TREC 0 | 07 00 8C 00 00 00 AA 00 00 00",
        "        FXOP 0 | 00 00 00 00 00 00",
        "          FXDF 0 | 44 49 53 53",
        "    TRAK 4",
        "      FSUP 0",
        "      TREC 0 | 02 00 14 00 00 00 50 00 00 00",
        "        RBND 0 | 0A 00",
        "          RPNT 0 | 00 00 00 00 00 00",
        "          RPNT 0 | 0F 00 00 00 0A 00",
        "          RPNT 0 | 3C 00 00 00 0A 00",
        "        OVER 0 | 03 00",
        "    TRAK 6",
        "      FAUD 0",
        "        AMAP 0 | 03 00",
        "      TREC 0 | 01 00 00 00 00 00 96 00 00 00",
        "        RBND 0 | 14 00",
        "          RPNT 0 | 00 00 00 00 0A 00",
        "          RPNT 0 | 96 00 00 00 0A 00",
        "  CLPB 0",
        "    CLIP 1 | 01 00 2C 01 00 00 00 00 00 00",
        "    CLIP 2 | 01 00 00 00 00 00 00 00 00 00",
        "      RATE 0 | 32 00",
        "  FILB 0",
        "    FILE 1",
        "      REEL 0 | 54 41 50 45 31",
        "      TIMB 0 | E0 A5 01 00 00 01",
        "    FILE 9",
        "      DOSF 0 | 58 46 41 44 45 2E 46 58 00",
    };
    EXPECT_EQ(TreeLines(document.root), expected);
    // The module's own lookups reach the same chunks.
    const ChunkHandle tracks = HostFindChunk(ChunkId("TRKB"), 0, -1, document.root);
    EXPECT_EQ(HostCountChunks(ChunkId("TRAK"), tracks), 5);
    // The track keys are 0, 1, 3, 4 and 6, so key 3 and position 2 name the same chunk.
    EXPECT_EQ(HostFindChunk(ChunkId("TRAK"), 3, -1, tracks),
              HostFindChunk(ChunkId("TRAK"), -1, 2, tracks));
}

TEST_F(FriendlyFormTest, AnAlmostEmptyDocumentGetsItsDefaultsAndTheThreeBins) {
    const host::Document document = LoadTestDocument(R"({ "frameRate": 25 })");
    EXPECT_EQ(document.name, "test");
    EXPECT_EQ(document.frameRate, 25);
    EXPECT_TRUE(document.modules.empty());
    EXPECT_EQ(TreeLines(document.root),
              (Lines{"BLOK 0 | 00 00 00 00 00 00 00 00", "  TRKB 0", "  CLPB 0", "  FILB 0"}));

    const host::Document ended = LoadTestDocument(R"({ "frameRate": 30, "end": -5 })");
    // The end is the second 32-bit number of the root's payload and is signed: -5 is FB FF FF FF.
    EXPECT_EQ(TreeLines(ended.root)[0], "BLOK 0 | 00 00 00 00 FB FF FF FF");
    EXPECT_NE(ended.root, document.root);  // a second document is a second root
}

TEST_F(FriendlyFormTest, RecordsWithoutLevelsGetTheFlatBandOnAudioAndSuperimposeTracks) {
    struct Case {
        const char* track;
        Lines expected;
    };
    // The flat band has two points of level 10, at 0 and at out - in: 40 - 10 = 30 is 1E. A record
    // that ends before it starts keeps its negative length, 40 - 50 = -10, or F6 FF FF FF. The
    // band's max is 20 on audio tracks and 10 on others, and audio decides when a track is both.
    // Given points are not held to that max, as level 25 (19) under a max of 20 shows, and empty
    // levels give a band without points.
    const Case cases[] = {
        {R"({ "key": 6, "audio": true, "records": [ { "clip": 1, "in": 10, "out": 40 } ] })",
         {"TRAK 6", "  FAUD 0", "  TREC 0 | 01 00 0A 00 00 00 28 00 00 00", "    RBND 0 | 14 00",
          "      RPNT 0 | 00 00 00 00 0A 00", "      RPNT 0 | 1E 00 00 00 0A 00"}},
        {R"({ "key": 4, "superimpose": true, "records": [ { "clip": 1, "in": 10, "out": 40 } ] })",
         {"TRAK 4", "  FSUP 0", "  TREC 0 | 01 00 0A 00 00 00 28 00 00 00", "    RBND 0 | 0A 00",
          "      RPNT 0 | 00 00 00 00 0A 00", "      RPNT 0 | 1E 00 00 00 0A 00"}},
        {R"({ "key": 5, "superimpose": true, "audio": {},
              "records": [ { "clip": 1, "in": 50, "out": 40 } ] })",
         {"TRAK 5", "  FSUP 0", "  FAUD 0", "  TREC 0 | 01 00 32 00 00 00 28 00 00 00",
          "    RBND 0 | 14 00", "      RPNT 0 | 00 00 00 00 0A 00",
          "      RPNT 0 | F6 FF FF FF 0A 00"}},
        {R"({ "key": 0, "records": [ { "clip": 1, "in": 10, "out": 40 } ] })",
         {"TRAK 0", "  TREC 0 | 01 00 0A 00 00 00 28 00 00 00"}},
        {R"({ "key": 7, "superimpose": false, "audio": false,
              "records": [ { "clip": -1, "in": 10, "out": 40 } ] })",
         {"TRAK 7", "  TREC 0 | FF FF 0A 00 00 00 28 00 00 00"}},
        // Given levels replace the band; their max defaults by the track's kind.
        {R"({ "key": 6, "audio": true, "records": [ { "clip": 1, "in": 0, "out": 9,
              "levels": { "points": [[3, 25]] } } ] })",
         {"TRAK 6", "  FAUD 0", "  TREC 0 | 01 00 00 00 00 00 09 00 00 00", "    RBND 0 | 14 00",
          "      RPNT 0 | 03 00 00 00 19 00"}},
        {R"({ "key": 2, "records": [ { "clip": 1, "in": 0, "out": 9, "levels": {} } ] })",
         {"TRAK 2", "  TREC 0 | 01 00 00 00 00 00 09 00 00 00", "    RBND 0 | 0A 00"}},
    };
    for (const Case& c : cases) {
        host::Reset();
        EXPECT_EQ(TrackLines(c.track), c.expected) << c.track;
    }
}

TEST_F(FriendlyFormTest, AudioMarkersAndTheirChannelMap) {
    struct Case {
        const char* audio;
        Lines expected;
    };
    // A bare true and an empty object give the marker alone; the AMAP chunk is made only when
    // channels are given. 65535 comes out as FF FF, so the map uses all 16 bits.
    const Case cases[] = {
        {"true", {"TRAK 9", "  FAUD 0"}},
        {"{}", {"TRAK 9", "  FAUD 0"}},
        {R"({ "channels": 12 })", {"TRAK 9", "  FAUD 0", "    AMAP 0 | 0C 00"}},
        {R"({ "channels": 65535 })", {"TRAK 9", "  FAUD 0", "    AMAP 0 | FF FF"}},
        {"false", {"TRAK 9"}},
    };
    for (const Case& c : cases) {
        host::Reset();
        EXPECT_EQ(TrackLines(std::string(R"({ "key": 9, "audio": )") + c.audio + " }"), c.expected)
            << c.audio;
    }
}

TEST_F(FriendlyFormTest, TapeStartsAsTextAtTheDocumentsRateOrAsTheirThreeFields) {
    struct Case {
        int frameRate;
        const char* tapeStart;
        const char* expected;
    };
    // A text is counted at the document's rate: 10 s at 25 fps is 250 (FA), one minute at 24 fps
    // is 1440 (05A0). With a semicolon at 30 fps, two labels are skipped in each minute but every
    // tenth: 54 * 2 = 108, and 108000 - 108 = 107892 (1A574). The last byte is the rate code, 0
    // for 25, 1 for 30 and 2 for 24, unless the object gives its own. A number for dropFrame is
    // stored as it is, not reduced to 0 or 1.
    const Case cases[] = {
        {30, R"("01:00:00:00")", "TIMB 0 | E0 A5 01 00 00 01"},
        {30, R"("01:00:00;00")", "TIMB 0 | 74 A5 01 00 01 01"},  // 107892 drop-frame labels
        {25, R"("00:00:10:00")", "TIMB 0 | FA 00 00 00 00 00"},
        {24, R"("00:01:00:00")", "TIMB 0 | A0 05 00 00 00 02"},
        {25, R"("00:00:01;00")", "TIMB 0 | 19 00 00 00 01 00"},
        {30, R"({ "frames": -1 })", "TIMB 0 | FF FF FF FF 00 01"},
        {30, R"({ "frames": 5, "dropFrame": true, "rateCode": 2 })", "TIMB 0 | 05 00 00 00 01 02"},
        {30, R"({ "frames": 5, "dropFrame": 7, "rateCode": -3 })", "TIMB 0 | 05 00 00 00 07 FD"},
    };
    for (const Case& c : cases) {
        host::Reset();
        const host::Document document =
            LoadTestDocument(R"({ "frameRate": )" + std::to_string(c.frameRate) +
                             R"(, "files": [ { "key": 1, "tapeStart": )" + c.tapeStart + " } ] }");
        EXPECT_EQ(BinLines(document, "FILB"),
                  (Lines{"FILB 0", "  FILE 1", std::string("    ") + c.expected}))
            << c.frameRate << " " << c.tapeStart;
    }
}

TEST_F(FriendlyFormTest, EffectsGiveOptionsOrDirectionAndAPaddedCode) {
    struct Case {
        const char* effect;
        const char* options;
        const char* definition;
    };
    const Case cases[] = {
        {R"({ "code": "WI12", "direction": 1 })", "00 01 00 00 00 00", "57 49 31 32"},
        {R"({ "code": "WI1", "direction": 255 })", "00 FF 00 00 00 00", "57 49 31 20"},
        {R"({ "code": "DISS", "options": "0102 0304 05fF" })", "01 02 03 04 05 FF", "44 49 53 53"},
        {R"({ "code": "" })", "00 00 00 00 00 00", "20 20 20 20"},
        {R"({ "code": "\u00e9t\u00e9" })", "00 00 00 00 00 00", "E9 74 E9 20"},
    };
    for (const Case& c : cases) {
        host::Reset();
        // Track 3 is neither audio nor superimpose, so no flat band appears between the record and
        // its effect.
        const Lines expected = {"TRAK 3", "  TREC 0 | 07 00 00 00 00 00 0A 00 00 00",
                                std::string("    FXOP 0 | ") + c.options,
                                std::string("      FXDF 0 | ") + c.definition};
        EXPECT_EQ(TrackLines(std::string(R"({ "key": 3, "records": [ { "clip": 7, "in": 0,
                                             "out": 10, "effect": )") +
                             c.effect + " } ] }"),
                  expected)
            << c.effect;
    }
}

TEST_F(FriendlyFormTest, ClipsAndRecordsAtTheLimitsOfTheirFields) {
    // The speed stays at -1 because loading refuses speeds outside -999 to 300; the other fields
    // take the ends of their 16 or 32 bits.
    const host::Document document = LoadTestDocument(R"({ "frameRate": 30,
        "clips": [ { "key": -2147483648, "file": -32768, "sourceIn": 2147483647, "speed": -1 } ],
        "tracks": [ { "key": 2147483647, "records": [
            { "clip": 32767, "in": -2147483648, "out": 2147483647, "keyType": -32768 } ] } ] })");
    EXPECT_EQ(BinLines(document, "CLPB"),
              (Lines{"CLPB 0", "  CLIP -2147483648 | 00 80 FF FF FF 7F 00 00 00 00",
                     "    RATE 0 | FF FF"}));
    EXPECT_EQ(BinLines(document, "TRKB"),
              (Lines{"TRKB 0", "  TRAK 2147483647", "    TREC 0 | FF 7F 00 00 00 80 FF FF FF 7F",
                     "      OVER 0 | 00 80"}));
}

TEST_F(FriendlyFormTest, TextsAreStoredInWindows1252) {
    const host::Document document = LoadTestDocument(R"({ "frameRate": 30,
        "name": "Caf\u00e9 \u201cnoir\u201d",
        "modules": { "FX\u00c9.FX": "Fondu encha\u00een\u00e9" },
        "files": [ { "key": 1, "reel": "Caf\u00e9\u20131\u20ac", "module": "FX\u00c9.FX" } ] })");
    EXPECT_EQ(document.name, "Caf\xE9 \x93noir\x94");
    // The module reference is converted in the map's key just as in the file's DOSF chunk, so the
    // two still match byte for byte.
    EXPECT_EQ(document.modules,
              (std::map<std::string, std::string>{{"FX\xC9.FX", "Fondu encha\xEEn\xE9"}}));
    EXPECT_EQ(BinLines(document, "FILB"),
              (Lines{"FILB 0", "  FILE 1", "    REEL 0 | 43 61 66 E9 96 31 80",
                     "    DOSF 0 | 46 58 C9 2E 46 58 00"}));
}

}  // namespace
