// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The event store: block sizing, halving on refusal, the block limit, chains, disposal.

#include "editlist/edit_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"
#include "tests/support/test_host.h"

namespace {

// Exercises the pool that hands out EditEvent records from host blocks, and the circular chains
// those records are linked into. A test sets recordsPerBlock before its first NewEvent, so it
// decides where one block ends and the next begins, and then steers the host's memory through
// injected refusals. The request and message counters of the host show whether a call reached the
// allocator or told the user anything. Teardown disposes the store and checks that the host got
// its blocks back, so a leak fails the test that caused it.
constexpr int32_t kRecordBytes = int32_t(sizeof(EditEvent));

class EditListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        editList = CreateEditList();
        ASSERT_NE(editList, nullptr);
    }
    // A test that has disposed the store itself leaves editList null, so this relies on
    // DisposeEditList accepting null.
    void TearDown() override {
        DisposeEditList(editList);
        EXPECT_TRUE(HostBlocksReturned());
    }

    // Counts over the whole life of the test, so a caller that provokes several refusals has to
    // compare with an earlier count.
    int OutOfMemoryBoxes() const {
        int boxes = 0;
        for (const host::ShownMessage& shown : host::ShownMessages()) {
            boxes += shown.kind == "message box" && shown.text == "Out of Memory";
        }
        return boxes;
    }

    // Keeps the order in which records were handed out. A refused record stays in the result as
    // null, so the size equals count even when the pool runs dry.
    std::vector<EditEvent*> Take(int count) {
        std::vector<EditEvent*> events;
        for (int i = 0; i < count; ++i) {
            events.push_back(NewEvent(editList));
        }
        return events;
    }

    // Derived from the byte size the host reports, not from recordsPerBlock, which may have been
    // halved since. The index must be below blockCount.
    int32_t BlockRecords(int i) const {
        return HostGetPointerSize(editList->blocks[i]) / kRecordBytes;
    }

    // Constructed with the fixture, so the host is in place before SetUp asks it for the store.
    TestHost testHost;
    EditList* editList = nullptr;
};

TEST_F(EditListTest, CreatedStoreIsZeroWithEmptyFreeAndPieceLists) {
    EXPECT_TRUE(ChainEmpty(&editList->freeList));
    EXPECT_TRUE(ChainEmpty(&editList->pieceList));
    EXPECT_EQ(editList->aList.next, nullptr);
    EXPECT_EQ(editList->blockCount, 0);
    EXPECT_EQ(HostGetPointerSize(editList), int32_t(sizeof(EditList)));
}

TEST_F(EditListTest, RefusedStoreIsNull) {
    // SetUp already holds its own store, so only the second creation is refused and teardown still
    // has a valid store to dispose.
    host::RefuseRequest(1);
    EXPECT_EQ(CreateEditList(), nullptr);
}

TEST_F(EditListTest, BlocksHoldRecordsPerBlockAndAreTakenOnlyWhenTheFreeListIsEmpty) {
    editList->recordsPerBlock = 4;
    // Four takes use up the one block exactly, which leaves the free list empty and makes the
    // fifth take ask for a second block.
    std::vector<EditEvent*> first = Take(4);
    EXPECT_EQ(editList->blockCount, 1);
    EXPECT_EQ(BlockRecords(0), 4);
    // The block's records go to the front one by one, so its last record comes out first.
    EXPECT_EQ(first[0], &editList->blocks[0][3]);
    EXPECT_EQ(first[3], &editList->blocks[0][0]);
    EXPECT_TRUE(ChainEmpty(&editList->freeList));

    EditEvent* fifth = NewEvent(editList);
    EXPECT_EQ(editList->blockCount, 2);
    EXPECT_EQ(fifth, &editList->blocks[1][3]);
}

TEST_F(EditListTest, ReleasedRecordComesBackZeroedBeforeAnyNewBlock) {
    // With one record per block the free list is empty after the first take, so the record taken
    // later can only be the released one or come from a new block.
    editList->recordsPerBlock = 1;
    EditEvent* event = NewEvent(editList);
    event->recordIn = 12;
    event->reelName[0] = 'X';
    MakeEmptyChain(&event->subEvents);
    // This record lives on the stack and never belongs to the store. It only makes the sub-event
    // chain non-empty, so the last check shows that the chain is made anew on reuse.
    EditEvent other{};
    InsertAfter(&other, ChainHead(&event->subEvents));  // a stale sub-event link
    ReleaseEvent(editList, event);

    const int64_t requests = host::Memory().requests;
    EditEvent* again = NewEvent(editList);
    EXPECT_EQ(again, event);
    EXPECT_EQ(host::Memory().requests, requests);
    EXPECT_EQ(editList->blockCount, 1);
    EXPECT_EQ(again->recordIn, 0);
    EXPECT_EQ(again->reelName[0], 0);
    EXPECT_EQ(again->prev, nullptr);
    EXPECT_TRUE(ChainEmpty(&again->subEvents));
}

TEST_F(EditListTest, RefusedFullBlockIsHalvedForGood) {
    // An odd count shows that halving drops the remainder: 9 is refused, 9 / 2 = 4 is granted
    // within the same call, and the next block asks for 4 straight away.
    editList->recordsPerBlock = 9;
    host::RefuseRequest(1);
    Take(4);
    EXPECT_EQ(editList->recordsPerBlock, 4);
    EXPECT_EQ(BlockRecords(0), 4);
    NewEvent(editList);
    EXPECT_EQ(editList->blockCount, 2);
    EXPECT_EQ(BlockRecords(1), 4);
    EXPECT_EQ(OutOfMemoryBoxes(), 0);
}

TEST_F(EditListTest, RefusedHalfBlockShowsOneBoxAndHalvesAgainNextTime) {
    editList->recordsPerBlock = 8;
    // Refuses both attempts of the call, for 8 records and then for 4. The size is halved once per
    // call, so it ends at 4 and not at 2.
    host::RefuseAbove(0);
    EXPECT_EQ(NewEvent(editList), nullptr);
    EXPECT_EQ(OutOfMemoryBoxes(), 1);
    EXPECT_EQ(editList->blockCount, 0);
    EXPECT_EQ(editList->recordsPerBlock, 4);

    // The next call asks for the halved size first; refused again, it halves once more.
    host::RefuseAbove(3 * kRecordBytes);
    // The limit lies between the two attempts: 4 records are too many, 2 fit. The box count stays
    // at the one from the earlier call.
    EditEvent* event = NewEvent(editList);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(editList->recordsPerBlock, 2);
    EXPECT_EQ(BlockRecords(0), 2);
    EXPECT_EQ(OutOfMemoryBoxes(), 1);
}

TEST_F(EditListTest, BlockCountsThatCannotBeAskedForCountAsRefused) {
    struct Case {
        const char* name;
        int32_t recordsPerBlock;
        int32_t halved;
    };
    // Halving still happens when no request is made, and division rounds toward zero: -6 becomes
    // -3 and 0 stays 0.
    const Case cases[] = {
        // Both the full and the halved byte counts would pass 32 bits: no request at all.
        {"overflowing", INT32_MAX, INT32_MAX / 2},
        // A block without records would leave nothing to hand out.
        {"empty", 0, 0},
        {"negative", -6, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editList->recordsPerBlock = c.recordsPerBlock;
        // The cases share one store and one host, so both counters are read again before each case
        // and only the change is checked.
        const int64_t requests = host::Memory().requests;
        const int boxes = OutOfMemoryBoxes();
        EXPECT_EQ(NewEvent(editList), nullptr);
        EXPECT_EQ(host::Memory().requests, requests);
        EXPECT_EQ(OutOfMemoryBoxes(), boxes + 1);
        EXPECT_EQ(editList->recordsPerBlock, c.halved);
        EXPECT_EQ(editList->blockCount, 0);
    }
}

TEST_F(EditListTest, TenBlocksExhaustThePoolWithoutMessageOrRequest) {
    editList->recordsPerBlock = 2;
    // Ten blocks of 2 records give exactly 20, so the next take meets the block limit with an
    // empty free list.
    std::vector<EditEvent*> events = Take(20);
    for (EditEvent* event : events) {
        ASSERT_NE(event, nullptr);
    }
    EXPECT_EQ(editList->blockCount, 10);
    const int64_t requests = host::Memory().requests;
    EXPECT_EQ(NewEvent(editList), nullptr);
    EXPECT_EQ(host::Memory().requests, requests);
    EXPECT_EQ(OutOfMemoryBoxes(), 0);

    // The limit stops new blocks only. A released record can still be handed out with all ten
    // blocks in use.
    ReleaseEvent(editList, events[7]);
    EXPECT_EQ(NewEvent(editList), events[7]);
}

TEST_F(EditListTest, ChainsLinkUnlinkAndTakeInOrder) {
    editList->recordsPerBlock = 3;
    EventChain chain;
    MakeEmptyChain(&chain);
    EditEvent* head = ChainHead(&chain);
    // An empty chain yields null, not its own head, which is what lets callers loop until null.
    EXPECT_EQ(TakeFirst(head), nullptr);

    std::vector<EditEvent*> e = Take(3);
    InsertAfter(e[0], head);  // e0
    InsertAfter(e[2], e[0]);  // e0 e2
    InsertAfter(e[1], e[0]);  // e0 e1 e2
    EXPECT_EQ(ChainFirst(&chain), e[0]);
    EXPECT_EQ(ChainLast(&chain), e[2]);
    EXPECT_EQ(e[0]->next, e[1]);
    EXPECT_EQ(e[2]->prev, e[1]);
    // The chain is a ring: the last record points back to the head, so a walk ends on reaching the
    // head and not on null.
    EXPECT_EQ(e[2]->next, head);

    // Asking to unlink the head is turned down with null and must leave the ring as it was.
    EXPECT_EQ(UnlinkEvent(head, head), nullptr);
    EXPECT_EQ(ChainFirst(&chain), e[0]);
    EXPECT_EQ(ChainLast(&chain), e[2]);

    EXPECT_EQ(UnlinkEvent(head, e[1]), e[1]);
    EXPECT_EQ(e[0]->next, e[2]);
    EXPECT_EQ(e[2]->prev, e[0]);
    EXPECT_EQ(e[1]->prev, e[0]);  // its own links are left as they were
    EXPECT_EQ(e[1]->next, e[2]);

    EXPECT_EQ(TakeFirst(head), e[0]);
    EXPECT_EQ(TakeFirst(head), e[2]);
    EXPECT_EQ(TakeFirst(head), nullptr);
    EXPECT_TRUE(ChainEmpty(&chain));
}

TEST_F(EditListTest, CopyTakesEveryFieldButGivesAnOwnEmptySubEventChain) {
    editList->recordsPerBlock = 3;
    std::vector<EditEvent*> e = Take(3);
    e[0]->recordIn = 5;
    e[0]->sourceOffset = -7;
    e[0]->channels = CH_V | CH_A1;
    // Gives the source a sub-event, since a plain copy of the fields would leave the copy's chain
    // pointing into the source's ring.
    InsertAfter(e[2], ChainHead(&e[0]->subEvents));
    CopyEvent(e[1], e[0]);
    EXPECT_EQ(e[1]->recordIn, 5);
    EXPECT_EQ(e[1]->sourceOffset, -7);
    EXPECT_EQ(e[1]->channels, CH_V | CH_A1);
    EXPECT_TRUE(ChainEmpty(&e[1]->subEvents));
    EXPECT_EQ(ChainFirst(&e[0]->subEvents), e[2]);
}

TEST_F(EditListTest, DisposeGivesBackBlocksFileEntriesAndTheStore) {
    editList->recordsPerBlock = 1;
    Take(3);
    // The list head is treated as an entry so that the ring can close on it; only its prev and
    // next may be used through this pointer.
    auto* fileHead = reinterpret_cast<FileReelEntry*>(&editList->fileList);
    editList->fileList.prev = fileHead;
    editList->fileList.next = fileHead;
    for (int i = 0; i < 2; ++i) {
        auto* entry = static_cast<FileReelEntry*>(HostNewPointer(sizeof(FileReelEntry)));
        // The new entry takes its links first, while fileList.prev still names the old last entry.
        // Updating the head earlier would lose that entry.
        entry->prev = editList->fileList.prev;
        entry->next = fileHead;
        editList->fileList.prev->next = entry;
        editList->fileList.prev = entry;
    }
    EXPECT_EQ(editList->blockCount, 3);
    // One store, three blocks of one record each and two file entries make six live host blocks.
    EXPECT_EQ(host::Memory().liveBlocks, 1 + 3 + 2);
    DisposeEditList(editList);
    editList = nullptr;
    EXPECT_EQ(host::Memory().liveBlocks, 0);
}

}  // namespace
