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

void ExpectSameBothWays(const std::string& text) {
    const std::string plain = Outcome(text, true);
    const std::string asRead = Outcome(text, false);
    EXPECT_EQ(asRead, plain);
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
        ExpectSameBothWays(timeline.dump());
        Reorder(seed, &timeline);
        ExpectSameBothWays(timeline.dump(seed % 2 == 0 ? -1 : 1));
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
        ExpectSameBothWays(text);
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

}  // namespace
