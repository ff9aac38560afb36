// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The end cursor finds what a search from the first event finds, for any order of queries.

#include "tracks/end_cursor.h"

#include <gtest/gtest.h>

#include "tests/tracks/list_fixture.h"

namespace {

/// The first event ending after t, searched from the first event.
EditEvent* PlainFirstEndingAfter(EventChain* list, int32_t t) {
    EditEvent* event = ChainFirst(list);
    while (event != ChainHead(list) && event->recordOut <= t) {
        event = event->next;
    }
    return event;
}

class EndCursorTest : public ListFixture {};

TEST_F(EndCursorTest, AgreesWithASearchFromTheFirstEvent) {
    // Record outs that do not only grow, so that resuming at the cursor must respect its bound.
    Fill(&editList->aList, "0-10:1 10-5:2 5-20:3 20-15:4 15-30:5");
    struct Query {
        int32_t t;
        int32_t expectedOut;  // record out of the event found; -1 for the head
    };
    const Query queries[] = {
        {0, 10},  {12, 20}, {16, 20}, {20, 30}, {25, 30}, {3, 10},
        {10, 20}, {29, 30}, {30, -1}, {45, -1}, {-5, 10},
    };
    EndCursor cursor;
    for (const Query& q : queries) {
        SCOPED_TRACE(testing::Message() << "t = " << q.t);
        EditEvent* found = FirstEndingAfter(&cursor, &editList->aList, q.t);
        EXPECT_EQ(found, PlainFirstEndingAfter(&editList->aList, q.t));
        EXPECT_EQ(found == ChainHead(&editList->aList) ? -1 : found->recordOut, q.expectedOut);
    }
}

TEST_F(EndCursorTest, AnEmptyListGivesItsHead) {
    EndCursor cursor;
    EXPECT_EQ(FirstEndingAfter(&cursor, &editList->aList, 0), ChainHead(&editList->aList));
    EXPECT_EQ(FirstEndingAfter(&cursor, &editList->aList, 100), ChainHead(&editList->aList));
}

}  // namespace
