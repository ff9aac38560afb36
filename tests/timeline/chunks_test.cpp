// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Chunk lookups by key, by position and first; payload reads; the id and key of a header.

#include "timeline/chunks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/chunk_tree.h"
#include "tests/support/test_host.h"

namespace {

class ChunksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = host::AddChunk(0, ID_BLOK, 0, {});
        bin = host::AddChunk(root, ID_TRKB, 0, {});
        // Keys out of position order, and a second chunk with key 1.
        tracks[0] = host::AddChunk(bin, ID_TRAK, 1, {});
        tracks[1] = host::AddChunk(bin, ID_TRAK, 3, {});
        tracks[2] = host::AddChunk(bin, ID_TRAK, 0, {});
        tracks[3] = host::AddChunk(bin, ID_TRAK, 1, {});
        tracks[4] = host::AddChunk(bin, ID_TRAK, -7, {});
        marker = host::AddChunk(tracks[1], ID_FSUP, 0, {});
    }
    void TearDown() override { EXPECT_TRUE(HostBlocksReturned()); }

    TestHost testHost;
    ChunkHandle root = 0;
    ChunkHandle bin = 0;
    ChunkHandle tracks[5] = {};
    ChunkHandle marker = 0;
};

TEST_F(ChunksTest, LooksUpByKeyByPositionAndFirst) {
    EXPECT_EQ(FindChunkByKey(ID_TRAK, 0, bin), tracks[2]);
    EXPECT_EQ(FindChunkByKey(ID_TRAK, 1, bin), tracks[0]);  // the first with that key
    EXPECT_EQ(FindChunkByKey(ID_TRAK, 3, bin), tracks[1]);
    EXPECT_EQ(FindChunkByKey(ID_TRAK, 2, bin), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(FindChunkAt(ID_TRAK, i, bin), tracks[i]) << "position " << i;
    }
    EXPECT_EQ(FindChunkAt(ID_TRAK, 5, bin), 0);
    EXPECT_EQ(FindFirstChunk(ID_TRAK, bin), tracks[0]);
    EXPECT_EQ(FindFirstChunk(ID_FSUP, tracks[1]), marker);
    EXPECT_EQ(FindFirstChunk(ID_FSUP, tracks[0]), 0);
    EXPECT_EQ(FindFirstChunk(ID_TRAK, root), 0);  // ids are told apart
}

TEST_F(ChunksTest, HeaderGivesIdAndSignedKey) {
    EXPECT_EQ(ChunkIdOf(root), ID_BLOK);
    EXPECT_EQ(ChunkIdOf(tracks[0]), ID_TRAK);
    EXPECT_EQ(ChunkKeyOf(tracks[1]), 3);
    EXPECT_EQ(ChunkKeyOf(tracks[4]), -7);
    EXPECT_EQ(ChunkIdOf(0), 0u);
    EXPECT_EQ(ChunkKeyOf(0), 0);
}

TEST_F(ChunksTest, PayloadReadsAreBoundedAndZeroFilled) {
    const ChunkHandle reel = host::AddChunk(root, ID_REEL, 0, {'A', 'B', 'C'});
    struct Case {
        const char* name;
        ChunkHandle chunk;
        int32_t size;
        int32_t copied;
        const char* expected;  // 6 bytes
    };
    const Case cases[] = {
        {"short payload", reel, 6, 3, "ABC\0\0\0"},
        {"fewer bytes asked", reel, 2, 2, "AB\0\0\0\0"},
        {"empty payload", marker, 6, 0, "\0\0\0\0\0\0"},
        {"no chunk", 0, 6, 0, "\0\0\0\0\0\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[6];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ReadPayload(c.chunk, buffer, c.size), c.copied);
        // Only the bytes asked for are touched: the rest keeps its old content.
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(buffer[i], i < c.size ? c.expected[i] : '#') << "byte " << i;
        }
    }
}

}  // namespace
