// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// B-roll dubs: which clip a reel conflict dubs, the source range, the dubs on the B reel and
// every use of the clip redirected to it.

#include "timeline/broll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tracks/list_fixture.h"

namespace {

// Checks the planning of B-roll dubs, needed when one edit has to read two items from the same
// reel at once. Tests lay out main events with transitions, keys and sub-events, run BuildBRoll,
// and look at the resulting dubs and the redirected items. A dub covers the source range of the
// uses of its clip plus 10 frames at each end, and the dubs lie one after another from position 0.
// Redirecting an item changes its reel name, tape start and source offset, but not its record
// times.
const TimecodeValue kBrollStart{108000, 0, 1};  // 01:00:00:00
const TimecodeValue kTape{216000, 0, 1};        // 02:00:00:00

class BRollTest : public ListFixture {
  protected:
    /// An item of clip `clip` on reel `reel` over [in, out) whose source starts at `source`.
    EditEvent* Use(int32_t in, int32_t out, int16_t clip, const char* reel, int32_t source,
                   int32_t trackKey = 0) {
        EditEvent* event = Event(in, out, 100 + clip);
        event->clipNumber = clip;
        event->fileChunk = 1;
        event->trackKey = trackKey;
        // Source time is record time minus sourceOffset. An item at 100 whose source starts at 500
        // gets 100 - 500 = -400, so frame 100 reads 100 + 400 = 500.
        event->sourceOffset = in - source;
        event->tapeStart = kTape;
        std::strncpy(event->reelName, reel, sizeof event->reelName - 1);
        return event;
    }
    EditEvent* Main(EditEvent* event) {
        InsertAfter(event, ChainLast(&editList->bList));
        return event;
    }
    /// A dissolve into `main` from `from` (a copy is taken, as the transition does).
    void Dissolve(EditEvent* main, const EditEvent* from, int32_t start, int32_t end) {
        auto* record =
            static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
        record->start = start;
        record->end = end;
        std::memcpy(record->code, "DISS", 4);
        // The outgoing side is an event of its own, so a plan that dubs this clip has to redirect
        // the copy as well as the event on the main list.
        record->outgoing = NewEvent(editList);
        CopyEvent(record->outgoing, from);
        main->transition = record;
    }
    static void Sub(EditEvent* main, EditEvent* sub) {
        InsertAfter(sub, ChainLast(&main->subEvents));
    }

    void Plan() { BuildBRoll(editList, &kBrollStart); }

    std::vector<EditEvent*> Dubs() {
        std::vector<EditEvent*> dubs;
        for (EditEvent* d = ChainFirst(&editList->brollList); d != ChainHead(&editList->brollList);
             d = d->next) {
            dubs.push_back(d);
        }
        return dubs;
    }

    static bool OnBReel(const EditEvent* item) {
        return std::string(item->reelName) == "B.REEL" &&
               std::memcmp(&item->tapeStart, &kBrollStart, sizeof kBrollStart) == 0;
    }
    /// Source time of an item at record time t.
    static int32_t SourceAt(const EditEvent* item, int32_t t) { return t - item->sourceOffset; }
};

// The dissolve needs clips 1 and 2 from TAPE1 at the same time. Track key 1 on the incoming event
// makes clip 2 the one to dub, and its later use at 300 moves along although it has no conflict of
// its own.
TEST_F(BRollTest, DissolveIntoTrackBDubsTheIncomingClip) {
    EditEvent* p = Main(Use(0, 100, 1, "TAPE1", 1000, 0));
    EditEvent* q = Main(Use(100, 200, 2, "TAPE1", 500, 1));
    Dissolve(q, p, 100, 130);
    EditEvent* again = Main(Use(300, 400, 2, "TAPE1", 700, 1));
    Plan();

    const std::vector<EditEvent*> dubs = Dubs();
    ASSERT_EQ(dubs.size(), 1u);
    EditEvent* dub = dubs[0];
    EXPECT_EQ(dub->clipNumber, 2);
    EXPECT_STREQ(dub->reelName, "TAPE1");  // the source tape that is copied
    EXPECT_EQ(std::memcmp(&dub->tapeStart, &kTape, sizeof kTape), 0);
    EXPECT_EQ(dub->transition, nullptr);
    // Source 500 to 800, padded: 490 to 810 on B reel positions 0 to 320.
    EXPECT_EQ(dub->recordIn, 0);
    EXPECT_EQ(dub->recordOut, 320);
    EXPECT_EQ(SourceAt(dub, 0), 490);

    EXPECT_TRUE(OnBReel(q));
    EXPECT_TRUE(OnBReel(again));
    EXPECT_EQ(SourceAt(q, 100), 10);  // source 500 now lies at B reel position 10
    EXPECT_EQ(SourceAt(again, 300), 210);
    EXPECT_STREQ(p->reelName, "TAPE1");
    EXPECT_STREQ(q->transition->outgoing->reelName, "TAPE1");
    EXPECT_EQ(q->inBroll, 1);
    EXPECT_EQ(p->inBroll, 0);
}

// With track key 0 on the incoming event the choice turns round: the outgoing clip is dubbed, and
// both its main event and the copy in the transition are redirected.
TEST_F(BRollTest, DissolveIntoTrackADubsTheOutgoingClip) {
    EditEvent* p = Main(Use(0, 100, 1, "TAPE1", 1000, 1));
    EditEvent* q = Main(Use(100, 200, 2, "TAPE1", 500, 0));
    Dissolve(q, p, 100, 130);
    Plan();

    ASSERT_EQ(Dubs().size(), 1u);
    EXPECT_EQ(Dubs()[0]->clipNumber, 1);
    EXPECT_TRUE(OnBReel(p));
    EXPECT_TRUE(OnBReel(q->transition->outgoing));
    EXPECT_STREQ(q->reelName, "TAPE1");
    // P plays source 1000 to 1100; the dissolve reads it from 1100 to 1130.
    EXPECT_EQ(Dubs()[0]->recordOut, 150);
    // The dub starts at source 990, ten frames before 1000, so source 1100, where the dissolve
    // begins, lies at 1100 - 990 = 110.
    EXPECT_EQ(SourceAt(q->transition->outgoing, 100), 110);
}

// The parameter tells whether the planner gets the memory for its index. Both ways must lead to
// the same plan.
class ThreeUses : public BRollTest, public ::testing::WithParamInterface<bool> {};

// The three main uses read sources 100 to 150, 400 to 420 and 130 to 200. One dub spans the lowest
// start to the highest end, gaps included: 100 to 420, padded to 90 to 430, which is 340 frames.
TEST_P(ThreeUses, OneDubCoversEveryUseAndEachIsShifted) {
    EditEvent* first = Main(Use(0, 50, 7, "CAM", 100, 1));
    first->keyEvent = Use(0, 50, 8, "cam", 0);  // same reel, another case
    EditEvent* second = Main(Use(50, 70, 7, "CAM", 400, 1));
    EditEvent* third = Main(Use(70, 140, 7, "CAM", 130, 1));
    EditEvent* alsoUnderThird = Use(70, 140, 7, "CAM", 5000);  // only an edit's first use counts
    Sub(third, alsoUnderThird);
    first->channels = CH_V;
    second->channels = CH_V | CH_A1;
    if (!GetParam()) {
        host::RefuseAbove(100000);  // no index: every conflict walks the main list
    }
    Plan();

    ASSERT_EQ(Dubs().size(), 1u);
    EditEvent* dub = Dubs()[0];
    EXPECT_EQ(dub->recordIn, 0);
    EXPECT_EQ(dub->recordOut, 340);
    EXPECT_EQ(SourceAt(dub, 0), 90);
    EXPECT_EQ(dub->channels, CH_V | CH_A1);
    EXPECT_EQ(SourceAt(first, 0), 100 - 90);
    EXPECT_EQ(SourceAt(second, 50), 400 - 90);
    EXPECT_EQ(SourceAt(third, 70), 130 - 90);
    EXPECT_EQ(first->recordIn, 0);
    EXPECT_EQ(third->recordOut, 140);
    for (EditEvent* use : {first, second, third}) {
        EXPECT_TRUE(OnBReel(use));
        EXPECT_EQ(use->inBroll, 1);
    }
    EXPECT_STREQ(first->keyEvent->reelName, "cam");
    EXPECT_STREQ(alsoUnderThird->reelName, "CAM");
}

INSTANTIATE_TEST_SUITE_P(BRoll, ThreeUses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithIndex" : "WithoutIndex";
                         });

// Clip 1 starts at source 0 and still gets both pads, so its dub holds -10 to 110 and fills
// positions 0 to 120. Clip 3 reads 1000 to 1060, padded to 990 to 1070, and takes the next 80.
TEST_F(BRollTest, TheSecondDubStartsWhereTheFirstEnds) {
    EditEvent* a = Main(Use(0, 100, 1, "TAPE1", 0, 1));
    a->keyEvent = Use(0, 100, 2, "TAPE1", 0);
    EditEvent* b = Main(Use(100, 160, 3, "TAPE2", 1000, 1));
    b->keyEvent = Use(100, 160, 4, "TAPE2", 0);
    Plan();

    const std::vector<EditEvent*> dubs = Dubs();
    ASSERT_EQ(dubs.size(), 2u);
    EXPECT_EQ(dubs[0]->recordOut, 120);
    EXPECT_EQ(dubs[1]->recordIn, 120);
    EXPECT_EQ(dubs[1]->recordOut, 120 + 80);
    EXPECT_EQ(SourceAt(dubs[1], 120), 990);
    EXPECT_EQ(SourceAt(b, 100), 120 + 10);  // source 1000 lies 10 frames into the second dub
}

// SND and snd count as one reel. The dub carries A2 alone, because the channels of the earlier
// sound, a different clip, do not go into it.
TEST_F(BRollTest, TwoSoundsOfOneReelUnderAnEditDubTheLaterOne) {
    EditEvent* main = Main(Use(0, 100, 1, "PIC", 0, 1));
    EditEvent* first = Use(0, 100, 3, "SND", 40);
    EditEvent* later = Use(0, 100, 4, "snd", 300);
    first->channels = CH_A1;
    later->channels = CH_A2;
    Sub(main, first);
    Sub(main, later);
    Plan();

    ASSERT_EQ(Dubs().size(), 1u);
    EXPECT_EQ(Dubs()[0]->clipNumber, 4);
    EXPECT_EQ(Dubs()[0]->channels, CH_A2);
    EXPECT_TRUE(OnBReel(later));
    EXPECT_STREQ(first->reelName, "SND");
    EXPECT_STREQ(main->reelName, "PIC");
    EXPECT_EQ(SourceAt(later, 0), 10);
}

// An empty range at source 250 still gives a dub: 240 to 260, just the two pads, with the item
// pointing at its middle.
TEST_F(BRollTest, UsesOfLengthZeroDubOnlyThePadding) {
    EditEvent* main = Main(Use(100, 100, 5, "TAPE1", 250, 1));
    main->keyEvent = Use(100, 100, 6, "TAPE1", 0);
    Plan();

    ASSERT_EQ(Dubs().size(), 1u);
    EXPECT_EQ(Dubs()[0]->recordOut - Dubs()[0]->recordIn, 20);
    EXPECT_EQ(SourceAt(Dubs()[0], 0), 240);
    EXPECT_EQ(SourceAt(main, 100), 10);
}

TEST_F(BRollTest, NoRecordForADubLeavesEverythingAsItWas) {
    EditEvent* main = Main(Use(0, 100, 1, "TAPE1", 0, 1));
    main->keyEvent = Use(0, 100, 2, "TAPE1", 0);
    const int32_t offset = main->sourceOffset;
    // Both steps are needed: with no free record left and host requests refused, the dub cannot
    // get a record. The items are made earlier because they need records too.
    DrainFreeList();
    host::RefuseAbove(0);
    Plan();

    EXPECT_TRUE(Dubs().empty());
    EXPECT_STREQ(main->reelName, "TAPE1");
    EXPECT_EQ(main->sourceOffset, offset);
    EXPECT_EQ(main->inBroll, 0);
}

TEST_F(BRollTest, MoveToBReelRedirectsOneItem) {
    EditEvent* dub = Use(200, 300, 1, "TAPE1", 0);
    dub->channels = CH_V;
    EditEvent* item = Use(0, 50, 1, "TAPE1", 80);
    item->channels = CH_A1 | CH_A2;
    // The 60 is the source time at the start of the dub, which lies at position 200. Source 80 is
    // 20 frames in and lands at 220. The dub's own offset, which would put source 0 there, plays
    // no part.
    MoveToBReel(dub, 60, item, &kBrollStart);
    EXPECT_EQ(dub->channels, CH_V | CH_A1 | CH_A2);
    EXPECT_TRUE(OnBReel(item));
    EXPECT_EQ(SourceAt(item, 0), 80 - 60 + 200);
}

/// One main event M (clip 1) with, optionally, an outgoing copy O (clip 2), a key K (clip 3)
/// and sub-events (clips 4, 5, ...), each on the reel named; "" is no reel, null no item.
struct ConflictCase {
    const char* name;
    // Decides which side of a conflict is dubbed. With a dissolve, 0 picks the outgoing clip and 1
    // or 5 the main one; with a key, 1 picks the main clip and 5 the key clip.
    int32_t trackKey;
    const char* main;
    const char* outgoing;
    const char* key;
    std::vector<const char*> subs;
    int16_t dubbed;  // 0: no conflict
};

class ConflictRules : public BRollTest, public ::testing::WithParamInterface<ConflictCase> {};

// The transition is looked at before the key. In the row TransitionBeforeKey all three items are
// on R, yet the edit gets a single dub, of the outgoing clip 2.
TEST_P(ConflictRules, TheFirstRuleThatAppliesNamesTheClip) {
    const ConflictCase& c = GetParam();
    EditEvent* m = Main(Use(0, 100, 1, c.main, 0, c.trackKey));
    if (c.outgoing != nullptr) {
        Dissolve(m, Use(0, 100, 2, c.outgoing, 0), 0, 20);
    }
    if (c.key != nullptr) {
        m->keyEvent = Use(0, 100, 3, c.key, 0);
    }
    // Sub-events are numbered from 4 in list order. In the row TwoSubs the reels U, V and u belong
    // to clips 4, 5 and 6, and the later of the matching pair, 6, is dubbed.
    int16_t clip = 4;
    for (const char* reel : c.subs) {
        Sub(m, Use(0, 100, clip++, reel, 0));
    }
    Plan();

    if (c.dubbed == 0) {
        EXPECT_TRUE(Dubs().empty());
    } else {
        ASSERT_EQ(Dubs().size(), 1u);
        EXPECT_EQ(Dubs()[0]->clipNumber, c.dubbed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BRoll, ConflictRules,
    ::testing::Values(ConflictCase{"TransitionIntoKey1", 1, "R", "R", nullptr, {}, 1},
                      ConflictCase{"TransitionIntoKey5", 5, "R", "R", nullptr, {}, 1},
                      ConflictCase{"TransitionIntoKey0", 0, "R", "R", nullptr, {}, 2},
                      ConflictCase{"TransitionBeforeKey", 0, "R", "R", "R", {}, 2},
                      ConflictCase{"KeyOverKey1", 1, "R", nullptr, "R", {}, 1},
                      ConflictCase{"KeyOverKey5", 5, "R", nullptr, "R", {}, 3},
                      ConflictCase{"SubOfTheMainReel", 1, "R", nullptr, nullptr, {"S", "R"}, 5},
                      ConflictCase{"SubOfTheOutgoingReel", 1, "R", "S", nullptr, {"T", "S"}, 5},
                      ConflictCase{"SubOfTheKeyReel", 1, "R", nullptr, "K", {"K"}, 4},
                      ConflictCase{"TwoSubs", 1, "R", "S", "T", {"U", "V", "u"}, 6},
                      ConflictCase{"DifferentReels", 1, "R", "S", "T", {"U", "V"}, 0},
                      ConflictCase{"EmptyReelsNeverConflict", 1, "", "", "", {"", ""}, 0}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return info.param.name; });

}  // namespace
