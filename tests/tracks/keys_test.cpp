// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Key events: superimpose clips cut at the main events they span and linked to them, gaps
// under keys made black, and main events cut where a fading key begins or ends.

#include "tracks/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tracks/layer_fixture.h"

namespace {

/// A superimpose event; without levels it is a filler.
struct KeySpec {
    int32_t in, out;
    // Point times count from the key's own in, so the last one equals out minus in: levels for a
    // key at 50-250 end at 200.
    Points levels;
};

// Fits a key 60 frames long, such as 20-80, and holds one level throughout, so no fade can cause a
// cut.
const Points kFlat60 = {{0, 10}, {60, 10}};

class KeyTest : public LayerFixture {
  protected:
    EventChain* mainList() { return &editList->bList; }
    EventChain* keys() { return &editList->superimposeLists[0]; }

    void AddKeys(const std::vector<KeySpec>& specs) {
        ChunkHandle clip = 20;
        for (const KeySpec& k : specs) {
            // Fillers get clip 0 and no envelope and use up no number, so keyed events count 20,
            // 21 and so on whatever lies between them.
            Append(keys(),
                   k.levels.empty() ? Event(k.in, k.out, 0) : Keyed(k.in, k.out, clip++, k.levels));
        }
    }

    // These checks hold for each test, also when records run out: no key may stay on the key list,
    // and the main chain must still link up both ways.
    void Attach() {
        AttachKeys(mainList(), keys(), editList);
        EXPECT_TRUE(ChainEmpty(keys()));
        EXPECT_TRUE(ValidChain(mainList()));
    }

    /// The key-level points of the key linked to the main event starting at `in`.
    Points KeyLevels(int32_t in) {
        // At returns the first match, which matters when a zero-length head shares its start with
        // the rest. A missing event or key gives no points, so the comparison fails instead of a
        // null pointer being read.
        EditEvent* event = At(mainList(), in);
        return event == nullptr || event->keyEvent == nullptr ? Points{}
                                                              : PointsOf(event->keyEvent->keyLevel);
    }

    // The record is a host block that teardown disposes through the main event holding it, so
    // exactly one event may hold it at the end. An event must already start at `in`; call this
    // after Fill.
    TransitionRecord* GiveTransition(int32_t in) {
        auto* record =
            static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
        At(mainList(), in)->transition = record;
        return record;
    }
};

// `main` is text for Fill, and `expected` is what DescribeKeys prints, with the key's in and out
// in brackets.
struct KeyCase {
    const char* name;
    const char* main;
    std::vector<KeySpec> keys;
    const char* expected;
};

class KeyCases : public KeyTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCases, LinksEachKeyToTheMainEventsUnderIt) {
    Fill(mainList(), GetParam().main);
    AddKeys(GetParam().keys);
    Attach();
    EXPECT_EQ(DescribeKeys(mainList()), GetParam().expected);
}

// A main event links to one key, so an event under two keys is cut where the earlier key ends.
// Fades decide other cuts: for the key at 100-160, fading in over 15 frames, a fade-out from 45 is
// also 15 long and cuts nothing, while one from 40 lasts 20 and cuts at 100 + 40 = 140. On 16
// bits, 65566 - 20 = 65546 leaves 10, equal to the fade-in, but 65565 - 20 leaves 9, so that key
// is cut at 20.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCases,
    ::testing::Values(
        KeyCase{"InsideOneEvent", "0-100:5", {{20, 80, kFlat60}}, "0-100:5[20-80]"},
        KeyCase{"OverThreeEvents",
                "0-100:5 100-200:6 200-300:7",
                {{50, 250, {{0, 10}, {200, 10}}}},
                "0-100:5[50-100] 100-200:6[100-200] 200-300:7[200-250]"},
        KeyCase{"OverPartOfAGap",
                "0-100:5 100-200:0 200-300:6",
                {{120, 150, {{0, 10}, {30, 10}}}},
                "0-100:5 100-200:-1[120-150] 200-300:6"},
        KeyCase{"FromAGapIntoAClip",
                "0-100:0 100-200:6",
                {{50, 150, {{0, 10}, {100, 10}}}},
                "0-100:-1[50-100] 100-200:6[100-150]"},
        KeyCase{"TwoKeysOverOneLongEvent",
                "0-300:5",
                {{50, 100, {{0, 10}, {50, 10}}}, {100, 150, {}}, {150, 200, {{0, 10}, {50, 10}}}},
                "0-100:5[50-100] 100-300:5[150-200]"},
        KeyCase{"TwoKeysBackToBack",
                "0-300:5",
                {{50, 100, {{0, 10}, {50, 10}}}, {100, 150, {{0, 10}, {50, 10}}}},
                "0-100:5[50-100] 100-300:5[100-150]"},
        KeyCase{"KeyEndingWhereItsEventEnds",
                "0-100:5 100-200:6",
                {{50, 100, {{0, 10}, {50, 10}}}, {120, 150, {{0, 10}, {30, 10}}}},
                "0-100:5[50-100] 100-200:6[120-150]"},
        KeyCase{"SymmetricFadesLeaveTheEventWhole",
                "0-300:5",
                {{100, 160, {{0, 0}, {15, 10}, {45, 10}, {60, 0}}}},
                "0-300:5[100-160]"},
        KeyCase{"LongerFadeOutSplitsWhereItBegins",
                "0-300:5",
                {{100, 160, {{0, 0}, {15, 10}, {40, 10}, {60, 0}}}},
                "0-140:5[100-140] 140-300:5[140-160]"},
        KeyCase{"ShorterFadeOutSplitsWhereItBegins",
                "0-300:5",
                {{100, 160, {{0, 0}, {15, 10}, {50, 10}, {60, 0}}}},
                "0-150:5[100-150] 150-300:5[150-160]"},
        KeyCase{"FadeOutOnlyThirtyFramesIn",
                "0-100:5 100-300:6",
                {{130, 200, {{0, 10}, {50, 10}, {70, 0}}}},
                "0-100:5 100-130:6 130-300:6[130-200]"},
        KeyCase{"FadeOutOnlyFromTheEventsStart",
                "0-100:5 100-300:6",
                {{100, 200, {{0, 10}, {80, 10}, {100, 0}}}},
                "0-100:5 100-300:6[100-200]"},
        KeyCase{"FadeInOnlyEndingInside",
                "0-300:5",
                {{100, 200, {{0, 0}, {20, 10}, {100, 10}}}},
                "0-200:5[100-200] 200-300:5"},
        KeyCase{"FadeInOnlyEndingWithTheEvent",
                "0-200:5 200-300:6",
                {{100, 200, {{0, 0}, {20, 10}, {100, 10}}}},
                "0-200:5[100-200] 200-300:6"},
        // The fade test works on 16-bit words: a fade-out 65,536 frames longer than the
        // fade-in counts as just as long.
        KeyCase{"FadesEqualOnSixteenBits",
                "0-100000:5",
                {{0, 65566, {{0, 0}, {10, 10}, {20, 10}, {65566, 0}}}},
                "0-100000:5[0-65566]"},
        KeyCase{"FadesUnequalOnSixteenBits",
                "0-100000:5",
                {{0, 65565, {{0, 0}, {10, 10}, {20, 10}, {65565, 0}}}},
                "0-20:5[0-20] 20-100000:5[20-65565]"},
        // Keys that overlap (the stacking never leaves them so) still find the first main
        // event that ends after them, as a search from the start of the list would.
        KeyCase{"AnOverlappingKeyFindsTheHeadMadeForTheOneBefore",
                "0-300:5",
                {{50, 100, {{0, 10}, {50, 10}}}, {80, 120, {{0, 10}, {40, 10}}}},
                "0-100:5[80-100] 100-300:5[100-120]"},
        KeyCase{"FillersOnlyLeaveTheListAsItWas",
                "0-100:5 100-200:0",
                {{0, 200, {}}},
                "0-100:5 100-200:0"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(KeyTest, EachPieceOfASpanningKeyHasItsShareOfTheLevels) {
    Fill(mainList(), "0-100:5 100-200:6 200-300:7");
    AddKeys({{50, 250, {{0, 0}, {200, 10}}}});
    Attach();
    // The level rises by 10 over 200 frames. The cut at 100 is 50 frames into the key, where 2.5
    // rounds to 3, and both neighbours carry that value at the joint. Each piece's times start
    // again at 0.
    EXPECT_EQ(KeyLevels(0), (Points{{0, 0}, {50, 3}}));
    EXPECT_EQ(KeyLevels(100), (Points{{0, 3}, {100, 8}}));
    EXPECT_EQ(KeyLevels(200), (Points{{0, 8}, {50, 10}}));
    // Compares the pointers, not the points: teardown disposes the envelope of each linked key, so
    // two pieces sharing one block would release it twice.
    EXPECT_NE(At(mainList(), 0)->keyEvent->keyLevel, At(mainList(), 100)->keyEvent->keyLevel);
}

TEST_F(KeyTest, AnUnevenFadeIsCutIntoTwoKeys) {
    Fill(mainList(), "0-300:5");
    AddKeys({{100, 160, {{0, 0}, {15, 10}, {40, 10}, {60, 0}}}});
    Attach();
    // The fade-out lasts 60 - 40 = 20 frames against 15 for the fade-in, so the key is cut at its
    // frame 40. That point ends the first key and, rebased to 0, begins the second.
    EXPECT_EQ(KeyLevels(0), (Points{{0, 0}, {15, 10}, {40, 10}}));
    EXPECT_EQ(KeyLevels(140), (Points{{0, 10}, {20, 0}}));
}

TEST_F(KeyTest, ADissolveAndAKeyStartingTogetherGetAnEmptyHead) {
    Fill(mainList(), "0-100:5 100-300:6");
    TransitionRecord* dissolve = GiveTransition(100);
    AddKeys({{100, 200, {{0, 10}, {100, 10}}}});
    Attach();
    // The dissolve stays on a head that ends where it begins, 100-100, and the key goes to the
    // event after it, so one event never carries both.
    EXPECT_EQ(DescribeKeys(mainList()), "0-100:5 100-100:6 100-300:6[100-200]");
    EditEvent* head = At(mainList(), 100);
    EXPECT_EQ(head->transition, dissolve);
    EXPECT_EQ(head->keyEvent, nullptr);
    EXPECT_EQ(head->next->transition, nullptr);
}

TEST_F(KeyTest, OnlyTheFirstPieceOfASplitEventKeepsItsTransitionAndGains) {
    Fill(mainList(), "0-300:5");
    TransitionRecord* dissolve = GiveTransition(0);
    At(mainList(), 0)->gainEnvelope = Envelope({{0, 0}, {300, 20}});
    AddKeys({{50, 100, {{0, 10}, {50, 10}}}, {150, 200, {{0, 10}, {50, 10}}}});
    Attach();
    // Cut for the second key at 100, then for the dissolve where the first key begins.
    EXPECT_EQ(DescribeKeys(mainList()), "0-50:5 50-100:5[50-100] 100-300:5[150-200]");
    EXPECT_EQ(At(mainList(), 0)->transition, dissolve);
    EXPECT_EQ(At(mainList(), 50)->transition, nullptr);
    EXPECT_EQ(At(mainList(), 100)->transition, nullptr);
    // The order of the cuts shows in the rounding. The cut at 100 gives 6.67, stored as 7; the cut
    // at 50 then lies halfway between 0 and 7, and 3.5 becomes 4. Taken straight from the full
    // envelope it would be 3.33, giving 3.
    EXPECT_EQ(PointsOf(At(mainList(), 0)->gainEnvelope), (Points{{0, 0}, {50, 4}}));
    EXPECT_EQ(PointsOf(At(mainList(), 50)->gainEnvelope), (Points{{0, 4}, {50, 7}}));
    EXPECT_EQ(PointsOf(At(mainList(), 100)->gainEnvelope), (Points{{0, 7}, {200, 20}}));
}

TEST_F(KeyTest, WhenRecordsRunOutTheKeyStaysWholeAndLaterKeysGoBack) {
    Fill(mainList(), "0-100:5 100-200:6 200-300:7");
    AddKeys({{50, 250, {{0, 10}, {200, 10}}}, {260, 280, {{0, 10}, {20, 10}}}});
    // Must follow Fill and AddKeys, which take records themselves. The first key then links uncut
    // to 0-100 although it runs on to 250, and the second stays unlinked although it lies wholly
    // inside 200-300.
    LeaveRecords(0);
    Attach();
    EXPECT_EQ(DescribeKeys(mainList()), "0-100:5[50-250] 100-200:6 200-300:7");
    EXPECT_EQ(KeyLevels(0), (Points{{0, 10}, {200, 10}}));
}

TEST_F(KeyTest, WithoutARecordAFadingKeysEventStaysWhole) {
    Fill(mainList(), "0-100:5 100-300:6");
    AddKeys({{130, 200, {{0, 10}, {50, 10}, {70, 0}}}});
    LeaveRecords(0);
    Attach();
    // With a record to spare, the fade-out-only key would have its event cut at 130, where the key
    // begins.
    EXPECT_EQ(DescribeKeys(mainList()), "0-100:5 100-300:6[130-200]");
}

TEST_F(KeyTest, AnUnevenFadeNeedsBothRecordsOrNone) {
    Fill(mainList(), "0-300:5");
    AddKeys({{100, 160, {{0, 0}, {15, 10}, {40, 10}, {60, 0}}}});
    // Cutting here takes two records, one for the second main event and one for the second key.
    // With a single one neither cut may happen, and the last check finds that record still on the
    // free list.
    LeaveRecords(1);
    Attach();
    EXPECT_EQ(DescribeKeys(mainList()), "0-300:5[100-160]");
    EXPECT_EQ(KeyLevels(0), (Points{{0, 0}, {15, 10}, {40, 10}, {60, 0}}));
    EXPECT_NE(ChainFirst(&editList->freeList), ChainHead(&editList->freeList));
}

}  // namespace
