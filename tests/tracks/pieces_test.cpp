// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Pieces: copies attached as sub-events to every matching event they overlap, and what no
// matching event covers left in the list as events of their own.

#include "tracks/pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tracks/layer_fixture.h"

namespace {

class PieceTest : public LayerFixture {
  protected:
    EventChain* targets() { return &editList->bList; }

    /// Fills the target list and gives its events these channel masks, in order.
    void Targets(const std::string& text, const std::vector<uint16_t>& masks) {
        Fill(targets(), text);
        size_t i = 0;
        for (EditEvent* e = ChainFirst(targets()); e != ChainHead(targets()); e = e->next) {
            // Masks pair with events by position; `at` throws if the text names more events than
            // there are masks.
            e->channels = masks.at(i++);
        }
    }

    // Clip 9 marks pieces in the expected text, as no target uses it. The event is on no list yet;
    // AttachPiece decides where it ends up.
    EditEvent* Piece(int32_t in, int32_t out, uint16_t channels) {
        EditEvent* piece = Event(in, out, 9);
        piece->channels = channels;
        return piece;
    }

    /// The targets with their sub-events: "0-100:5{50-150:9}".
    std::string Describe() {
        std::string text;
        for (EditEvent* e = ChainFirst(targets()); e != ChainHead(targets()); e = e->next) {
            text += text.empty() ? "" : " ";
            text += std::to_string(e->recordIn) + "-" + std::to_string(e->recordOut) + ":" +
                    std::to_string(e->clipRecord);
            if (!ChainEmpty(&e->subEvents)) {
                // The qualified name is needed because this Describe hides the fixture's.
                // Sub-events print their own in and out, which may reach beyond the target holding
                // them.
                text += "{" + ListFixture::Describe(&e->subEvents) + "}";
            }
        }
        return text;
    }

    /// Checks the target list and every sub-event chain, and that no copy holds an envelope.
    void ExpectValid() {
        EXPECT_TRUE(ValidChain(targets()));
        for (EditEvent* e = ChainFirst(targets()); e != ChainHead(targets()); e = e->next) {
            EXPECT_TRUE(ValidChain(&e->subEvents));
            for (EditEvent* s = ChainFirst(&e->subEvents); s != ChainHead(&e->subEvents);
                 s = s->next) {
                // Levels stay with the parts left in the list. A copy holding the same pointer
                // would have the block released a second time at teardown, which also walks the
                // sub-events.
                EXPECT_EQ(s->gainEnvelope, nullptr);
            }
        }
    }
};

// `masks` holds one entry per event in `targets`, while `channels` belongs to the piece.
struct PieceCase {
    const char* name;
    const char* targets;
    std::vector<uint16_t> masks;
    int32_t in, out;
    uint16_t channels;
    const char* expected;
};

class PieceCases : public PieceTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PieceCases, AttachesToMatchingEventsAndKeepsTheRest) {
    const PieceCase& c = GetParam();
    Targets(c.targets, c.masks);
    AttachPiece(Piece(c.in, c.out, c.channels), targets(), editList);
    EXPECT_EQ(Describe(), c.expected);
    ExpectValid();
}

constexpr uint16_t V = CH_V;
constexpr uint16_t A12 = CH_A1 | CH_A2;
constexpr uint16_t VA12 = CH_V | CH_A1 | CH_A2;

// Copies are not trimmed to their target: 20-150 over a match at 50-100 is attached whole, and
// 20-50 and 100-150 stay as events. After a match ends, the next copy starts there, so 50-150 over
// two matches gives 50-150 and then 100-150. A leftover goes behind events with the same start,
// hence 100-200:6 before 100-150:9.
INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceCases,
    ::testing::Values(
        PieceCase{"OverTwoEvents",
                  "0-100:5 100-200:6",
                  {VA12, VA12},
                  50,
                  150,
                  A12,
                  "0-100:5{50-150:9} 100-200:6{100-150:9}"},
        PieceCase{"MatchingNothingGoesAfterEventsStartingTogether",
                  "0-100:5 100-200:6",
                  {V, V},
                  100,
                  150,
                  A12,
                  "0-100:5 100-200:6 100-150:9"},
        PieceCase{"PastTheEndOfTheOnlyMatch",
                  "0-100:5 100-200:6",
                  {VA12, V},
                  50,
                  150,
                  A12,
                  "0-100:5{50-150:9} 100-200:6 100-150:9"},
        PieceCase{"AroundOneEvent",
                  "0-50:5 50-100:6 100-200:7",
                  {V, VA12, V},
                  20,
                  150,
                  A12,
                  "0-50:5 20-50:9 50-100:6{20-150:9} 100-200:7 100-150:9"},
        PieceCase{"AudioNotUnderVideoAlone",
                  "0-100:5 100-200:6",
                  {V, VA12},
                  0,
                  200,
                  A12,
                  "0-100:5 0-100:9 100-200:6{0-200:9}"},
        PieceCase{"HiddenSuperimposeUnderVideo", "0-100:5", {V}, 40, 60, V, "0-100:5{40-60:9}"},
        PieceCase{"ExactlyCovered", "0-100:5", {VA12}, 0, 100, A12, "0-100:5{0-100:9}"},
        PieceCase{"OneChannelOfTwo", "0-100:5", {A12}, 10, 20, CH_A2, "0-100:5{10-20:9}"}),
    [](const ::testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

TEST_F(PieceTest, TheTailPastTheMatchKeepsItsLevelsRebased) {
    Targets("0-100:5 100-200:6", {VA12, V});
    EditEvent* piece = Piece(50, 150, A12);
    piece->gainEnvelope = Envelope({{0, 0}, {100, 10}});
    AttachPiece(piece, targets(), editList);
    // An assertion that stops the test, because the next line relies on the tail following the
    // target at 100. The tail begins 50 frames into the piece, where a rise from 0 to 10 over 100
    // frames has reached 5.
    ASSERT_EQ(Describe(), "0-100:5{50-150:9} 100-200:6 100-150:9");
    EXPECT_EQ(PointsOf(At(targets(), 100)->next->gainEnvelope), (Points{{0, 5}, {50, 10}}));
    ExpectValid();
}

TEST_F(PieceTest, BothPartsAroundAMatchKeepTheirLevels) {
    Targets("0-50:5 50-100:6 100-200:7", {V, VA12, V});
    EditEvent* piece = Piece(20, 150, A12);
    piece->gainEnvelope = Envelope({{0, 0}, {130, 13}});
    auto* fade = static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
    piece->transition = fade;
    AttachPiece(piece, targets(), editList);
    ASSERT_EQ(Describe(), "0-50:5 20-50:9 50-100:6{20-150:9} 100-200:7 100-150:9");
    EditEvent* before = At(targets(), 20);
    EditEvent* after = At(targets(), 100)->next;
    // The level rises by one every 10 frames, so the match's edges at 50 and 100, which are 30 and
    // 80 frames into the piece, read 3 and 8.
    EXPECT_EQ(PointsOf(before->gainEnvelope), (Points{{0, 0}, {30, 3}}));
    EXPECT_EQ(PointsOf(after->gainEnvelope), (Points{{0, 8}, {50, 13}}));
    // Only the part that begins where the piece began keeps its transition.
    EXPECT_EQ(before->transition, fade);
    EXPECT_EQ(after->transition, nullptr);
    ExpectValid();
}

TEST_F(PieceTest, AFullyAttachedPieceGoesBackWithItsLevels) {
    Targets("0-100:5 100-200:6", {VA12, VA12});
    EditEvent* piece = Piece(50, 150, A12);
    piece->gainEnvelope = Envelope({{0, 10}, {100, 10}});
    // Counted after the envelope is made, so its release is the one block missing afterwards. The
    // copies come from records already in the store and add no block.
    const int64_t blocks = host::Memory().liveBlocks;
    AttachPiece(piece, targets(), editList);
    EXPECT_EQ(Describe(), "0-100:5{50-150:9} 100-200:6{100-150:9}");
    EXPECT_EQ(host::Memory().liveBlocks, blocks - 1);
    // Only the address is compared: the piece's record is back at the front of the free list and
    // no longer an event to read.
    EXPECT_EQ(ChainFirst(&editList->freeList), piece);
}

TEST_F(PieceTest, WithoutARecordThePieceStaysWhole) {
    Targets("0-100:5 100-200:6", {VA12, VA12});
    EditEvent* piece = Piece(50, 150, A12);
    // Targets and Piece take records too, so the store is emptied only once they are done. With no
    // record for a copy, the piece goes into the list uncut, by its start time, and no target gets
    // a sub-event.
    LeaveRecords(0);
    AttachPiece(piece, targets(), editList);
    EXPECT_EQ(Describe(), "0-100:5 50-150:9 100-200:6");
    ExpectValid();
}

TEST_F(PieceTest, APieceAroundAMatchNeedsBothRecordsOrNone) {
    Targets("0-50:5 50-100:6 100-200:7", {V, VA12, V});
    EditEvent* piece = Piece(20, 150, A12);
    // One piece becomes three events here, a copy and the parts on either side, so two more
    // records are needed. With one, nothing is cut or attached, and that record must still be on
    // the free list.
    LeaveRecords(1);
    AttachPiece(piece, targets(), editList);
    EXPECT_EQ(Describe(), "0-50:5 20-150:9 50-100:6 100-200:7");
    EXPECT_NE(ChainFirst(&editList->freeList), ChainHead(&editList->freeList));
    ExpectValid();
}

}  // namespace
