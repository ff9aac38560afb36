// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The raw form of timeline documents: any tree, node by node.

#include <gtest/gtest.h>

#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/documents.h"

namespace {

using Lines = std::vector<std::string>;

// Resets the host around each test, so the chunk counts checked below start from zero.
class RawFormTest : public ::testing::Test {
  protected:
    void SetUp() override { host::Reset(); }
    void TearDown() override { host::Reset(); }
};

/// A raw document whose root has `depth` levels of chunks, each the only child of the last.
std::string NestedRaw(int depth) {
    // Opens all levels first and closes them afterwards. The key is the level, so depth 2 gives
    // NEST 0 holding NEST 1.
    std::string root;
    for (int level = 0; level < depth; ++level) {
        root += R"({ "id": "NEST", "key": )" + std::to_string(level) + R"(, "children": [ )";
    }
    for (int level = 0; level < depth; ++level) {
        root += " ] }";
    }
    return R"({ "frameRate": 30, "root": )" + root + " }";
}

TEST_F(RawFormTest, GivesTheTreeAsItStands) {
    const host::Document document = host::LoadDocument(DataPath("documents/unnamed-raw.json"));
    EXPECT_EQ(document.name, "unnamed-raw");
    EXPECT_EQ(document.frameRate, 25);
    EXPECT_EQ(TreeLines(document.root), (Lines{"BLOK 0 | 00 00 00 00 00 00 00 00", "  TRKB 0"}));
}

TEST_F(RawFormTest, AnyIdKeyAndPayloadWithTheirDefaults) {
    // Payload digits may be upper or lower case, with spaces between, before and after the bytes.
    // An empty payload reads the same as none, and two siblings with the same id and key are both
    // kept, in their order.
    const host::Document document = LoadTestDocument(R"({ "name": "Odd", "frameRate": 24,
        "modules": { "W.FX": "Wipe" },
        "root": { "id": "ROOT", "key": -7, "children": [
            { "id": "TRAK", "key": 3, "payload": "0a0B ff", "children": [
                { "id": "TREC", "key": 0, "payload": "" } ] },
            { "id": "TRAK", "key": 3 },
            { "id": "TRK\u00e9", "key": 2147483647, "payload": " 01 02 03 " } ] } })");
    EXPECT_EQ(document.name, "Odd");
    EXPECT_EQ(document.frameRate, 24);
    EXPECT_EQ(document.modules, (std::map<std::string, std::string>{{"W.FX", "Wipe"}}));
    EXPECT_EQ(TreeLines(document.root), (Lines{"ROOT -7", "  TRAK 3 | 0A 0B FF", "    TREC 0",
                                               "  TRAK 3", "  TRK\xE9 2147483647 | 01 02 03"}));
    // No bins are made for a raw tree.
    EXPECT_EQ(HostFindChunk(ChunkId("TRKB"), 0, -1, document.root), 0);
}

TEST_F(RawFormTest, TreesAsDeepAsTheLimitLoadAndDeeperOnesAreRefused) {
    const host::Document document = LoadTestDocument(NestedRaw(256));
    EXPECT_EQ(host::ChunkCount(), 256);
    ChunkHandle deepest = document.root;
    // The root is level 0 and already in hand, so the walk looks up keys 1 to 255.
    for (int level = 1; level < 256; ++level) {
        deepest = HostFindChunk(ChunkId("NEST"), level, -1, deepest);
    }
    ASSERT_NE(deepest, 0);
    EXPECT_TRUE(host::ChildrenOf(deepest).empty());

    // Drops the 256 chunks of the first tree; otherwise the count at the end could not show that
    // the refused load left none behind.
    host::Reset();
    try {
        LoadTestDocument(NestedRaw(257));
        FAIL() << "a tree of 257 levels loaded";
    } catch (const host::DocumentError& error) {
        // The place names the first level too many: root followed by 256 times .children[0] is
        // level 257.
        std::string place = "root";
        for (int level = 1; level < 257; ++level) {
            place += ".children[0]";
        }
        EXPECT_EQ(error.place(), place);
        EXPECT_EQ(error.what(), "test.json: " + place + ": chunks nest deeper than 256 levels");
    }
    EXPECT_EQ(host::ChunkCount(), 0);
}

}  // namespace
