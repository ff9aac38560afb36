// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Track lists: PlaceEvent's five cases and their boundaries, envelopes of cut events, fillers,
// and the cursors that start PlaceEvent's search near where the last one ended.

#include "tracks/track_list.h"

#include <gtest/gtest.h>

#include "tests/tracks/list_fixture.h"

namespace {

// Lists are written as text, each event as in-out:clip, then edited and read back as text for
// comparison with the expected list. Two tables drive PlaceEvent and JoinFillers with one edit per
// case, while single tests look at what the text leaves out: envelopes, transition records, host
// blocks and the free list. A third table lays the same event on A with PlaceEvent and on B with
// PlaceEventAt, which makes the plain call the reference for the cursor. Tests that refuse memory
// take their event before they drain the free list, because the store has no record to give
// afterwards.
struct PlaceCase {
    const char* name;
    const char* list;
    int32_t in, out;
    const char* expected;
};

class PlaceEventCases : public ListFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceEventCases, LaysTheEventOverWhatItCovers) {
    const PlaceCase& c = GetParam();
    Fill(&editList->bList, c.list);
    // Clip 9 does not occur in the lists of the table, so the laid event can be told from the
    // pieces around it.
    EXPECT_EQ(PlaceEvent(Event(c.in, c.out, 9), &editList->bList, editList), 0);
    EXPECT_EQ(Describe(&editList->bList), c.expected);
}

// Spans are half open, so an event that ends at 100 does not overlap one that starts there. In
// RemovesAMixOfCoveredEvents the span 5-55 trims 0-10 to 0-5 and 50-60 to 55-60, and the four
// events between them go, whether clip, filler or black. The zero-length cases cover no frame but
// still fix the place in the list: at 100 inside 0-300 the filler is cut in two around the new
// event.
INSTANTIATE_TEST_SUITE_P(
    TrackList, PlaceEventCases,
    ::testing::Values(
        PlaceCase{"IntoEmptyList", "", 0, 100, "0-100:9"},
        PlaceCase{"InsideOneEventSplitsIt", "0-300:0", 100, 200, "0-100:0 100-200:9 200-300:0"},
        PlaceCase{"ExactSpanReplaces", "0-100:0 100-200:5 200-300:0", 100, 200,
                  "0-100:0 100-200:9 200-300:0"},
        PlaceCase{"StartingWhereAnEventEndsLeavesIt", "0-100:5 100-300:0", 100, 150,
                  "0-100:5 100-150:9 150-300:0"},
        PlaceCase{"EndingWhereAnEventBeginsLeavesIt", "0-100:0 100-300:5", 50, 100,
                  "0-50:0 50-100:9 100-300:5"},
        PlaceCase{"CoversTheStartOfOne", "0-100:0 100-300:5", 0, 150, "0-150:9 150-300:5"},
        PlaceCase{"CoversTheEndOfOne", "0-200:5 200-300:0", 150, 300, "0-150:5 150-300:9"},
        PlaceCase{"OverlapsTwo", "0-100:5 100-200:6", 50, 150, "0-50:5 50-150:9 150-200:6"},
        PlaceCase{"RemovesAMixOfCoveredEvents", "0-10:1 10-20:0 20-30:2 30-40:0 40-50:-1 50-60:3",
                  5, 55, "0-5:1 5-55:9 55-60:3"},
        PlaceCase{"ZeroLengthInsideSplitsAtThatFrame", "0-300:0", 100, 100,
                  "0-100:0 100-100:9 100-300:0"},
        PlaceCase{"ZeroLengthOnABoundaryIsInsertedThere", "0-100:5 100-300:0", 100, 100,
                  "0-100:5 100-100:9 100-300:0"},
        PlaceCase{"AtTheVeryEnd", "0-100:0", 100, 120, "0-100:0 100-120:9"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

using TrackListTest = ListFixture;

TEST_F(TrackListTest, TailOfASplitIsACopyWithItsOwnEnvelopeAndNoTransition) {
    EditEvent* long_ = Event(0, 300, 5);
    long_->channels = CH_V | CH_A1;
    long_->gainEnvelope = Envelope({{0, 0}, {300, 20}});
    // The record is a host block of its own, so the pointer can show which piece holds it after
    // the split.
    auto* record = static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
    long_->transition = record;
    InsertAfter(Event(0, 0, 8),
                ChainHead(&long_->subEvents));  // the tail must not share the sub-events
    InsertAfter(long_, ChainHead(&editList->bList));

    ASSERT_EQ(PlaceEvent(Event(100, 200, 9), &editList->bList, editList), 0);
    ASSERT_EQ(Describe(&editList->bList), "0-100:5 100-200:9 200-300:5");
    EditEvent* head = At(&editList->bList, 0);
    EditEvent* tail = At(&editList->bList, 200);
    // The record already on the list is shortened and stays as the head; the tail is the new one.
    // Pointers held to the event before the split therefore go on naming the part before the cut.
    EXPECT_EQ(head, long_);
    EXPECT_EQ(head->transition, record);
    EXPECT_EQ(tail->transition, nullptr);
    // An unchanged offset is right for the tail because the source start is record in minus source
    // offset. With an offset of -50 the head would start at source frame 50 and the tail, at
    // record in 200, at 250.
    EXPECT_EQ(tail->sourceOffset, long_->sourceOffset);
    EXPECT_EQ(tail->channels, CH_V | CH_A1);
    EXPECT_TRUE(ChainEmpty(&tail->subEvents));
    EXPECT_FALSE(ChainEmpty(&head->subEvents));
    // Each piece keeps its part of the envelope, rebased to its own record in.
    using Points = std::vector<std::pair<int32_t, int16_t>>;
    // The level climbs 20 over 300 frames, so the cut at 100 falls on 6.67, kept as 7, and the one
    // at 200 on 13.33, kept as 13. The tail's points then move back by 200, which turns its end at
    // 300 into 100.
    EXPECT_EQ(PointsOf(head->gainEnvelope), (Points{{0, 0}, {100, 7}}));
    EXPECT_EQ(PointsOf(tail->gainEnvelope), (Points{{0, 13}, {100, 20}}));
    // An event gives its envelope back to the host when it is covered, so two pieces sharing one
    // block would dispose of it twice.
    EXPECT_NE(head->gainEnvelope, tail->gainEnvelope);
}

TEST_F(TrackListTest, TrimmedNeighboursKeepTheirPartOfTheEnvelope) {
    Fill(&editList->bList, "0-100:5 100-200:6");
    EditEvent* first = At(&editList->bList, 0);
    EditEvent* second = At(&editList->bList, 100);
    first->gainEnvelope = Envelope({{0, 10}, {100, 20}});
    second->gainEnvelope = Envelope({{0, 0}, {100, 10}});

    // Counted with both envelopes in place. Cutting may need new blocks on the way, but two
    // envelopes must be all that remains of them.
    const int64_t blocks = host::Memory().liveBlocks;
    ASSERT_EQ(PlaceEvent(Event(50, 150, 9), &editList->bList, editList), 0);
    using Points = std::vector<std::pair<int32_t, int16_t>>;
    // The first event keeps its front half, ending at the level reached at frame 50, which is 15.
    // The second keeps its back half: level 5 at its old frame 50 becomes its point at 0, and its
    // end moves from 100 to 50.
    EXPECT_EQ(PointsOf(first->gainEnvelope), (Points{{0, 10}, {50, 15}}));
    EXPECT_EQ(PointsOf(second->gainEnvelope), (Points{{0, 5}, {50, 10}}));
    EXPECT_EQ(host::Memory().liveBlocks, blocks);  // the cut-away parts went back
}

TEST_F(TrackListTest, CoveredEventsGiveBackTheirEnvelopes) {
    Fill(&editList->bList, "0-100:5 100-200:6 200-300:0");
    At(&editList->bList, 100)->gainEnvelope = Envelope({{0, 10}, {100, 10}});
    const int64_t before = host::Memory().liveBlocks;
    // Fetched before the edit, since afterwards the event starting at 100 is the new one.
    EditEvent* covered = At(&editList->bList, 100);

    ASSERT_EQ(PlaceEvent(Event(100, 200, 9), &editList->bList, editList), 0);
    // Only the envelope leaves the host's count. The event record goes to the free list and stays
    // allocated.
    EXPECT_EQ(host::Memory().liveBlocks, before - 1);
    EXPECT_EQ(ChainFirst(&editList->freeList), covered);  // back on the free list
}

TEST_F(TrackListTest, CoveredEventsGiveBackTheirTransitionRecords) {
    Fill(&editList->bList, "0-100:5 100-200:6 200-300:0");
    At(&editList->bList, 100)->transition =
        static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
    const int64_t before = host::Memory().liveBlocks;

    // The span reaches ten frames into both neighbours, so trimming on each side and removing the
    // event between them happen in one call.
    ASSERT_EQ(PlaceEvent(Event(90, 210, 9), &editList->bList, editList), 0);
    EXPECT_EQ(Describe(&editList->bList), "0-90:5 90-210:9 210-300:0");
    EXPECT_EQ(host::Memory().liveBlocks, before - 1);
}

TEST_F(TrackListTest, SplitWithoutARecordLeftChangesNothing) {
    Fill(&editList->bList, "0-300:5");
    EditEvent* event = Event(100, 200, 9);
    // With the free list empty, the split of 0-300 cannot get a record for its tail 200-300. The
    // event to be laid is already in hand, so the tail is the only thing lacking.
    DrainFreeList();
    host::RefuseAbove(0);  // neither a new block nor its half
    EXPECT_EQ(PlaceEvent(event, &editList->bList, editList), -1);
    EXPECT_EQ(Describe(&editList->bList), "0-300:5");
    // Shortening the event to 100 before the tail is secured would lose frames 200-300, so its out
    // must still be untouched after the failure.
    EXPECT_EQ(At(&editList->bList, 0)->recordOut, 300);
}

struct JoinCase {
    const char* name;
    const char* list;
    const char* expected;
};

class JoinFillersCases : public ListFixture, public ::testing::WithParamInterface<JoinCase> {};

// A filler is clip 0 and black is -1, so equal neighbours of another kind stay apart. A run folds
// into its first filler, whose out moves to the end of the run: 10-20, 20-30 and 30-40 become
// 10-40.
TEST_P(JoinFillersCases, JoinsOnlyNeighbouringFillers) {
    Fill(&editList->bList, GetParam().list);
    JoinFillers(&editList->bList, editList);
    EXPECT_EQ(Describe(&editList->bList), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TrackList, JoinFillersCases,
    ::testing::Values(JoinCase{"ThreeFillersBetweenClips", "0-10:5 10-20:0 20-30:0 30-40:0 40-50:6",
                               "0-10:5 10-40:0 40-50:6"},
                      JoinCase{"BlackKeepsFillersApart", "0-10:0 10-20:-1 20-30:0",
                               "0-10:0 10-20:-1 20-30:0"},
                      JoinCase{"FillersAtBothEnds", "0-10:0 10-20:0 20-30:5 30-40:0 40-50:0",
                               "0-20:0 20-30:5 30-50:0"},
                      JoinCase{"NothingToJoin", "0-10:5 10-20:6", "0-10:5 10-20:6"},
                      JoinCase{"EmptyList", "", ""}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

TEST_F(TrackListTest, JoinedFillersGoBackToTheFreeList) {
    Fill(&editList->bList, "0-10:0 10-20:0");
    EditEvent* second = At(&editList->bList, 10);
    JoinFillers(&editList->bList, editList);
    EXPECT_EQ(ChainFirst(&editList->freeList), second);
}

struct CursorCase {
    const char* name;
    const char* list;
    int32_t in, out;
    bool staysOrdered;  // record outs still never decrease after the event is laid
};

/// The same list in A and B; the event is laid on A by PlaceEvent and on B through a cursor
/// standing at each element in turn (and at the head): every start gives PlaceEvent's list.
class CursorCases : public ListFixture, public ::testing::WithParamInterface<CursorCase> {
  protected:
    /// The list's elements, the head first.
    static std::vector<EditEvent*> Starts(EventChain* list) {
        // The head counts as a start too, so even an empty list yields one element.
        std::vector<EditEvent*> starts{ChainHead(list)};
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            starts.push_back(e);
        }
        return starts;
    }
};

TEST_P(CursorCases, PlacingFromAnyElementGivesPlaceEventsList) {
    const CursorCase& c = GetParam();
    Fill(&editList->aList, c.list);
    ASSERT_EQ(PlaceEvent(Event(c.in, c.out, 9), &editList->aList, editList), 0);
    const std::string expected = Describe(&editList->aList);
    // The loop has no bound here because the starts are known only once B is filled, and each
    // round builds B anew. A list of three events takes four rounds, the head included.
    for (size_t start = 0;; ++start) {
        SCOPED_TRACE("cursor at element " + std::to_string(start));
        Fill(&editList->bList, c.list);
        ListCursor cursor;
        StartListCursor(&cursor, &editList->bList);
        ASSERT_TRUE(cursor.ordered);
        const std::vector<EditEvent*> starts = Starts(&editList->bList);
        // Set after StartListCursor, which puts the cursor at the head and would overwrite the
        // chosen start.
        cursor.near = starts[start];
        EditEvent* event = Event(c.in, c.out, 9);
        ASSERT_EQ(PlaceEventAt(event, &cursor, editList), 0);
        EXPECT_EQ(Describe(&editList->bList), expected);
        EXPECT_EQ(cursor.ordered, c.staysOrdered);
        EXPECT_EQ(cursor.near, event);
        // Returning the records empties B, so the next round starts from the case's list alone and
        // the store does not run down.
        while (EditEvent* e = TakeFirst(ChainHead(&editList->bList))) {
            ReleaseEvent(editList, e);
        }
        if (start + 1 == starts.size()) {
            break;
        }
    }
}

// The two reversed spans, 250-150 and 200-100, are the cases that expect the cursor to lose its
// order. Zero-length events share their out with a neighbour, which keeps the order because equal
// outs do not decrease.
INSTANTIATE_TEST_SUITE_P(
    TrackList, CursorCases,
    ::testing::Values(CursorCase{"InsideOne", "0-100:0 100-300:5 300-400:0", 150, 200, true},
                      CursorCase{"OverTwoBoundaries", "0-100:0 100-300:5 300-400:0", 50, 350, true},
                      CursorCase{"ZeroLengthOnABoundary", "0-100:5 100-100:6 100-300:0", 100, 100,
                                 true},
                      CursorCase{"AmongZeroLengthEvents", "0-100:5 100-100:6 100-100:7 100-300:0",
                                 100, 150, true},
                      CursorCase{"BeforeTheStart", "0-100:0 100-300:5", -50, 20, true},
                      CursorCase{"AtTheEnd", "0-100:0 100-300:5", 300, 320, true},
                      CursorCase{"InAfterOut", "0-100:0 100-300:5 300-400:0", 250, 150, false},
                      CursorCase{"InAfterOutInsideOne", "0-300:0", 200, 100, false}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

TEST_F(TrackListTest, LastEndingByFromAnyElementIsWhereTheWalkFromTheEndStops) {
    Fill(&editList->bList, "-20-0:0 0-100:5 100-100:6 100-100:7 100-250:0 250-300:8");
    ListCursor plain;
    StartPlainCursor(&plain, &editList->bList);
    ListCursor cursor;
    StartListCursor(&cursor, &editList->bList);
    ASSERT_TRUE(cursor.ordered);
    // Steps of 5 hit every boundary of the list as well as times before the first out and after
    // the last. At 100 three events end together, and the answer has to be the last of them, clip
    // 7.
    for (int32_t t = -30; t <= 310; t += 5) {
        const EditEvent* walked = LastEndingBy(&plain, t);
        cursor.near = ChainHead(&editList->bList);
        for (;;) {
            EXPECT_EQ(LastEndingBy(&cursor, t), walked) << "t " << t;
            if (cursor.near == ChainLast(&editList->bList)) {
                break;
            }
            // The walk relies on LastEndingBy leaving near where it was. From the head, next leads
            // to the first event, so every element serves as a start once.
            cursor.near = cursor.near->next;
        }
    }
}

TEST_F(TrackListTest, ACursorOnAListOutOfOrderWalksFromTheEnd) {
    // Record outs that decrease: the walk from the last element stops at 150-120, a walk on
    // from the first element would stop at 0-100, so the cursor must not search from there.
    Fill(&editList->bList, "0-100:5 100-150:6 150-120:7 120-300:0");
    ListCursor cursor;
    StartListCursor(&cursor, &editList->bList);
    EXPECT_FALSE(cursor.ordered);
    cursor.near = ChainFirst(&editList->bList);
    EXPECT_EQ(LastEndingBy(&cursor, 130), At(&editList->bList, 150));
}

TEST_F(TrackListTest, PlaceAndJoinJoinsTheWholeListFirstAndThenWhereTheEventChangedIt) {
    Fill(&editList->aList, "0-10:0 10-20:0 20-30:5 30-100:0 100-120:6 120-200:0");
    ListCursor cursor;
    StartListCursor(&cursor, &editList->aList);
    ASSERT_FALSE(cursor.joined);
    // The filler 40-50 falls inside the filler 30-100 and vanishes into it again. The first call
    // also joins 0-10 and 10-20, far from the event, because the cursor does not yet count the
    // list as joined.
    PlaceAndJoin(Event(40, 50), &cursor, editList);
    EXPECT_EQ(Describe(&editList->aList), "0-20:0 20-30:5 30-100:0 100-120:6 120-200:0");
    EXPECT_TRUE(cursor.joined);

    // A filler laid over the clip at 100 joins with the fillers on both sides of it; the one
    // laid is given back, and the cursor stands at the filler that took it over.
    PlaceAndJoin(Event(100, 120), &cursor, editList);
    EXPECT_EQ(Describe(&editList->aList), "0-20:0 20-30:5 30-200:0");
    EXPECT_EQ(cursor.near, At(&editList->aList, 30));
    EXPECT_TRUE(cursor.ordered);
}

TEST_F(TrackListTest, PlaceAndJoinGivesBackAnEventItCannotPlace) {
    Fill(&editList->aList, "0-300:5");
    ListCursor cursor;
    StartListCursor(&cursor, &editList->aList);
    EditEvent* event = Event(100, 200);
    DrainFreeList();
    host::RefuseAbove(0);
    PlaceAndJoin(event, &cursor, editList);
    EXPECT_EQ(Describe(&editList->aList), "0-300:5");
    // The free list was drained, so the event found there can only have come back from the failed
    // call.
    EXPECT_EQ(ChainFirst(&editList->freeList), event);
    EXPECT_EQ(cursor.near, ChainHead(&editList->aList));
}

TEST_F(TrackListTest, PlainWalksSwitchMakesCursorsPlain) {
    Fill(&editList->bList, "0-100:5 100-300:0");
    // The switch is read when a cursor is started. The cursor made here stays plain after the
    // switch is turned off, and one started later is ordered again.
    UsePlainListWalks(true);
    ListCursor cursor;
    StartListCursor(&cursor, &editList->bList);
    UsePlainListWalks(false);
    EXPECT_FALSE(cursor.ordered);
    PlaceAndJoin(Event(150, 200), &cursor, editList);
    EXPECT_FALSE(cursor.joined);  // a plain cursor joins the whole list every time
    StartListCursor(&cursor, &editList->bList);
    EXPECT_TRUE(cursor.ordered);
}

}  // namespace
