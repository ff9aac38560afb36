// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Pairing two audio tracks: crossfades, overlaps listed as sub-events, shared spans, splits.

#include "tracks/audio_pairing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/tracks/audio_fixture.h"

namespace {

// Checks how PairAudioTracks folds the second audio list into the first, so that overlaps become
// dissolves or sub-events. The pairing tests put clips with gain points into L1 and L2, run Pair,
// and compare the first list with a string from Shape or Levels. In a Shape string, < introduces a
// dissolve's span and outgoing clip, and square brackets hold sub-events. Other tests call
// MakeCrossfade, FallsAfter and RisesBefore directly, and the last two make requests for records
// or memory fail to see what is left of the clips.
class PairingTest : public AudioFixture {
  protected:
    EventChain* L1() { return &editList->audioLists[0]; }
    EventChain* L2() { return &editList->audioLists[1]; }

    void Pair() {
        PairAudioTracks(L1(), L2(), editList);
        EXPECT_TRUE(ChainEmpty(L2()));
    }

    /// A dissolve record with an outgoing copy, as a transition already on an event.
    TransitionRecord* GiveTransition(EditEvent* event) {
        auto* record =
            static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
        record->start = event->recordIn;
        // The fresh outgoing event has clip record 0, so Shape shows this transition as <0-5:0 on
        // an event starting at 0 and as <460-465:0 on one starting at 460.
        record->end = event->recordIn + 5;
        std::memcpy(record->code, "DISS", 4);
        record->outgoing = NewEvent(editList);
        event->transition = record;
        return record;
    }
};

TEST_F(PairingTest, AFadeOutOverAFadeInBecomesACrossfade) {
    // Envelope times count from the event's own record in: a's point 40 is frame 100 and b's point
    // 60 is frame 60. In the overlap, 60 to 100, a rises from 0 to 10 while b falls from 10 to 0,
    // which calls for a crossfade.
    EditEvent* a = Add(L1(), 60, 160, 1, {{0, 0}, {40, 10}, {100, 10}});
    EditEvent* b = Add(L2(), 0, 100, 2, {{0, 10}, {60, 10}, {100, 0}});
    Pair();

    EXPECT_EQ(Shape(L1()), "0-60:2 60-160:1<60-100:2");
    const TransitionRecord* record = a->transition;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->code, 4), "DISS");
    EXPECT_EQ(record->sourceOffset, a->sourceOffset);
    EXPECT_EQ(record->sourceItem, 0);
    EXPECT_EQ(record->effectFile, 0);
    // The outgoing copy was taken before b was cut.
    EXPECT_EQ(record->outgoing->recordIn, 0);
    EXPECT_EQ(record->outgoing->recordOut, 100);
    EXPECT_NE(record->outgoing, b);
    EXPECT_EQ(PointsOf(b->gainEnvelope), (Points{{0, 10}, {60, 10}}));
    EXPECT_EQ(PointsOf(a->gainEnvelope), (Points{{0, 0}, {40, 10}, {100, 10}}));
}

TEST_F(PairingTest, AnOverlapWithoutFadesBecomesASubEventOfTheLaterClipsHead) {
    EditEvent* a = Add(L1(), 60, 160, 1, {{0, 0}, {40, 10}, {100, 10}});
    // b holds level 10 up to its end, so a's rise alone does not make a crossfade.
    EditEvent* b = Add(L2(), 0, 100, 2, {{0, 10}, {100, 10}});
    Pair();

    EXPECT_EQ(Shape(L1()), "0-60:2 60-100:1[60-100:2] 100-160:1");
    // a is split at 100, where b ends. The head takes a's points up to 40, and the tail restarts
    // its times at zero, so the old point 100 becomes 60.
    EXPECT_EQ(Levels(L1()), "0-60{0:10 60:10} 60-100{0:0 40:10} 100-160{0:10 60:10}");
    EXPECT_EQ(a->recordIn, 100);  // a is the tail
    EXPECT_EQ(b->recordOut, 60);
}

TEST_F(PairingTest, TheMirrorCasesWorkFromTheFirstList) {
    // a (first list) starts first: the same two rules with the lists' roles swapped.
    Add(L1(), 0, 100, 1, {{0, 10}, {60, 10}, {100, 0}});
    EditEvent* b = Add(L2(), 60, 160, 2, {{0, 0}, {40, 10}, {100, 10}});
    Add(L1(), 200, 300, 3, {{0, 10}, {100, 10}});
    Add(L2(), 250, 350, 4, {{0, 10}, {100, 10}});
    Pair();

    EXPECT_EQ(Shape(L1()), "0-60:1 60-160:2<60-100:1 200-250:3 250-300:4[250-300:3] 300-350:4");
    EXPECT_EQ(b->transition->outgoing->recordOut, 100);
}

struct SpanCase {
    const char* name;
    int32_t length;
    bool firstFadesIn;  // else the first list's clip fades out and the second's fades in
    const char* expected;
};

class SharedSpanCases : public PairingTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(SharedSpanCases, ShortSpansShareADissolveLongOnesASubEvent) {
    const SpanCase& c = GetParam();
    const Points in = {{0, 0}, {c.length, 10}};
    const Points out = {{0, 10}, {c.length, 0}};
    Add(L1(), 0, c.length, 1, c.firstFadesIn ? in : out);
    Add(L2(), 0, c.length, 2, c.firstFadesIn ? out : in);
    Pair();
    EXPECT_EQ(Shape(L1()), c.expected);
    EditEvent* only = ChainFirst(L1());
    // At 255 frames the clip that fades in stays and the other becomes its outgoing event. At 256
    // there is no transition, and the first list's clip holds the second's whichever way the fades
    // run.
    if (only->transition != nullptr) {
        // The outgoing clip left its list whole and lives on only in the record.
        EXPECT_EQ(only->transition->outgoing->recordOut, c.length);
        EXPECT_EQ(only->transition->start, 0);
        EXPECT_EQ(only->transition->end, c.length);
        EXPECT_EQ(only->transition->sourceOffset, only->sourceOffset);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairing, SharedSpanCases,
    ::testing::Values(SpanCase{"FirstFadesIn255", 255, true, "0-255:1<0-255:2"},
                      SpanCase{"FirstFadesIn256", 256, true, "0-256:1[0-256:2]"},
                      SpanCase{"SecondFadesIn255", 255, false, "0-255:2<0-255:1"},
                      SpanCase{"SecondFadesIn256", 256, false, "0-256:1[0-256:2]"}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return info.param.name; });

TEST_F(PairingTest, ASecondListClipCoveringAFirstListClipIsSplitAroundIt) {
    Add(L1(), 100, 200, 1, {{0, 10}, {100, 10}});
    Add(L2(), 0, 300, 2, {{0, 10}, {300, 10}});
    Pair();
    // The parts of clip 2 on either side of clip 1 become events of their own; the middle part,
    // 100 to 200, hangs under clip 1.
    EXPECT_EQ(Shape(L1()), "0-100:2 100-200:1[100-200:2] 200-300:2");
    EXPECT_EQ(Levels(L1()), "0-100{0:10 100:10} 100-200{0:10 100:10} 200-300{0:10 100:10}");
}

TEST_F(PairingTest, AClipInsideAFirstListClipSplitsItAtBothEnds) {
    Add(L1(), 0, 300, 1, {{0, 10}, {300, 10}});
    Add(L2(), 100, 200, 2, {{0, 10}, {100, 10}});
    Pair();
    EXPECT_EQ(Shape(L1()), "0-100:1 100-200:1[100-200:2] 200-300:1");
}

TEST_F(PairingTest, ClipsThatOverlapNothingJoinTheFirstListByTime) {
    Add(L1(), 100, 200, 1, {{0, 10}, {100, 10}});
    Add(L1(), 300, 400, 5, {{0, 10}, {100, 10}});
    Add(L2(), 0, 50, 2, {{0, 10}, {50, 10}});
    // This clip ends on frame 300, where clip 5 starts. Record out is exclusive, so the two touch
    // without overlapping.
    Add(L2(), 250, 300, 3, {{0, 10}, {50, 10}});
    Add(L2(), 500, 600, 4, {{0, 10}, {100, 10}});
    Pair();
    EXPECT_EQ(Shape(L1()), "0-50:2 100-200:1 250-300:3 300-400:5 500-600:4");
}

TEST_F(PairingTest, TheHeadOfATailKeepingSplitKeepsTheTransition) {
    // b covers a: b is split at a's start; b's head keeps b's record.
    Add(L1(), 100, 200, 1, {{0, 10}, {100, 10}});
    EditEvent* b = Add(L2(), 0, 300, 2, {{0, 10}, {300, 10}});
    TransitionRecord* bRecord = GiveTransition(b);
    // a2 is overlapped by the end of b2 without fades: a2's head H keeps a2's record.
    EditEvent* a2 = Add(L1(), 460, 560, 3, {{0, 10}, {100, 10}});
    TransitionRecord* a2Record = GiveTransition(a2);
    Add(L2(), 400, 500, 4, {{0, 10}, {100, 10}});
    Pair();

    EXPECT_EQ(
        Shape(L1()),
        "0-100:2<0-5:0 100-200:1[100-200:2] 200-300:2 400-460:4 460-500:3<460-465:0[460-500:4] "
        "500-560:3");
    EXPECT_EQ(At(L1(), 0)->transition, bRecord);
    // The split made a new event for the head and left the a2 pointer on the tail, so the head has
    // to be looked up by its record in.
    EXPECT_EQ(At(L1(), 460)->transition, a2Record);
    EXPECT_EQ(a2->recordIn, 500);
    EXPECT_EQ(a2->transition, nullptr);
}

TEST_F(PairingTest, TheTailOfAHeadKeepingSplitHasNoTransition) {
    EditEvent* a = Add(L1(), 0, 400, 1, {{0, 10}, {400, 10}});
    TransitionRecord* record = GiveTransition(a);
    Add(L2(), 0, 300, 2, {{0, 10}, {300, 10}});
    Pair();
    EXPECT_EQ(Shape(L1()), "0-300:1<0-5:0[0-300:2] 300-400:1");
    EXPECT_EQ(a->transition, record);
}

TEST_F(PairingTest, ACrossfadeReplacesTheRecordAndGivesTheOldOneBack) {
    EditEvent* x = Add(L1(), 0, 100, 1, {{0, 10}, {100, 0}});
    EditEvent* y = Add(L1(), 100, 200, 2, {{0, 0}, {100, 10}});
    // The old record is made while y still starts at 100, so it runs from 100 to 105. The new one
    // must take its times from the overlap, 50 to 100.
    TransitionRecord* old = GiveTransition(y);
    y->recordIn = 50;  // now overlapping x
    const int64_t blocks = host::Memory().liveBlocks;
    MakeCrossfade(x, y, editList);
    ASSERT_NE(y->transition, nullptr);
    EXPECT_NE(y->transition, old);
    EXPECT_EQ(host::Memory().liveBlocks, blocks);  // one record in, one out
    EXPECT_EQ(y->transition->start, 50);
    EXPECT_EQ(y->transition->end, 100);
    EXPECT_EQ(x->recordOut, 50);
    // x falls by 10 over 100 frames, so the cut at frame 50 needs a new end point at level 5.
    EXPECT_EQ(PointsOf(x->gainEnvelope), (Points{{0, 10}, {50, 5}}));
}

TEST_F(PairingTest, ACrossfadeEndsAtTheEarlierRecordOut) {
    EditEvent* x = Add(L1(), 0, 100, 1, {{0, 10}, {100, 0}});
    // y is in no list while the crossfade is made and is linked in afterwards. It ends before x,
    // so the dissolve stops at 50 and x keeps only 0 to 20.
    EditEvent* y = Clip(20, 50, 2, {{0, 0}, {30, 10}});
    MakeCrossfade(x, y, editList);
    InsertAfter(y, x);
    EXPECT_EQ(Shape(L1()), "0-20:1 20-50:2<20-50:1");
}

TEST_F(PairingTest, ACrossfadeIntoAClipStartingAfterTheOutgoingEndsDoesNothing) {
    EditEvent* x = Add(L1(), 0, 100, 1, {{0, 10}, {100, 0}});
    EditEvent* y = Add(L1(), 100, 200, 2, {{0, 0}, {100, 10}});
    MakeCrossfade(x, y, editList);
    EXPECT_EQ(Shape(L1()), "0-100:1 100-200:2");
    EXPECT_EQ(PointsOf(x->gainEnvelope), (Points{{0, 10}, {100, 0}}));
}

struct LevelTestCase {
    const char* name;
    Points points;  // of an event from 100 to 200
    // t is a programme frame, while the points count from the event's start: 150 means point 50.
    int32_t t;
    bool falls;
    bool rises;
    Points after;
};

class LevelTestCases : public PairingTest, public ::testing::WithParamInterface<LevelTestCase> {};

TEST_P(LevelTestCases, ComparesTheLevelAtTWithTheEndsAndKeepsThePoint) {
    const LevelTestCase& c = GetParam();
    EditEvent* e = Add(L1(), 100, 200, 1, c.points);
    // Asking changes the envelope: a point is left at t if there was none. A fade from 10 to 0
    // gains {50, 5}, and the second question adds no other.
    EXPECT_EQ(FallsAfter(e, c.t), c.falls);
    EXPECT_EQ(RisesBefore(e, c.t), c.rises);
    EXPECT_EQ(PointsOf(e->gainEnvelope), c.after);
}

// FallsAfter compares with the last level and RisesBefore with the first, so a peak of 15 between
// ends of 5 answers true to both.
INSTANTIATE_TEST_SUITE_P(
    Pairing, LevelTestCases,
    ::testing::Values(
        LevelTestCase{
            "FadingOut", {{0, 10}, {100, 0}}, 150, true, false, {{0, 10}, {50, 5}, {100, 0}}},
        LevelTestCase{
            "FadingIn", {{0, 0}, {100, 10}}, 150, false, true, {{0, 0}, {50, 5}, {100, 10}}},
        LevelTestCase{
            "Flat", {{0, 10}, {100, 10}}, 150, false, false, {{0, 10}, {50, 10}, {100, 10}}},
        LevelTestCase{
            "AtTheStartOfAFadeOut", {{0, 10}, {100, 0}}, 100, true, false, {{0, 10}, {100, 0}}},
        LevelTestCase{
            "AtTheEndOfAFadeIn", {{0, 0}, {100, 10}}, 200, false, true, {{0, 0}, {100, 10}}},
        LevelTestCase{"UpAndDown",
                      {{0, 5}, {50, 15}, {100, 5}},
                      150,
                      true,
                      true,
                      {{0, 5}, {50, 15}, {100, 5}}}),
    [](const ::testing::TestParamInfo<LevelTestCase>& info) { return info.param.name; });

TEST_F(PairingTest, WithoutAnEnvelopeNothingFallsOrRises) {
    EditEvent* e = Add(L1(), 100, 200, 1, {});
    EXPECT_FALSE(FallsAfter(e, 150));
    EXPECT_FALSE(RisesBefore(e, 150));
}

TEST_F(PairingTest, WithoutRecordsForSplitsTheRestJoinsByTime) {
    Add(L1(), 60, 160, 1, {{0, 10}, {100, 10}});
    Add(L1(), 200, 300, 3, {{0, 10}, {100, 10}});
    Add(L2(), 0, 100, 2, {{0, 10}, {100, 10}});
    Add(L2(), 150, 250, 4, {{0, 10}, {100, 10}});
    // The free event records are used up and new blocks are refused. This has to follow the Add
    // calls, which need records themselves.
    DrainFreeList();
    host::RefuseAbove(0);
    Pair();
    // No clip can be split, so all four keep their full spans, overlaps included, and are ordered
    // by record in.
    EXPECT_EQ(Shape(L1()), "0-100:2 60-160:1 150-250:4 200-300:3");
}

TEST_F(PairingTest, ARefusedCrossfadeStillCutsTheOutgoingClip) {
    for (const bool refuseRecord : {true, false}) {
        SCOPED_TRACE(refuseRecord ? "record refused" : "no record for the copy");
        EditEvent* a = Add(L1(), 60, 160, 1, {{0, 0}, {40, 10}, {100, 10}});
        EditEvent* b = Add(L2(), 0, 100, 2, {{0, 10}, {60, 10}, {100, 0}});
        if (refuseRecord) {
            host::RefuseRequest(1);  // the points tested are there: the record is the first ask
        } else {
            DrainFreeList();
            // The limit lets a block of exactly the record's size through, so the request that
            // fails is the one for the event that would hold the outgoing copy.
            host::RefuseAbove(int32_t(sizeof(TransitionRecord)));
        }
        Pair();
        host::RefuseRequest(0);
        host::RefuseAbove(-1);
        // b is cut at 60 although no dissolve was made, so the clips do not overlap.
        EXPECT_EQ(Shape(L1()), "0-60:2 60-160:1");
        EXPECT_EQ(a->transition, nullptr);
        // Pair moved b into the first list, so both clips are unlinked from there, leaving it
        // empty for the next pass.
        UnlinkEvent(ChainHead(L1()), a);
        UnlinkEvent(ChainHead(L1()), b);
        HostDisposePointer(a->gainEnvelope);
        HostDisposePointer(b->gainEnvelope);
    }
}

}  // namespace
