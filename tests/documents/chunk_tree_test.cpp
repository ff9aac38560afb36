// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The chunk tree as the module sees it: tokens, the three lookups, counts, headers, payloads.

#include <gtest/gtest.h>

#include <cstring>

#include "host/chunk_tree.h"
#include "host/host.h"

namespace {

// Exercises a tree of chunks that is built through `host::AddChunk` and read back through the
// `Host...` functions by integer token. The tree is state shared by the whole process, so the
// fixture resets it around each test, and tokens can then be predicted from the order of the
// calls. A parent must be added before its children, because its token is passed to them. Token 0
// stands for "no chunk": it is the parent given for a root and the result of a failed add or
// lookup. The later tests repeat the basic checks on large, changed and partly removed trees.
const uint32_t kTrak = ChunkId("TRAK");
const uint32_t kClip = ChunkId("CLIP");

class ChunkTreeTest : public ::testing::Test {
  protected:
    // Resetting before as well as after keeps a test independent of whatever ran earlier in the
    // same process; the first token is then 1.
    void SetUp() override { host::Reset(); }
    void TearDown() override { host::Reset(); }
};

/// A root with tracks keyed 5, 0, 5, 3 (in that order), a clip keyed 5, and a track under
/// the first track.
struct SmallTree {
    // Member initializers run in the order of declaration, so the tokens after a reset are 1 for
    // the root up to 7 for `nested`. Moving a member changes the order of children that the tests
    // expect, and `root` and `track5` must stay ahead of the members that use them. The chunks
    // remain in the tree after this object is gone.
    ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, {});
    ChunkHandle track5 = host::AddChunk(root, kTrak, 5, {});
    ChunkHandle track0 = host::AddChunk(root, kTrak, 0, {});
    ChunkHandle track5Again = host::AddChunk(root, kTrak, 5, {});
    ChunkHandle track3 = host::AddChunk(root, kTrak, 3, {});
    ChunkHandle clip5 = host::AddChunk(root, kClip, 5, {});
    ChunkHandle nested = host::AddChunk(track5, kTrak, 3, {});
};

TEST_F(ChunkTreeTest, TokensCountFromOneAndStartAgainAfterClearing) {
    EXPECT_EQ(host::AddChunk(0, ChunkId("BLOK"), 0, {}), 1);
    EXPECT_EQ(host::AddChunk(1, kTrak, 0, {}), 2);
    EXPECT_EQ(host::AddChunk(2, kTrak, 0, {}), 3);
    EXPECT_EQ(host::ChunkCount(), 3);

    // Clearing makes old tokens unknown as well as emptying the count: token 1 has no header until
    // the next add hands it out again.
    host::ClearChunks();
    EXPECT_EQ(host::ChunkCount(), 0);
    EXPECT_EQ(HostChunkHeader(1), nullptr);
    EXPECT_EQ(HostCountChunks(kTrak, 1), 0);
    EXPECT_EQ(host::AddChunk(0, ChunkId("BLOK"), 0, {}), 1);
}

TEST_F(ChunkTreeTest, AChunkUnderAnUnknownParentIsNotMade) {
    const SmallTree tree;
    const int64_t before = host::ChunkCount();
    // A refused add returns 0 and uses up no token, so the count stays the same. Parent 0 is
    // different: it is how a root is made.
    EXPECT_EQ(host::AddChunk(99, kTrak, 0, {}), 0);
    EXPECT_EQ(host::AddChunk(-1, kTrak, 0, {}), 0);
    EXPECT_EQ(host::ChunkCount(), before);
}

TEST_F(ChunkTreeTest, FindsChildrenByPositionByKeyAndFirst) {
    const SmallTree t;
    struct Case {
        const char* what;
        uint32_t id;
        int32_t key;
        int32_t index;
        ChunkHandle parent;
        ChunkHandle expected;
    };
    // In `key` and `index`, -1 means "not given". An index counts only the children that match the
    // id, and the key too when there is one: `clip5` is the fifth child but clip number 0, and key
    // 5 with index 1 passes over `track5` to reach `track5Again`. With neither given, the first
    // child of that id is returned.
    const Case cases[] = {
        {"position 0", kTrak, -1, 0, t.root, t.track5},
        {"position 1", kTrak, -1, 1, t.root, t.track0},
        {"position 3", kTrak, -1, 3, t.root, t.track3},
        {"position past the end", kTrak, -1, 4, t.root, 0},
        {"position of another id", kClip, -1, 0, t.root, t.clip5},
        {"key 3", kTrak, 3, -1, t.root, t.track3},
        {"key 0", kTrak, 0, -1, t.root, t.track0},
        {"a repeated key gives the first", kTrak, 5, -1, t.root, t.track5},
        {"a key no child has", kTrak, 2, -1, t.root, 0},
        {"a key under another id", kClip, 5, -1, t.root, t.clip5},
        {"first", kTrak, -1, -1, t.root, t.track5},
        {"first of an id no child has", ChunkId("FILB"), -1, -1, t.root, 0},
        {"the second with key 5", kTrak, 5, 1, t.root, t.track5Again},
        {"the third with key 5", kTrak, 5, 2, t.root, 0},
        {"a grandchild is not a child", kTrak, 3, -1, t.track0, 0},
        {"children of a child", kTrak, 3, -1, t.track5, t.nested},
        {"index below -1", kTrak, -1, -2, t.root, 0},
        {"parent 0", kTrak, -1, 0, 0, 0},
        {"a negative parent", kTrak, -1, 0, -1, 0},
        {"a parent past the last token", kTrak, -1, 0, 1000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostFindChunk(c.id, c.key, c.index, c.parent), c.expected) << c.what;
    }
}

TEST_F(ChunkTreeTest, CountsChildrenWithAnId) {
    const SmallTree t;
    // Four and not five, because the track under `track5` is a grandchild of the root and only
    // direct children count.
    EXPECT_EQ(HostCountChunks(kTrak, t.root), 4);
    EXPECT_EQ(HostCountChunks(kClip, t.root), 1);
    EXPECT_EQ(HostCountChunks(ChunkId("FILB"), t.root), 0);
    EXPECT_EQ(HostCountChunks(kTrak, t.track5), 1);
    EXPECT_EQ(HostCountChunks(kTrak, t.track0), 0);
    EXPECT_EQ(HostCountChunks(kTrak, 0), 0);
    EXPECT_EQ(HostCountChunks(kTrak, 1000), 0);
    // Children of different ids come back in one list, in the order they were added.
    EXPECT_EQ(host::ChildrenOf(t.root),
              (std::vector<ChunkHandle>{t.track5, t.track0, t.track5Again, t.track3, t.clip5}));
}

TEST_F(ChunkTreeTest, HeaderHoldsIdInReadingOrderAndKeyLittleEndian) {
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, {});
    const ChunkHandle track = host::AddChunk(root, kTrak, -2, {});
    const ChunkHandle file = host::AddChunk(root, ChunkId("FILE"), 0x12345678, {});

    const uint8_t* header = HostChunkHeader(track);
    ASSERT_NE(header, nullptr);
    // The id occupies header bytes 8 to 11 and the key bytes 12 to 15. The key -2 is 0xFFFFFFFE,
    // so its lowest byte, 0xFE, comes first.
    EXPECT_EQ(std::memcmp(header + 8, "TRAK", 4), 0);
    EXPECT_EQ(std::memcmp(header + 12, "\xFE\xFF\xFF\xFF", 4), 0);
    EXPECT_EQ(std::memcmp(HostChunkHeader(file) + 12, "\x78\x56\x34\x12", 4), 0);
    EXPECT_EQ(std::memcmp(HostChunkHeader(root) + 8, "BLOK", 4), 0);
    EXPECT_EQ(HostChunkHeader(0), nullptr);
    EXPECT_EQ(HostChunkHeader(-5), nullptr);
    // Three chunks exist here, so 4 is the first token not yet given out.
    EXPECT_EQ(HostChunkHeader(4), nullptr);

    // Headers stay where they are while the tree grows.
    for (int i = 0; i < 100000; ++i) {
        host::AddChunk(root, ChunkId("TREC"), i, {});
    }
    // The pointer itself is compared first: if growth had moved the headers, reading through the
    // old pointer would not be valid.
    EXPECT_EQ(HostChunkHeader(track), header);
    EXPECT_EQ(std::memcmp(header + 8, "TRAK", 4), 0);
    EXPECT_EQ(std::memcmp(header + 12, "\xFE\xFF\xFF\xFF", 4), 0);
}

TEST_F(ChunkTreeTest, ReadCopiesAtMostTheSizeAskedAndThePayloadAndReportsTheCount) {
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, {});
    const ChunkHandle reel = host::AddChunk(root, ChunkId("REEL"), 0, {'A', 'B', 'C'});
    const ChunkHandle empty = host::AddChunk(root, ChunkId("FSUP"), 0, {});
    struct Case {
        const char* what;
        ChunkHandle chunk;
        int32_t asked;
        int32_t copied;
        const char* buffer;  // 6 bytes after the read; the caller zero-filled it
    };
    const Case cases[] = {
        {"more than the payload", reel, 6, 3, "ABC\0\0\0"},
        {"less than the payload", reel, 2, 2, "AB\0\0\0\0"},
        {"exactly the payload", reel, 3, 3, "ABC\0\0\0"},
        {"nothing", reel, 0, 0, "\0\0\0\0\0\0"},
        {"a negative size", reel, -1, 0, "\0\0\0\0\0\0"},
        {"an empty payload", empty, 6, 0, "\0\0\0\0\0\0"},
        {"no chunk", 0, 6, 0, "\0\0\0\0\0\0"},
        {"an unknown token", 77, 6, 0, "\0\0\0\0\0\0"},
    };
    // `size` goes in as the room offered and comes back as the number of bytes copied, with 0 for
    // a negative size or an unknown token. Comparing all six bytes of the buffer also shows that
    // nothing is written beyond that number.
    for (const Case& c : cases) {
        char buffer[6] = {};
        int32_t size = c.asked;
        HostReadChunk(c.chunk, buffer, &size);
        EXPECT_EQ(size, c.copied) << c.what;
        EXPECT_EQ(std::memcmp(buffer, c.buffer, sizeof buffer), 0) << c.what;
    }
    HostReadChunk(reel, nullptr, nullptr);  // no size to read or report: nothing happens
    EXPECT_EQ(host::ChunkPayload(reel), (std::vector<uint8_t>{'A', 'B', 'C'}));
    EXPECT_TRUE(host::ChunkPayload(0).empty());
}

TEST_F(ChunkTreeTest, LookupsStayRightInALargeTree) {
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, {});
    const ChunkHandle bin = host::AddChunk(root, ChunkId("CLPB"), 0, {});
    constexpr int32_t kClips = 120000;
    std::vector<ChunkHandle> clips;
    for (int32_t i = 0; i < kClips; ++i) {
        // Keys run backwards, so a key is not its position.
        clips.push_back(host::AddChunk(bin, kClip, kClips - i, {uint8_t(i), uint8_t(i >> 8)}));
    }
    ASSERT_EQ(HostCountChunks(kClip, bin), kClips);
    for (int32_t i = 0; i < kClips; ++i) {
        // Asserts rather than expects, so that one broken lookup ends the test instead of printing
        // a failure for each clip. Scanning the children from the start would take about 7.2
        // billion steps for each of the two kinds of lookup.
        ASSERT_EQ(HostFindChunk(kClip, -1, i, bin), clips[size_t(i)]) << i;
        ASSERT_EQ(HostFindChunk(kClip, kClips - i, -1, bin), clips[size_t(i)]) << i;
    }
    EXPECT_EQ(HostFindChunk(kClip, 0, -1, bin), 0);
    EXPECT_EQ(HostFindChunk(kClip, -1, kClips, bin), 0);
}

TEST_F(ChunkTreeTest, PayloadsOfEveryLengthReadBackWhole) {
    // Short payloads are kept in the chunk, longer ones beside it; both read the same way,
    // and a payload replaced by one of the other kind reads as the new one.
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, {});
    // The lengths sit on both sides of 16, where the way of storing changes, with the empty
    // payload and a clearly longer one added.
    for (size_t length : {0, 1, 15, 16, 17, 40}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i) {
            bytes[i] = uint8_t(0xA0 + i);
        }
        const ChunkHandle asVector = host::AddChunk(root, kClip, 0, bytes);
        // The pointer and length form has to accept length 0, for which an empty vector's `data()`
        // may be null.
        const ChunkHandle asBytes = host::AddChunk(root, kClip, 0, bytes.data(), bytes.size());
        for (ChunkHandle chunk : {asVector, asBytes}) {
            EXPECT_EQ(host::ChunkPayload(chunk), bytes);
            uint8_t buffer[64] = {};
            int32_t size = sizeof buffer;
            HostReadChunk(chunk, buffer, &size);
            ASSERT_EQ(size_t(size), length);
            EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), bytes);
            // The first header byte carries the payload length; all lengths used here fit in one
            // byte.
            EXPECT_EQ(HostChunkHeader(chunk)[0], length);
        }
        // Picks a length from the other side of 16: a 17-byte payload is replaced by 3 bytes, a
        // 16-byte one by 30.
        const std::vector<uint8_t> other(length > 16 ? 3 : 30, 0x5A);
        host::SetChunkPayload(asBytes, other);
        EXPECT_EQ(host::ChunkPayload(asBytes), other);
        EXPECT_EQ(HostChunkHeader(asBytes)[0], other.size());
    }
}

TEST_F(ChunkTreeTest, RemovedChunksLeaveTheTreeAsBeforeThem) {
    // A parent with many children (so they are kept in groups by id, with a key index once a
    // lookup by key has needed it), children added to it and to a chunk of their own, then
    // removed: lookups, counts and new tokens are as if they had never been added.
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, {});
    const ChunkHandle bin = host::AddChunk(root, ChunkId("TRKB"), 0, {});
    for (int32_t key = 0; key < 20; ++key) {
        host::AddChunk(bin, kTrak, key, {});
    }
    ASSERT_NE(HostFindChunk(kTrak, 7, -1, bin), 0);  // the keys are indexed now
    // Tokens 1 to 22 are taken by now, so `first` is 23, `clip` 24 and `under` 25. All chunks
    // added from here on are the ones to be removed.
    const ChunkHandle first = host::AddChunk(bin, kTrak, 99, {});
    const ChunkHandle clip = host::AddChunk(bin, kClip, 7, {});
    const ChunkHandle under = host::AddChunk(first, kClip, 1, {});
    for (int32_t i = 0; i < 20; ++i) {
        host::AddChunk(under, kTrak, i, {});
    }
    // Gives an older parent, the root, a late child too, so removal has to tidy up more than one
    // surviving list of children.
    host::AddChunk(root, kTrak, 7, {});
    host::HideChunk(clip);
    ASSERT_EQ(HostCountChunks(kTrak, bin), 21);
    ASSERT_EQ(HostFindChunk(kTrak, 99, -1, bin), first);

    // Removes the given token and all later ones, here 23 to 46, whatever their parent. The 22
    // chunks added earlier keep their tokens.
    host::RemoveChunksFrom(first);
    EXPECT_EQ(host::ChunkCount(), first - 1);
    EXPECT_EQ(HostCountChunks(kTrak, bin), 20);
    EXPECT_EQ(HostCountChunks(kClip, bin), 0);
    EXPECT_EQ(HostCountChunks(kTrak, root), 0);
    EXPECT_EQ(HostFindChunk(kTrak, 99, -1, bin), 0);
    // Key 19 belongs to the last of the twenty original tracks, token 22, so older entries are
    // still found by key.
    EXPECT_EQ(HostFindChunk(kTrak, 19, -1, bin), first - 1);
    EXPECT_EQ(host::ChildrenOf(root), (std::vector<ChunkHandle>{bin}));
    EXPECT_EQ(host::ChildrenOf(bin).size(), 20u);
    EXPECT_EQ(HostChunkHeader(first), nullptr);

    // The tree goes on growing as before: the same tokens, found by key and by position,
    // the hidden chunk's token no longer hidden.
    EXPECT_EQ(host::AddChunk(bin, kClip, 7, {}), first);
    EXPECT_EQ(host::AddChunk(bin, kTrak, 99, {}), clip);
    EXPECT_EQ(HostFindChunk(kClip, 7, -1, bin), first);
    EXPECT_EQ(HostFindChunk(kTrak, 99, -1, bin), clip);
    EXPECT_EQ(HostFindChunk(kTrak, -1, 20, bin), clip);
    EXPECT_EQ(HostCountChunks(kTrak, bin), 21);
    host::RemoveChunksFrom(0);  // no chunk has token 0: nothing happens
    EXPECT_EQ(host::ChunkCount(), clip);
}

}  // namespace
