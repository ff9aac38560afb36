// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Records taken as the text is read make the same chunk tree as records read whole into
// values first, and a document with a fault is refused with the same message either way.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/loader.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/perf/random_timeline.h"
#include "tests/support/test_host.h"

namespace {

/// The chunk tree under `chunk` as text: header bytes, payload bytes and children, in order.
void Dump(ChunkHandle chunk, std::ostringstream& out) {
    const uint8_t* header = HostChunkHeader(chunk);
    out << "(";
    for (int i = 8; i < 16; ++i) {
        out << int(header[i]) << ",";
    }
    for (uint8_t byte : host::ChunkPayload(chunk)) {
        out << int(byte) << " ";
    }
    for (ChunkHandle child : host::ChildrenOf(chunk)) {
        Dump(child, out);
    }
    out << ")";
}

/// What reading the text leaves: the tree and the document's fields, or the error.
std::string Outcome(const std::string& text, bool plain) {
    host::ClearChunks();
    host::ReadDocumentsThePlainWay(plain);
    std::ostringstream out;
    try {
        const host::Document document = host::ParseDocument(text, "doc.json");
        out << document.name << " " << document.frameRate << " " << document.modules.size() << " ";
        Dump(document.root, out);
    } catch (const host::DocumentError& error) {
        out << "error: " << error.what();
    }
    host::ReadDocumentsThePlainWay(false);
    return out.str();
}

/// Reads the text both ways and compares; true when it loaded and was read straight into the
/// tree (as every document that loads is expected to be, but for raw trees).
bool ExpectSameBothWays(const std::string& text) {
    const std::string plain = Outcome(text, true);
    const int64_t straight = host::DocumentsReadStraight();
    const std::string asRead = Outcome(text, false);
    EXPECT_EQ(asRead, plain);
    return host::DocumentsReadStraight() > straight;
}

bool Loads(const std::string& text) {
    return Outcome(text, true).rfind("error: ", 0) != 0;
}

class RecordsAsReadTest : public ::testing::Test {
  protected:
    void TearDown() override { host::ReadDocumentsThePlainWay(false); }
    TestHost testHost;
};

TEST_F(RecordsAsReadTest, RandomTimelinesInAnyOrderMakeTheSameTree) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        nlohmann::json timeline = RandomTimeline(seed);
        const std::string inOrder = timeline.dump();
        EXPECT_EQ(ExpectSameBothWays(inOrder), Loads(inOrder));
        Reorder(seed, &timeline);
        const std::string reordered = timeline.dump(seed % 2 == 0 ? -1 : 1);
        EXPECT_EQ(ExpectSameBothWays(reordered), Loads(reordered));
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(RecordsAsReadTest, ExamplesMakeTheSameTree) {
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EXSONY_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // Every example loads; those in the friendly form are read straight into the tree.
        EXPECT_EQ(ExpectSameBothWays(text), text.find("\"root\"") == std::string::npos);
        EXPECT_TRUE(Loads(text));
        ++examples;
    }
    EXPECT_GE(examples, 6);
}

TEST_F(RecordsAsReadTest, FaultsInAndAroundRecordsAreNamedAlike) {
    // Each fault where a record is read as it comes, or where the track says its kind only
    // after its records, or elsewhere in the document after the records.
    const std::string head =
        R"({"name":"F","frameRate":25,"files":[{"key":1}],"clips":[{"key":1,"file":1}],)";
    const char* const kTracks[] = {
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5},{"clip":1,"in":5}]}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5,"clip":2}]}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0.5,"out":5}]}]})",
        R"("tracks":[{"key":0,"records":[{"clip":70000,"in":0,"out":5}]}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5,"odd":1}]}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5},7]}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5}],"odd":1}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5}]}],"odd":1})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5}]}],"frameRate":30})",
        R"("tracks":[{"key":4,"superimpose":7,"records":[{"clip":1,"in":0,"out":5}]}]})",
        R"("tracks":[{"key":6,"audio":{"channels":3},"records":[{"clip":1,"in":0,"out":5},)"
        R"({"clip":1,"in":5,"out":9,"levels":{"points":[[0,1],[4,"x"]]}}]}]})",
        R"("tracks":[{"key":6,"audio":{"channels":3},"records":[{"clip":1,"in":-2147483648,)"
        R"("out":2147483647}]}]})",
        R"("tracks":[{"key":3,"records":[{"clip":1,"in":0,"out":5,"effect":{"code":"TOOLONG"}}]}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5}]}]}  x)",
    };
    for (const char* tracks : kTracks) {
        SCOPED_TRACE(tracks);
        ExpectSameBothWays(head + tracks);
        EXPECT_NE(Outcome(head + tracks, false).find("error: "), std::string::npos);
    }
    // And ones that read well, records taken as they are read or not (the first track says
    // it is a superimpose track only after its records).
    const char* const kGood[] = {
        R"("tracks":[{"key":4,"records":[{"clip":1,"in":0,"out":5}],"superimpose":true}]})",
        R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":5}]},{"key":0,"records":[]}]})",
        R"("tracks":[{"key":4,"superimpose":true,"records":[{"out":5,"clip":1,"in":0}]}]})",
        R"("tracks":[{"key":6,"audio":true,"records":[{"clip":1,"in":0,"out":5,"keyType":2}]}]})",
        R"("tracks":[{"records":[],"key":0},{"key":1,"records":[{"clip":1,"in":3,"out":4}]}]})",
    };
    for (const char* tracks : kGood) {
        SCOPED_TRACE(tracks);
        ExpectSameBothWays(head + tracks);
        EXPECT_EQ(Outcome(head + tracks, false).find("error: "), std::string::npos);
    }
}

/// A document with every kind of field, in an order a person might write.
std::string Whole(const std::string& name, const std::string& fileFields,
                  const std::string& trackFields, const std::string& recordFields) {
    return R"({"name":)" + name + R"(,"frameRate":30,"end":900,"modules":{"A.FX":"Fade"},)" +
           R"("files":[{"key":1,"reel":"R1","tapeStart":{"frames":108000,"dropFrame":false}},)" +
           R"({"key":2,"module":"A.FX",)" + fileFields + R"(}],)" +
           R"("clips":[{"key":1,"file":1,"sourceIn":30,"speed":-50},{"key":2,"file":2}],)" +
           R"("tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":50}]},)" +
           R"({"key":3,"records":[{"clip":999,"in":40,"out":50,"effect":{"code":"DISS",)" +
           R"("direction":1}}]},{"key":4,)" + trackFields + R"(,"records":[{"clip":2,)" +
           R"("in":10,"out":30,"keyType":1},{"clip":1,"in":30,"out":40,)" + recordFields +
           R"(}]}]})";
}

TEST_F(RecordsAsReadTest, TextsReadStraightIntoTheTreeOrThePlainWayComeOutAlike) {
    // Each text is read straight into the chunk tree, or handed to the plain reader at the
    // first thing that reader would refuse or that is not read straight; either way the
    // outcome must be the plain reader's.
    struct Case {
        std::string text;
        bool loads;
    };
    const std::string ok = R"("levels":{"max":12,"points":[[0,3],[10,8]]})";
    const Case cases[] = {
        {Whole(R"("Plain")", R"("tapeStart":"01:00:00;02")", R"("superimpose":true)", ok), true},
        {Whole(R"("Caf\u00e9 \"B\"")", R"("reel":"R\u00e9")", R"("audio":{"channels":3})", ok),
         true},
        {Whole(R"("Café")", R"("tapeStart":{"frames":5,"dropFrame":2,"rateCode":0})",
               R"("audio":{})", R"("effect":{"code":"W\u0030","options":"00 01 02 03 04 05"})"),
         true},
        {Whole(R"("A")", R"("tapeStart":"00:00:10:00")", R"("audio":false)", R"("keyType":-0)"),
         true},
        {Whole(R"("A")", R"("reel":"R2")", R"("superimpose":false)", R"("levels":{})"), true},
        // Faults anywhere in the document, found by both readers alike.
        {Whole(R"("Bell\u0007")", R"("reel":"R2")", R"("audio":true)", ok), false},
        {Whole(R"("A")", R"("reel":"R\u0000")", R"("audio":true)", ok), false},
        {Whole(R"("A")", R"("reel":"\ud800")", R"("audio":true)", ok), false},
        {Whole(R"("✓")", R"("reel":"R2")", R"("audio":true)", ok), false},
        {Whole("\"two\nlines\"", R"("reel":"R2")", R"("audio":true)", ok), false},
        {Whole(R"("A")", R"("tapeStart":"later")", R"("audio":true)", ok), false},
        {Whole(R"("A")", R"("tapeStart":{"frames":5,"rate":1})", R"("audio":true)", ok), false},
        {Whole(R"("A")", R"("tapeStart":{"frames":5,"dropFrame":256})", R"("audio":true)", ok),
         false},
        {Whole(R"("A")", R"("tapeStart":7)", R"("audio":true)", ok), false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":{"channels":65536})", ok), false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":null)", ok), false},
        {Whole(R"("A")", R"("reel":"R2")", R"("superimpose":truex)", ok), false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("levels":{"points":[[0,1,2]]})"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("levels":{"points":[[0.5,1]]})"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("levels":{"max":1e1})"), false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)",
               R"("effect":{"code":"DISS","direction":1,"options":"000102030405"})"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)",
               R"("effect":{"code":"DISS","options":"0001020304"})"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)",
               R"("effect":{"code":"DISS","options":"00010203040506"})"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)",
               R"("effect":{"code":"DISS","options":"0001020304050"})"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("effect":{"code":"WIPES"})"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("keyType":01)"), false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("keyType":99999999999999999999)"),
         false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("keyType":1,)"), false},
        {Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("keyType":{"deep":[[[1]]]})"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpectSameBothWays(c.text), c.loads);
        EXPECT_EQ(Loads(c.text), c.loads);
        // The same document with its fields in the order a written-out value has them
        // (files and their time codes before the frame rate, a track's kind after its
        // records), where it is JSON at all.
        const nlohmann::json value = nlohmann::json::parse(c.text, nullptr, false);
        if (!value.is_discarded()) {
            EXPECT_EQ(ExpectSameBothWays(value.dump()), c.loads);
        }
    }
    const char* const kOthers[] = {
        "",
        "  ",
        "[]",
        "\xEF\xBB\xBF{\"frameRate\":25}",
        R"({"frameRate":25})",
        R"({"frameRate":25,"name":"A","name":"B"})",
        R"({"frameRate":29})",
        R"({"name":"A"})",
        R"({"frameRate":25,"modules":{"A":"x","\u0041":"y"}})",
        R"({"frameRate":25,"modules":{"A\u00e9":"x","B":"y\u0001"}})",
        R"({"frameRate":25,"modules":{"A\u00e9":"x","B":"y"}})",
        R"({"frameRate":25,"root":{"id":"BLOK","key":0,"payload":"0000000000000000"}})",
        R"({"frameRate":25,"tracks":[{"key":0,"records":[{"clip":1,"in":0,"out":1}]}]} x)",
        R"({"frameRate":25,"tracks":[{"records":[{"clip":1,"in":0,"out":1}]}]})",
        R"({"frameRate":25,"clips":[{"key":1}]})",
    };
    for (const char* text : kOthers) {
        SCOPED_TRACE(text);
        ExpectSameBothWays(text);
    }
}

TEST_F(RecordsAsReadTest, ADocumentRefusedLateLeavesTheTreeAsItWas) {
    // The fault comes after every track and clip has been read (and added to the tree).
    const std::string good = Whole(R"("A")", R"("reel":"R2")", R"("audio":true)", R"("keyType":2)");
    host::ClearChunks();
    const host::Document document = host::ParseDocument(good, "doc.json");
    const int64_t chunks = host::ChunkCount();
    std::ostringstream before;
    Dump(document.root, before);
    EXPECT_THROW(host::ParseDocument(good + " x", "doc.json"), host::DocumentError);
    EXPECT_THROW(host::ParseDocument(good.substr(0, good.size() - 1), "doc.json"),
                 host::DocumentError);
    EXPECT_EQ(host::ChunkCount(), chunks);
    std::ostringstream after;
    Dump(document.root, after);
    EXPECT_EQ(after.str(), before.str());
    // And a document that loads after them is whole.
    const host::Document again = host::ParseDocument(good, "doc.json");
    EXPECT_EQ(host::ChunkCount(), 2 * chunks);
    std::ostringstream second;
    Dump(again.root, second);
    EXPECT_EQ(second.str(), before.str());
}

}  // namespace
