// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Runs of pieces attached on the stretch they can reach give what AttachPiece gives on the
// whole list.

#include "tracks/piece_run.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/tracks/audio_fixture.h"
#include "tracks/pieces.h"

namespace {

struct Piece {
    int32_t in, out;
    uint16_t channels;
};

class PieceRunTest : public AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        editList->recordsPerBlock = 4096;
    }

    /// The same target list on A and B: events with these spans and masks, in this order.
    void Targets(const std::vector<Piece>& events) {
        ChunkHandle clip = 100;
        for (const Piece& p : events) {
            for (EventChain* list : {&editList->aList, &editList->bList}) {
                Add(list, p.in, p.out, clip, {}, p.channels);
            }
            ++clip;
        }
    }

    /// Each piece attached to A by AttachPiece on the whole list, and to B by a run.
    void Attach(const std::vector<Piece>& pieces) {
        PieceRun run;
        StartPieceRun(&run, &editList->bList);
        ChunkHandle clip = 1;
        for (const Piece& p : pieces) {
            const Points band = {{0, 10}, {p.out - p.in, 20}};
            AttachPiece(Clip(p.in, p.out, clip, band, p.channels), &editList->aList, editList);
            AttachNextPiece(&run, Clip(p.in, p.out, clip, band, p.channels), editList);
            ++clip;
        }
    }

    void ExpectSameLists() {
        EXPECT_EQ(Shape(&editList->bList), Shape(&editList->aList));
        EXPECT_EQ(Levels(&editList->bList), Levels(&editList->aList));
        ExpectValidChain(&editList->aList);
    }
};

TEST_F(PieceRunTest, PiecesInTimeOrderOverAPictureList) {
    Targets({{0, 100, 19}, {100, 200, 16}, {200, 300, 19}, {300, 400, 19}, {400, 500, 16}});
    Attach(
        {{50, 150, 3}, {100, 150, 3}, {120, 260, 3}, {250, 450, 3}, {450, 480, 3}, {480, 600, 3}});
    ExpectSameLists();
}

TEST_F(PieceRunTest, AnEarlierPieceStartsTheStretchAgain) {
    Targets({{0, 100, 19}, {100, 200, 19}, {200, 300, 19}});
    Attach({{250, 280, 3}, {20, 150, 3}, {10, 30, 12}, {150, 260, 3}});
    ExpectSameLists();
}

TEST_F(PieceRunTest, APieceLeftBeforeTheStretchMeetsTheNextPiece) {
    // The first piece is left where the list has a gap, just before the stretch it was given.
    Targets({{0, 40, 19}, {60, 100, 19}});
    Attach({{45, 80, 3}, {50, 70, 3}});
    ExpectSameLists();
}

TEST_F(PieceRunTest, AListOutOfOrderIsTakenWhole) {
    Targets({{0, 100, 19}, {200, 300, 19}, {100, 200, 19}});
    Attach({{50, 250, 3}, {150, 180, 3}});
    ExpectSameLists();
}

TEST_F(PieceRunTest, GeneratedListsAndPiecesGiveTheSameResult) {
    std::mt19937 random(20240611);
    auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const uint16_t masks[] = {16, 19, 3, 12, 31, 1};
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        for (EventChain* list : {&editList->aList, &editList->bList}) {
            while (EditEvent* e = TakeFirst(ChainHead(list))) {
                while (EditEvent* sub = TakeFirst(ChainHead(&e->subEvents))) {
                    ReleaseEvent(editList, sub);
                }
                if (e->gainEnvelope != nullptr) {
                    HostDisposePointer(e->gainEnvelope);
                    e->gainEnvelope = nullptr;
                }
                ReleaseEvent(editList, e);
            }
        }
        // A list with now and then a gap, and now and then a longer event starting where
        // one of them starts (as an earlier remainder piece would), so record outs are not
        // in order.
        std::vector<Piece> targets;
        for (int32_t in = 0; in < 600;) {
            const int32_t out = in + pick(0, 60);
            targets.push_back({in, out, masks[pick(0, 5)]});
            if (pick(0, 4) == 0) {
                targets.push_back({in, in + pick(0, 150), masks[pick(0, 5)]});
            }
            in = (out == in ? in + 1 : out) + (pick(0, 5) == 0 ? pick(1, 20) : 0);
        }
        Targets(targets);
        std::vector<Piece> pieces;
        for (int32_t in = 0; in < 600; in += pick(0, 40)) {
            const int32_t start = pick(0, 9) == 0 ? pick(0, 600) : in;  // sometimes earlier
            pieces.push_back({start, start + pick(0, 120), masks[pick(2, 5)]});
        }
        Attach(pieces);
        ExpectSameLists();
        if (HasFailure()) {
            break;
        }
    }
}

}  // namespace
