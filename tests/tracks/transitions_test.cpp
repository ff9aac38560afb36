// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A/B transitions: partner search, cutting the incoming event, the record, clearing track X,
// and the same through cursors that search from where the transition before was.

#include "tracks/transitions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/tracks/list_fixture.h"

namespace {

// Each test fills tracks A and B from text, applies one or more transition items and checks both
// lists together with the records hung on their events. The item's direction names the outgoing
// track, where the item itself ends up as a filler over its span; on the other track the event
// sharing most frames is cut at the transition's start and carries the record. Codes other than
// dissolves and wipes, and a refused record, leave only the cleared span. The closing tests do the
// same work through one cursor per track and compare it with the plain calls.
constexpr ChunkHandle kItem = 77;  // the transition item's timeline record
// Goes in as the item's fileChunk and comes out as the record's effectFile. It is not 0, so the
// reset of fileChunk on the cleared item can be seen.
constexpr ChunkHandle kEffect = 55;

class TransitionTest : public ListFixture {
  protected:
    /// A transition item over [in, out) with a code and direction (0 = A to B).
    EditEvent* Item(int32_t in, int32_t out, const char* code, uint8_t direction = 0) {
        EditEvent* item = Event(in, out, kItem);
        item->fileChunk = kEffect;
        item->sourceOffset = 12;
        // Direction 0 makes A the outgoing track and 1 makes it B. Apply passes the lists in the
        // same order either way, so this byte alone decides which one is cleared.
        item->effectOptions[1] = direction;
        // Four characters are copied without a terminator, so a code needs at least four, which is
        // why the short one is written "DIS " with a blank.
        std::memcpy(item->effectCode, code, 4);
        return item;
    }

    void Apply(EditEvent* item) {
        ApplyTransition(item, &editList->aList, &editList->bList, editList);
    }

    // The length is given because the stored code has no terminating zero.
    static std::string Code(const TransitionRecord* record) { return std::string(record->code, 4); }

    /// A list as text, each event with its transition record (start, end, code, outgoing
    /// clip) when it has one.
    static std::string DescribeWithRecords(EventChain* list) {
        std::string text = Describe(list);
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            // A dissolve out of clip 1 over 100-130 adds " | 100: 100-130 DISS from 1" to the
            // text. Events without a record add nothing, so a record on the wrong event or missing
            // altogether changes the text. The outgoing clip is read without a test, so each
            // record must have one.
            if (const TransitionRecord* r = e->transition) {
                text += " | " + std::to_string(e->recordIn) + ": " + std::to_string(r->start) +
                        "-" + std::to_string(r->end) + " " + std::string(r->code, 4) + " from " +
                        std::to_string(r->outgoing->clipRecord);
            }
        }
        return text;
    }

    EventChain* a() { return &editList->aList; }
    EventChain* b() { return &editList->bList; }
};

TEST_F(TransitionTest, DissolveFromAToBCutsBAndClearsA) {
    Fill(a(), "0-200:1 200-400:0");
    Fill(b(), "0-80:0 80-400:2");
    // Taken before the edit splits clip 1. The same record stays on A as the piece 0-100, so it
    // can be compared with the copy in the transition record.
    EditEvent* outgoingSource = At(a(), 0);
    Apply(Item(100, 130, "DISS"));

    // On A the item cuts its 30 frames out of clip 1. On B the incoming clip is cut only at 100,
    // where the dissolve starts; its tail runs on to 400 in one piece, past the end of the
    // dissolve.
    EXPECT_EQ(Describe(a()), "0-100:1 100-130:0 130-200:1 200-400:0");
    EXPECT_EQ(Describe(b()), "0-80:0 80-100:2 100-400:2");
    EditEvent* incoming = At(b(), 100);
    ASSERT_NE(incoming->transition, nullptr);
    const TransitionRecord* record = incoming->transition;
    EXPECT_EQ(record->sourceItem, kItem);
    EXPECT_EQ(record->effectFile, kEffect);
    EXPECT_EQ(record->start, 100);
    EXPECT_EQ(record->end, 130);
    EXPECT_EQ(record->sourceOffset, 12);
    EXPECT_EQ(Code(record), "DISS");
    ASSERT_NE(record->outgoing, nullptr);
    EXPECT_EQ(record->outgoing->clipRecord, 1);
    EXPECT_EQ(record->outgoing->sourceOffset, outgoingSource->sourceOffset);
    EXPECT_NE(record->outgoing, outgoingSource);  // a copy, on no list
    EXPECT_EQ(At(b(), 80)->transition, nullptr);  // the head before the dissolve has none
}

TEST_F(TransitionTest, DissolveFromBToACutsAAndClearsB) {
    Fill(a(), "0-80:0 80-400:1");
    Fill(b(), "0-200:2 200-400:0");
    Apply(Item(100, 130, "DISS", 1));

    EXPECT_EQ(Describe(b()), "0-100:2 100-130:0 130-200:2 200-400:0");
    EXPECT_EQ(Describe(a()), "0-80:0 80-100:1 100-400:1");
    const TransitionRecord* record = At(a(), 100)->transition;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->outgoing->clipRecord, 2);
    EXPECT_EQ(record->start, 100);
    EXPECT_EQ(record->end, 130);
}

TEST_F(TransitionTest, SplitHeadKeepsTheEnvelopeBeforeTheTransition) {
    Fill(a(), "0-400:1");
    Fill(b(), "0-400:2");
    EditEvent* incoming = At(b(), 0);
    incoming->gainEnvelope = Envelope({{0, 0}, {400, 20}});
    Apply(Item(100, 130, "DISS"));

    using Points = std::vector<std::pair<int32_t, int16_t>>;
    // The level rises by 1 every 20 frames, so the cut at 100 falls on 5. The tail's points move
    // back by 100, and its end at 400 becomes 300.
    EXPECT_EQ(PointsOf(At(b(), 0)->gainEnvelope), (Points{{0, 0}, {100, 5}}));
    EXPECT_EQ(PointsOf(At(b(), 100)->gainEnvelope), (Points{{0, 5}, {300, 20}}));
}

TEST_F(TransitionTest, IntoAGapGoesToBlackAsLongAsTheTransition) {
    Fill(a(), "0-300:1");
    Fill(b(), "0-300:0");
    Apply(Item(100, 130, "DISS"));

    // A clip would run on past the transition, but a filler is cut at both ends: the 30 frames
    // become black with the record, and the rest stays a gap.
    EXPECT_EQ(Describe(b()), "0-100:0 100-130:-1 130-300:0");
    EXPECT_NE(At(b(), 100)->transition, nullptr);
    EXPECT_EQ(At(b(), 0)->transition, nullptr);
    EXPECT_EQ(At(b(), 130)->transition, nullptr);  // the gap after shares no record
    EXPECT_EQ(Describe(a()), "0-100:1 100-130:0 130-300:1");
}

TEST_F(TransitionTest, OutOfAGapTakesACopyOfTheFiller) {
    Fill(a(), "0-300:0");
    Fill(b(), "0-100:0 100-300:2");
    Apply(Item(100, 130, "WI05"));

    const TransitionRecord* record = At(b(), 100)->transition;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Code(record), "WI05");
    EXPECT_EQ(record->outgoing->clipRecord, 0);
    // The copy keeps the whole span of the filler it came from, so its record in is 0 and not the
    // transition's start at 100.
    EXPECT_EQ(record->outgoing->recordIn, 0);
    EXPECT_EQ(Describe(a()), "0-300:0");
}

struct PartnerCase {
    const char* name;
    const char* incoming;
    int32_t in, out;
    int32_t partnerIn;  // where the event carrying the record starts
    int32_t start, end;
};

class PartnerCases : public TransitionTest, public ::testing::WithParamInterface<PartnerCase> {};

TEST_P(PartnerCases, TheEventSharingMostFramesTakesTheTransition) {
    const PartnerCase& c = GetParam();
    // Clip 1 spans the items of all the cases, so only the incoming list decides the outcome.
    Fill(a(), "0-50000:1");
    Fill(b(), c.incoming);
    Apply(Item(c.in, c.out, "DISS"));

    int carriers = 0;
    for (EditEvent* e = ChainFirst(b()); e != ChainHead(b()); e = e->next) {
        if (e->transition != nullptr) {
            ++carriers;
            EXPECT_EQ(e->recordIn, c.partnerIn);
            EXPECT_EQ(e->transition->start, c.start);
            EXPECT_EQ(e->transition->end, c.end);
        }
    }
    // The checks in the loop run only for events with a record and would pass if there were none,
    // so the count has to be tested as well.
    EXPECT_EQ(carriers, 1);
}

// The record covers just the frames the item shares with the chosen event. In Sixty the item
// 100-200 shares 40 frames with clip 2 and 60 with clip 3, so the transition shrinks to 140-200.
// In TieKeepsTheEarlier both share 40 and the first stays. In LongestInTheMiddle the shares are
// 10, 50, 10 and 5, which gives 100-150.
INSTANTIATE_TEST_SUITE_P(
    Transitions, PartnerCases,
    ::testing::Values(
        PartnerCase{"Sixty", "0-100:0 100-140:2 140-50000:3", 100, 200, 140, 140, 200},
        PartnerCase{"SixtyFirst", "0-100:0 100-160:2 160-50000:3", 100, 200, 100, 100, 160},
        PartnerCase{"TieKeepsTheEarlier", "0-100:0 100-140:2 140-50000:3", 100, 180, 100, 100, 140},
        PartnerCase{"LongestInTheMiddle", "0-100:2 100-150:3 150-160:4 160-50000:5", 90, 165, 100,
                    100, 150},
        PartnerCase{"LongerThanTheIncomingEvent", "0-100:0 100-120:2 120-50000:0", 90, 130, 100,
                    100, 120},
        // A middle event of 40000 frames reads as -25536 on 16 bits and loses to 10 frames.
        PartnerCase{"OverlapsCompareOn16Bits", "0-1000:2 1000-41000:3 41000-50000:4", 990, 41005,
                    990, 990, 1000}),
    [](const ::testing::TestParamInfo<PartnerCase>& info) { return info.param.name; });

struct CodeCase {
    const char* code;
    const char* kept;  // null: edited as a cut
};

class CodeCases : public TransitionTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeCases, DissolvesAndWipesStayAndEverythingElseIsACut) {
    Fill(a(), "0-300:1");
    Fill(b(), "0-300:2");
    Apply(Item(100, 130, GetParam().code));
    // The outgoing track is cleared over the span whether the code is kept or edited as a cut.
    EXPECT_EQ(Describe(a()), "0-100:1 100-130:0 130-300:1");
    if (GetParam().kept == nullptr) {
        EXPECT_EQ(Describe(b()), "0-300:2");  // a cut splits nothing on the incoming track
        EXPECT_EQ(At(b(), 0)->transition, nullptr);
    } else {
        ASSERT_EQ(Describe(b()), "0-100:2 100-300:2");
        ASSERT_NE(At(b(), 100)->transition, nullptr);
        EXPECT_EQ(Code(At(b(), 100)->transition), GetParam().kept);
    }
}

// DISS must match in all four characters and in case, as "DIS " and "diss" show. For a wipe the
// leading WI is enough: "WIxy" is kept with letters where others have digits.
INSTANTIATE_TEST_SUITE_P(Transitions, CodeCases,
                         ::testing::Values(CodeCase{"DISS", "DISS"}, CodeCase{"WI12", "WI12"},
                                           CodeCase{"WIxy", "WIxy"}, CodeCase{"TAKE", nullptr},
                                           CodeCase{"DIS ", nullptr}, CodeCase{"W I1", nullptr},
                                           CodeCase{"diss", nullptr}));

TEST_F(TransitionTest, TheLaterOfTwoTransitionsIntoOneEventReplacesTheRecord) {
    Fill(a(), "0-300:1");
    Fill(b(), "0-100:0 100-300:2");
    Apply(Item(100, 130, "DISS"));
    // Counted with the first record in place. The second transition adds one record and must
    // dispose of the one it replaces, which leaves the number as it was.
    const int64_t blocks = host::Memory().liveBlocks;
    Apply(Item(100, 115, "WI03"));

    const TransitionRecord* record = At(b(), 100)->transition;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Code(record), "WI03");
    EXPECT_EQ(record->end, 115);
    EXPECT_EQ(host::Memory().liveBlocks, blocks);  // the replaced record went back
}

TEST_F(TransitionTest, ASecondTransitionLaterInTheEventLeavesTheFirstWithTheHead) {
    Fill(a(), "0-300:1");
    Fill(b(), "0-100:0 100-300:2");
    Apply(Item(100, 130, "DISS"));
    Apply(Item(200, 220, "WI01"));

    // The clip 100-300 is cut at 200. The head keeps the DISS record and the tail starts without
    // one, so WI01 is hung there and replaces nothing.
    EXPECT_EQ(Describe(b()), "0-100:0 100-200:2 200-300:2");
    ASSERT_NE(At(b(), 100)->transition, nullptr);
    ASSERT_NE(At(b(), 200)->transition, nullptr);
    EXPECT_EQ(Code(At(b(), 100)->transition), "DISS");
    EXPECT_EQ(Code(At(b(), 200)->transition), "WI01");
}

TEST_F(TransitionTest, ARefusedRecordEditsTheTransitionAsACut) {
    Fill(a(), "0-300:1");
    Fill(b(), "0-300:2");
    // The item is made before the refusal is set up, so that the first request counted comes from
    // the transition.
    EditEvent* item = Item(100, 130, "DISS");
    host::RefuseRequest(1);  // the transition record
    Apply(item);

    // No cut at 100 may remain on B: a refused record has to leave the incoming event whole.
    EXPECT_EQ(Describe(b()), "0-300:2");
    EXPECT_EQ(At(b(), 0)->transition, nullptr);
    EXPECT_EQ(Describe(a()), "0-100:1 100-130:0 130-300:1");
}

TEST_F(TransitionTest, TheClearedItemIsAFreshFiller) {
    Fill(a(), "0-300:1");
    Fill(b(), "0-300:2");
    EditEvent* item = Item(100, 130, "DISS");
    // Given a value other than 0 so that the check below can tell a reset field from one that was
    // never set.
    item->speed = 50;
    Apply(item);

    EditEvent* filler = At(a(), 100);
    // The item is not copied: the same record is reset and laid on A as the filler. A caller must
    // not use it as a transition item after the call.
    ASSERT_EQ(filler, item);
    EXPECT_EQ(filler->clipRecord, 0);
    EXPECT_EQ(filler->fileChunk, 0);
    EXPECT_EQ(filler->sourceOffset, 0);
    EXPECT_EQ(filler->speed, 0);
    EXPECT_EQ(filler->effectCode[0], 0);
    EXPECT_EQ(filler->channels, CH_V);
    EXPECT_EQ(filler->recordOut, 130);
}

TEST_F(TransitionTest, ItemsThroughCursorsGiveThePlainLists) {
    // The plain transitions work on a second pair of lists of the same store.
    EventChain* plainA = &editList->superimposeLists[0];
    EventChain* plainB = &editList->superimposeLists[1];
    // The two lists must be made into empty rings before Fill can link events to them.
    MakeEmptyChain(plainA);
    MakeEmptyChain(plainB);
    const char* listA = "0-100:1 100-200:0 200-300:3 300-500:0 500-600:5";
    const char* listB = "0-90:0 90-210:2 210-290:0 290-520:4 520-600:0";
    Fill(a(), listA);
    Fill(b(), listB);
    Fill(plainA, listA);
    Fill(plainB, listB);
    ListCursor cursorA;
    ListCursor cursorB;
    StartListCursor(&cursorA, a());
    StartListCursor(&cursorB, b());

    struct Step {
        int32_t in, out;
        const char* code;
        uint8_t direction;
    };
    // Into B, into A, into a gap, a cut, two into one event, a reversed span, out of a gap.
    for (const Step& step :
         {Step{95, 110, "DISS", 0}, Step{205, 215, "WI05", 1}, Step{250, 270, "DISS", 0},
          Step{150, 160, "TAKE", 0}, Step{400, 410, "WI12", 0}, Step{420, 430, "DISS", 0},
          Step{480, 460, "DISS", 1}, Step{510, 530, "DISS", 1}, Step{560, 580, "DISS", 0}}) {
        SCOPED_TRACE(std::to_string(step.in) + "-" + std::to_string(step.out));
        // Each call gets an item of its own, because the item is used up as the filler on the
        // outgoing track.
        ApplyTransition(Item(step.in, step.out, step.code, step.direction), plainA, plainB,
                        editList);
        ApplyTransitionAt(Item(step.in, step.out, step.code, step.direction), &cursorA, &cursorB,
                          editList);
        // Compared after every step, so a difference shows at the step that caused it and is not
        // hidden by later edits.
        EXPECT_EQ(DescribeWithRecords(a()), DescribeWithRecords(plainA));
        EXPECT_EQ(DescribeWithRecords(b()), DescribeWithRecords(plainB));
    }
    EXPECT_FALSE(cursorA.ordered);  // the reversed span left A out of order

    // The records on this second pair are host blocks that the test gives back itself. That has to
    // wait until the last comparison, which still reads them.
    for (EventChain* list : {plainA, plainB}) {
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            if (e->transition != nullptr) {
                HostDisposePointer(e->transition);
            }
        }
    }
}

TEST_F(TransitionTest, ASplitBeforeAnOverlappedPartnerLeavesTheCursorOutOfOrder) {
    // B's second event starts under the first, its record outs still in order. Cutting it at
    // the dissolve's start leaves a head that ends before the event in front of it ends.
    Fill(a(), "0-300:3");
    Fill(b(), "0-100:1 50-200:2 200-300:0");
    ListCursor cursorA;
    ListCursor cursorB;
    StartListCursor(&cursorA, a());
    StartListCursor(&cursorB, b());
    // Order concerns record outs alone: 100, 200, 300 do not decrease, although the second event
    // starts at 50, under the first.
    ASSERT_TRUE(cursorB.ordered);
    // The item 80-120 shares 20 frames with clip 1 and 40 with clip 2, so clip 2 is the partner
    // and is cut at 80. The outs on B then run 100, 80, 200, 300, and the step down from 100 to 80
    // must clear the flag.
    ApplyTransitionAt(Item(80, 120, "DISS"), &cursorA, &cursorB, editList);

    EXPECT_EQ(Describe(b()), "0-100:1 50-80:2 80-200:2 200-300:0");
    EXPECT_FALSE(cursorB.ordered);
    // Clearing 80-120 on A gives outs of 80, 120 and 300, so this cursor keeps its order: each one
    // answers for its own list.
    EXPECT_TRUE(cursorA.ordered);
}

}  // namespace
