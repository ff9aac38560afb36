// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Level envelopes: reading rubber bands, interpolated points and their rounding, splits, cuts.

#include "timeline/envelopes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "editlist/edit_list.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/test_host.h"

namespace {

using Points = std::vector<std::pair<int32_t, int16_t>>;

// Builds an envelope in a block just as large as its points need: 4 bytes plus 6 for each point,
// so 16 bytes for two. The growth tests depend on that size. The caller owns the block.
LevelEnvelope* MakeEnvelope(const Points& points) {
    const auto count = int32_t(points.size());
    auto* envelope = static_cast<LevelEnvelope*>(HostNewPointer(EnvelopeBytes(count)));
    envelope->count = count;
    EnvelopePoint* p = envelope->points;
    for (int32_t i = 0; i < count; ++i) {
        p[i].time = points[size_t(i)].first;
        p[i].level = points[size_t(i)].second;
    }
    return envelope;
}

Points PointsOf(const LevelEnvelope* envelope) {
    Points points;
    const EnvelopePoint* p = envelope->points;
    for (int32_t i = 0; i < envelope->count; ++i) {
        const int32_t time = p[i].time;  // packed fields: copy before binding
        const int16_t level = p[i].level;
        points.emplace_back(time, level);
    }
    return points;
}

// Each test ends with a check that the host got all its blocks back, so a test has to dispose of
// the envelopes it holds, and a block lost inside the tested code makes it fail.
class EnvelopeTest : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_TRUE(HostBlocksReturned()); }
    TestHost testHost;
};

struct InsertCase {
    const char* name;
    Points points;
    int32_t t;
    Points expected;
};

class InsertEnvelopePointCases : public EnvelopeTest,
                                 public ::testing::WithParamInterface<InsertCase> {};

// The insertion may return a different block, so the pointer passed in must not be used
// afterwards.
TEST_P(InsertEnvelopePointCases, InsertsTheRoundedLevel) {
    const InsertCase& c = GetParam();
    LevelEnvelope* envelope = InsertEnvelopePoint(MakeEnvelope(c.points), c.t);
    EXPECT_EQ(PointsOf(envelope), c.expected);
    HostDisposePointer(envelope);
}

// Levels between two points are interpolated, and a half goes up whichever way the line runs: 4 +
// 10 * 25 / 100 = 6.5 gives 7, and 14 - 2.5 = 11.5 gives 12. A new point inside silence gets level
// 1, not 0. A time that already has a point adds nothing, and a time outside the points copies the
// level of the nearest end.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, InsertEnvelopePointCases,
    ::testing::Values(
        InsertCase{"HalfRoundsUp", {{0, 4}, {100, 14}}, 25, {{0, 4}, {25, 7}, {100, 14}}},
        InsertCase{"Exact", {{0, 4}, {100, 14}}, 10, {{0, 4}, {10, 5}, {100, 14}}},
        InsertCase{"AtAPointChangesNothing", {{0, 4}, {100, 14}}, 100, {{0, 4}, {100, 14}}},
        InsertCase{"HalfRoundsUpGoingDown", {{0, 14}, {100, 4}}, 25, {{0, 14}, {25, 12}, {100, 4}}},
        InsertCase{"BelowHalfRoundsDown", {{0, 0}, {3, 10}}, 1, {{0, 0}, {1, 3}, {3, 10}}},
        InsertCase{"InsideSilenceIsOne", {{0, 0}, {50, 0}}, 20, {{0, 0}, {20, 1}, {50, 0}}},
        InsertCase{"FallingToZero", {{0, 20}, {10, 0}}, 9, {{0, 20}, {9, 2}, {10, 0}}},
        InsertCase{"AtTheLastPoint", {{0, 20}, {10, 0}}, 10, {{0, 20}, {10, 0}}},
        InsertCase{"BetweenLaterPoints",
                   {{0, 0}, {10, 10}, {30, 20}},
                   20,
                   {{0, 0}, {10, 10}, {20, 15}, {30, 20}}},
        InsertCase{
            "BeforeTheFirstTakesItsLevel", {{0, 4}, {100, 14}}, -5, {{-5, 4}, {0, 4}, {100, 14}}},
        InsertCase{
            "AfterTheLastTakesItsLevel", {{0, 4}, {100, 14}}, 150, {{0, 4}, {100, 14}, {150, 14}}}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

using EnvelopeGrowth = EnvelopeTest;

TEST_F(EnvelopeGrowth, AFullBlockMovesToANewOneWithItsPoints) {
    // Two points need 16 bytes; the host reserves no more, so the block cannot grow in place.
    LevelEnvelope* envelope = MakeEnvelope({{0, 4}, {100, 14}});
    // Read once the envelope exists, so the difference counts the insertion's requests alone.
    const int64_t requests = host::Memory().requests;
    LevelEnvelope* grown = InsertEnvelopePoint(envelope, 25);
    EXPECT_EQ(host::Memory().requests, requests + 1);
    EXPECT_EQ(PointsOf(grown), (Points{{0, 4}, {25, 7}, {100, 14}}));
    EXPECT_EQ(HostGetPointerSize(grown), 2 * 6 + 10);
    EXPECT_EQ(host::Memory().liveBlocks, 1);  // the old block went back
    HostDisposePointer(grown);
}

// A fourth point makes 28 bytes, which still fits the 32 reserved, so the pointer stays the same.
// The new level is 8 + 6 * 25 / 50 = 11.
TEST_F(EnvelopeGrowth, RoomInTheBlockIsUsedInPlace) {
    LevelEnvelope* envelope = MakeEnvelope({{0, 4}, {50, 8}, {100, 14}});  // 22 of 32 bytes
    LevelEnvelope* grown = InsertEnvelopePoint(envelope, 75);
    EXPECT_EQ(grown, envelope);
    EXPECT_EQ(PointsOf(grown), (Points{{0, 4}, {50, 8}, {75, 11}, {100, 14}}));
    HostDisposePointer(grown);
}

TEST_F(EnvelopeGrowth, RefusedBlockLeavesTheEnvelopeAsItWas) {
    LevelEnvelope* envelope = MakeEnvelope({{0, 4}, {100, 14}});
    // Set after the envelope is made, so that the refusal hits the request for a larger block. The
    // insertion reports this only through the missing point, which a caller can look for with
    // FindEnvelopePoint.
    host::RefuseRequest(1);
    LevelEnvelope* same = InsertEnvelopePoint(envelope, 25);
    EXPECT_EQ(same, envelope);
    EXPECT_EQ(PointsOf(same), (Points{{0, 4}, {100, 14}}));
    EXPECT_EQ(FindEnvelopePoint(same, 25), -1);
    HostDisposePointer(same);
}

struct SplitCase {
    const char* name;
    Points points;
    // The point at this index ends up in both parts: last in the head, and first, at time 0, in
    // the kept part.
    int16_t index;
    Points head;
    Points kept;
};

class SplitEnvelopeAtCases : public EnvelopeTest,
                             public ::testing::WithParamInterface<SplitCase> {};

// The head gets a new block and the rest stays in the old one. In the row Middle the cut is at
// time 30, so the kept points 30 and 60 become 0 and 30.
TEST_P(SplitEnvelopeAtCases, HeadGetsPointsUpToTheIndexAndTheRestIsRebased) {
    const SplitCase& c = GetParam();
    LevelEnvelope* envelope = MakeEnvelope(c.points);
    LevelEnvelope* head = nullptr;
    SplitEnvelopeAt(envelope, &head, c.index);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(PointsOf(head), c.head);
    EXPECT_EQ(PointsOf(envelope), c.kept);
    EXPECT_EQ(HostGetPointerSize(head), HostGetPointerSize(envelope));  // a block of full size
    HostDisposePointer(head);
    HostDisposePointer(envelope);
}

INSTANTIATE_TEST_SUITE_P(
    Envelopes, SplitEnvelopeAtCases,
    ::testing::Values(
        SplitCase{"Middle", {{0, 1}, {30, 2}, {60, 3}}, 1, {{0, 1}, {30, 2}}, {{0, 2}, {30, 3}}},
        SplitCase{"First", {{0, 1}, {30, 2}, {60, 3}}, 0, {{0, 1}}, {{0, 1}, {30, 2}, {60, 3}}},
        SplitCase{"Last", {{0, 1}, {30, 2}, {60, 3}}, 2, {{0, 1}, {30, 2}, {60, 3}}, {{0, 3}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// The refused block is the one for the head. Its points are lost, but the envelope is still cut
// and rebased, and the null head tells the caller that there is no first part.
TEST_F(EnvelopeTest, SplitWithoutABlockKeepsTheTailAndLeavesNoHead) {
    LevelEnvelope* envelope = MakeEnvelope({{0, 1}, {30, 2}, {60, 3}});
    LevelEnvelope* head = envelope;  // must not be left pointing at the envelope
    host::RefuseRequest(1);
    SplitEnvelopeAt(envelope, &head, 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(PointsOf(envelope), (Points{{0, 2}, {30, 3}}));
    HostDisposePointer(envelope);
}

// Provides two events of one edit list. The first runs from 100 to 200 while envelope times count
// from its start, so a cut at record time 150 means envelope time 50.
class EventEnvelopeTest : public EnvelopeTest {
  protected:
    void SetUp() override {
        editList = CreateEditList();
        ASSERT_NE(editList, nullptr);
        // Set before the first NewEvent so that both records come from one block; the count of
        // live blocks in the KeepFrom test relies on it.
        editList->recordsPerBlock = 4;
        event = NewEvent(editList);
        other = NewEvent(editList);
        event->recordIn = 100;
        event->recordOut = 200;
    }
    // Envelopes are disposed of while the events that point to them still exist, and the base
    // class checks for leftover blocks last. A test must not leave both events with the same
    // envelope, or it would be disposed of twice here.
    void TearDown() override {
        for (EditEvent* e : {event, other}) {
            for (LevelEnvelope* envelope : {e->gainEnvelope, e->keyLevel}) {
                if (envelope != nullptr) {
                    HostDisposePointer(envelope);
                }
            }
        }
        DisposeEditList(editList);
        EnvelopeTest::TearDown();
    }
    EditList* editList = nullptr;
    EditEvent* event = nullptr;
    EditEvent* other = nullptr;
};

// There is no point at the cut, so time 50 with level 5 is inserted first and then shared. The
// other event gets the part before the cut, and the event keeps the part after it. The insertion
// moves the two-point block, which leaves the pointer copied into the other event stale, so the
// split has to replace it.
TEST_F(EventEnvelopeTest, SplitGainEnvelopeBetweenPointsSharesTheCutPoint) {
    event->gainEnvelope = MakeEnvelope({{0, 0}, {100, 10}});
    other->gainEnvelope = event->gainEnvelope;  // a copy of the event, as the callers make it
    SplitGainEnvelope(event, other, 150);
    EXPECT_EQ(PointsOf(other->gainEnvelope), (Points{{0, 0}, {50, 5}}));
    EXPECT_EQ(PointsOf(event->gainEnvelope), (Points{{0, 5}, {50, 10}}));
    EXPECT_NE(other->gainEnvelope, event->gainEnvelope);
}

// The cut falls on the point at 40, so nothing is inserted, and the last point moves from 100 to
// 60.
TEST_F(EventEnvelopeTest, SplitKeyEnvelopeWorksOnTheKeyLevel) {
    event->keyLevel = MakeEnvelope({{0, 10}, {40, 10}, {100, 0}});
    SplitKeyEnvelope(event, other, 140);
    EXPECT_EQ(PointsOf(other->keyLevel), (Points{{0, 10}, {40, 10}}));
    EXPECT_EQ(PointsOf(event->keyLevel), (Points{{0, 10}, {60, 0}}));
    EXPECT_EQ(event->gainEnvelope, nullptr);
    EXPECT_EQ(other->gainEnvelope, nullptr);
}

TEST_F(EventEnvelopeTest, SplitOfAnEventWithoutEnvelopeDoesNothing) {
    const int64_t requests = host::Memory().requests;
    SplitGainEnvelope(event, other, 150);
    EXPECT_EQ(event->gainEnvelope, nullptr);
    EXPECT_EQ(other->gainEnvelope, nullptr);
    EXPECT_EQ(host::Memory().requests, requests);
}

// With no point at the cut there is nowhere to split. The event keeps its whole envelope, and the
// other event has to lose the shared pointer so that the block has one owner.
TEST_F(EventEnvelopeTest, SplitWhoseCutPointCannotBeAddedLeavesTheCopyWithoutEnvelope) {
    event->gainEnvelope = MakeEnvelope({{0, 0}, {100, 10}});
    other->gainEnvelope = event->gainEnvelope;
    host::RefuseRequest(1);
    SplitGainEnvelope(event, other, 150);
    EXPECT_EQ(other->gainEnvelope, nullptr);
    EXPECT_EQ(PointsOf(event->gainEnvelope), (Points{{0, 0}, {100, 10}}));
}

// Record time 175 is envelope time 75, where the level is 10 + 10 * 25 / 50 = 15. That point
// becomes the last and the one at 100 is dropped.
TEST_F(EventEnvelopeTest, TruncateKeepsThePartBeforeTheCut) {
    LevelEnvelope* envelope = MakeEnvelope({{0, 0}, {50, 10}, {100, 20}});
    TruncateEnvelopeAt(&envelope, 100, 175);
    EXPECT_EQ(PointsOf(envelope), (Points{{0, 0}, {50, 10}, {75, 15}}));
    HostDisposePointer(envelope);
}

// Record time 125 is envelope time 25 with level 5. It becomes time 0, and the later points move
// down by 25 too.
TEST_F(EventEnvelopeTest, KeepFromRebasesAndGivesThePartBeforeBack) {
    LevelEnvelope* envelope = MakeEnvelope({{0, 0}, {50, 10}, {100, 20}});
    KeepEnvelopeFrom(&envelope, 100, 125);
    EXPECT_EQ(PointsOf(envelope), (Points{{0, 5}, {25, 10}, {75, 20}}));
    EXPECT_EQ(host::Memory().liveBlocks, 3);  // the store, its record block and the envelope
    HostDisposePointer(envelope);
}

TEST_F(EventEnvelopeTest, FindEnvelopePointNamesTheIndexOrNone) {
    LevelEnvelope* envelope = MakeEnvelope({{0, 0}, {50, 10}, {100, 20}});
    EXPECT_EQ(FindEnvelopePoint(envelope, 50), 1);
    EXPECT_EQ(FindEnvelopePoint(envelope, 51), -1);
    EXPECT_EQ(FindEnvelopePoint(nullptr, 0), -1);
    HostDisposePointer(envelope);
}

/// A track record with a rubber band of the given maximum and points, in the host's tree.
ChunkHandle RecordWithBand(int16_t maximum, const Points& points, bool withBand = true) {
    const ChunkHandle record = host::AddChunk(0, ChunkId("TREC"), 0, std::vector<uint8_t>(10));
    if (!withBand) {
        return record;
    }
    const ChunkHandle band = host::AddChunk(
        record, ChunkId("RBND"), 0, {uint8_t(maximum & 0xFF), uint8_t(uint16_t(maximum) >> 8)});
    for (const auto& [time, level] : points) {
        // Time takes four bytes and level two, low byte first: time 100 with level 10 is stored as
        // 64 00 00 00 0A 00.
        const auto t = uint32_t(time);
        const auto l = uint16_t(level);
        host::AddChunk(band, ChunkId("RPNT"), 0,
                       {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24), uint8_t(l),
                        uint8_t(l >> 8)});
    }
    return record;
}

TEST_F(EventEnvelopeTest, RubberBandLevelsAboveTheMaximumAreLowered) {
    event->clipRecord = RecordWithBand(10, {{0, 4}, {30, 15}, {100, 10}});
    ReadGainEnvelope(event);
    ASSERT_NE(event->gainEnvelope, nullptr);
    EXPECT_EQ(PointsOf(event->gainEnvelope), (Points{{0, 4}, {30, 10}, {100, 10}}));
    EXPECT_EQ(HostGetPointerSize(event->gainEnvelope), EnvelopeBytes(3));
}

struct UnusableBand {
    const char* name;
    bool withBand;
    Points points;
};

class UnusableBandCases : public EventEnvelopeTest,
                          public ::testing::WithParamInterface<UnusableBand> {};

// A usable band has at least two points. With fewer, the event's clip record is set to 0, so the
// handle is kept in a local for the direct read at the end.
TEST_P(UnusableBandCases, MakeTheEventAFiller) {
    const ChunkHandle record = RecordWithBand(20, GetParam().points, GetParam().withBand);
    event->clipRecord = record;
    ReadGainEnvelope(event);
    EXPECT_EQ(event->clipRecord, 0);
    EXPECT_EQ(event->gainEnvelope, nullptr);
    EXPECT_EQ(ReadRubberBand(record), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Envelopes, UnusableBandCases,
                         ::testing::Values(UnusableBand{"NoBand", false, {}},
                                           UnusableBand{"NoPoints", true, {}},
                                           UnusableBand{"OnePoint", true, {{0, 10}}}),
                         [](const ::testing::TestParamInfo<UnusableBand>& info) {
                             return info.param.name;
                         });

// A refused block is treated differently from an unusable band: the clip record stays, so the
// event remains a clip and lacks just its levels.
TEST_F(EventEnvelopeTest, RefusedEnvelopeBlockKeepsTheClipWithoutLevels) {
    const ChunkHandle record = RecordWithBand(20, {{0, 10}, {100, 10}});
    event->clipRecord = record;
    host::RefuseRequest(1);
    ReadGainEnvelope(event);
    EXPECT_EQ(event->clipRecord, record);
    EXPECT_EQ(event->gainEnvelope, nullptr);
}

}  // namespace
