// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Superimpose layering: clips cut to their visible key levels, lower layers covered by higher
// ones, the layers stacked into one list, and transitions under superimposed clips.

#include "timeline/superimpose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/tracks/layer_fixture.h"

namespace {

/// Events with their key levels: "10-50:5(0@0 10@10)"; no parentheses without an envelope.
std::string DescribeLevels(EventChain* list) {
    std::string text;
    for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
        text += text.empty() ? "" : " ";
        text += std::to_string(e->recordIn) + "-" + std::to_string(e->recordOut) + ":" +
                std::to_string(e->clipRecord);
        if (e->keyLevel != nullptr) {
            text += "(";
            for (int32_t i = 0; i < e->keyLevel->count; ++i) {
                // The level is printed first, the other way round from Points, which holds {time,
                // level}. Times count from the clip's own start, so the point {30, 0} of a clip at
                // 100 prints as 0@30 and stands at record 130.
                text += (i == 0 ? "" : " ") + std::to_string(e->keyLevel->points[i].level) + "@" +
                        std::to_string(e->keyLevel->points[i].time);
            }
            text += ")";
        }
    }
    return text;
}

/// Transition items with their codes: "90-100:3 DISS".
std::string DescribeCodes(EventChain* list) {
    std::string text;
    for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
        text += text.empty() ? "" : " ";
        text += std::to_string(e->recordIn) + "-" + std::to_string(e->recordOut) + ":" +
                std::to_string(e->clipRecord);
        if (e->clipRecord != 0) {
            text += " " + std::string(e->effectCode, 4);
        }
    }
    return text;
}

// --- SplitAtZeroKeyLevel ---------------------------------------------------------------

struct ZeroCase {
    const char* name;
    int32_t in, out;
    Points levels;
    const char* expected;
};

class ZeroKeyLevelCases : public LayerFixture, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroKeyLevelCases, KeepsOnlyWhereTheKeyIsVisible) {
    const ZeroCase& c = GetParam();
    // The fillers on both sides show that only the clip changes: where a part of it is removed,
    // they keep their ends and the list has a gap.
    EventChain* list = &editList->superimposeLists[0];
    Fill(list, "0-" + std::to_string(c.in) + ":0");
    EditEvent* clip = Append(list, Event(c.in, c.out, 5));
    Fill(list, std::to_string(c.out) + "-1000:0");

    SplitAtZeroKeyLevel(clip, Envelope(c.levels), list, editList);
    EXPECT_EQ(DescribeLevels(list), c.expected);
    EXPECT_TRUE(ValidChain(list));
}

// A single zero at either end does not cut. Where zero lasts, that stretch goes and the points are
// counted from the new start: zeros over 0-10 and 50-60 turn 100-160 into 110-150, and the point
// at 20 becomes 10@10. A single zero inside cuts at its record time, 100 + 30 = 130, and both
// halves keep it as an end point. The clip is dropped when its level is zero throughout, and also
// when the envelope does not reach both ends: a last point at 50 or a first at 5 for a clip 60
// long.
INSTANTIATE_TEST_SUITE_P(
    Superimpose, ZeroKeyLevelCases,
    ::testing::Values(
        ZeroCase{"FadesFromAndToZeroAtItsEndsStayWhole",
                 100,
                 160,
                 {{0, 0}, {15, 10}, {45, 10}, {60, 0}},
                 "0-100:0 100-160:5(0@0 10@15 10@45 0@60) 160-1000:0"},
        ZeroCase{"ZeroRunsAtBothEndsAreTrimmed",
                 100,
                 160,
                 {{0, 0}, {10, 0}, {20, 10}, {40, 10}, {50, 0}, {60, 0}},
                 "0-100:0 110-150:5(0@0 10@10 10@30 0@40) 160-1000:0"},
        ZeroCase{"AZeroInsideSplitsTheClip",
                 100,
                 160,
                 {{0, 10}, {30, 0}, {60, 10}},
                 "0-100:0 100-130:5(10@0 0@30) 130-160:5(0@0 10@30) 160-1000:0"},
        ZeroCase{"TwoZerosInsideMakeThreeClips",
                 100,
                 140,
                 {{0, 10}, {10, 0}, {20, 10}, {30, 0}, {40, 10}},
                 "0-100:0 100-110:5(10@0 0@10) 110-130:5(0@0 10@10 0@20) "
                 "130-140:5(0@0 10@10) 140-1000:0"},
        ZeroCase{"AZeroRunInsideIsCutAway",
                 100,
                 130,
                 {{0, 10}, {10, 0}, {20, 0}, {30, 10}},
                 "0-100:0 100-110:5(10@0 0@10) 120-130:5(0@0 10@10) 130-1000:0"},
        ZeroCase{
            "ZeroThroughoutIsDropped", 100, 160, {{0, 0}, {30, 0}, {60, 0}}, "0-100:0 160-1000:0"},
        ZeroCase{
            "EnvelopeEndingEarlyIsDropped", 100, 160, {{0, 10}, {50, 10}}, "0-100:0 160-1000:0"},
        ZeroCase{
            "EnvelopeStartingLateIsDropped", 100, 160, {{5, 10}, {60, 10}}, "0-100:0 160-1000:0"}),
    [](const ::testing::TestParamInfo<ZeroCase>& info) { return info.param.name; });

using SuperimposeTest = LayerFixture;

TEST_F(SuperimposeTest, WithoutARecordForTheCutTheClipStaysWhole) {
    EventChain* list = &editList->superimposeLists[0];
    EditEvent* clip = Append(list, Event(100, 160, 5));
    // Set only after the clip is on the list, since building it takes a record. The split has
    // nowhere to put a second half, so the clip keeps its full envelope, including the zero in the
    // middle.
    LeaveRecords(0);
    SplitAtZeroKeyLevel(clip, Envelope({{0, 10}, {30, 0}, {60, 10}}), list, editList);
    EXPECT_EQ(DescribeLevels(list), "100-160:5(10@0 0@30 10@60)");
    EXPECT_TRUE(ValidChain(list));
}

// --- CoverLowerLayer -------------------------------------------------------------------

struct CoverCase {
    const char* name;
    const char* lower;
    const char* upper;
    const char* expectedLower;
    const char* expectedPieces;  // in the order the driver takes them (last made first)
};

class CoverCases : public LayerFixture, public ::testing::WithParamInterface<CoverCase> {};

// The windows are the clips of the upper list; its fillers cover nothing. What lies under a window
// leaves the lower list, a filler takes its place, and each hidden part of a clip goes to
// pieceList as an event of its own.
TEST_P(CoverCases, HidesWhatTheUpperLayerCovers) {
    const CoverCase& c = GetParam();
    EventChain* lower = &editList->superimposeLists[0];
    EventChain* upper = &editList->superimposeLists[1];
    Fill(lower, c.lower);
    Fill(upper, c.upper);
    CoverLowerLayer(upper, lower, editList);
    EXPECT_EQ(Describe(lower), c.expectedLower);
    EXPECT_EQ(Describe(&editList->pieceList), c.expectedPieces);
    EXPECT_EQ(Describe(upper), c.upper);  // the upper layer is not changed
    EXPECT_TRUE(ValidChain(lower));
    EXPECT_TRUE(ValidChain(&editList->pieceList));
}

// In WindowInsideOneClip, 40-60 cuts clip 0-100 into 0-40 and 60-100 with a filler between, and
// 40-60:5 becomes the piece. A new filler joins the fillers it touches, so
// ClipWhollyUnderTheWindow ends as a single 0-100. In the gap 20-50 the filler is only as long as
// the window, 30-40, and no piece is made because nothing was hidden. With two upper clips the
// second works on what the first left: 20-100 is cut again at 30 and 40.
INSTANTIATE_TEST_SUITE_P(
    Superimpose, CoverCases,
    ::testing::Values(CoverCase{"WindowInsideOneClip", "0-100:5", "0-40:0 40-60:7 60-100:0",
                                "0-40:5 40-60:0 60-100:5", "40-60:5"},
                      CoverCase{"ClipWhollyUnderTheWindow", "0-30:0 30-70:5 70-100:0",
                                "0-20:0 20-80:7 80-100:0", "0-100:0", "30-70:5"},
                      CoverCase{"WindowOverTwoClips", "0-50:5 50-100:6", "40-60:7",
                                "0-40:5 40-60:0 60-100:6", "50-60:6 40-50:5"},
                      CoverCase{"WindowOverAClipAndAFiller", "0-50:5 50-100:0", "40-60:7",
                                "0-40:5 40-100:0", "40-50:5"},
                      CoverCase{"ClipStartingWithTheWindow", "0-40:0 40-100:5", "40-60:7",
                                "0-60:0 60-100:5", "40-60:5"},
                      CoverCase{"ClipEndingWithTheWindow", "0-60:5 60-100:0", "40-60:7",
                                "0-40:5 40-100:0", "40-60:5"},
                      CoverCase{"WindowInAGap", "0-20:5 50-100:6", "30-40:7",
                                "0-20:5 30-40:0 50-100:6", ""},
                      CoverCase{"TwoUpperClips", "0-100:5", "10-20:7 30-40:8",
                                "0-10:5 10-20:0 20-30:5 30-40:0 40-100:5", "30-40:5 10-20:5"}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

TEST_F(SuperimposeTest, CoveredClipsKeepTheirOwnPartsOfTheKeyLevel) {
    EventChain* lower = &editList->superimposeLists[0];
    EventChain* upper = &editList->superimposeLists[1];
    Append(lower, Keyed(0, 100, 5, {{0, 0}, {100, 10}}));
    Append(lower, Keyed(100, 200, 6, {{0, 10}, {100, 10}}));
    // The second window crosses the border at 200, so it hides the end of clip 6 and the start of
    // clip 9 at once.
    Fill(upper, "40-60:7 150-250:8");
    Append(lower, Keyed(200, 300, 9, {{0, 10}, {100, 10}}));

    CoverLowerLayer(upper, lower, editList);
    // Clip 5 rises from 0 to 10 over 100 frames, so the cuts at 40 and 60 fall on levels 4 and 6.
    // The right part starts again at time 0 and ends at 100 - 60 = 40.
    EXPECT_EQ(DescribeLevels(lower),
              "0-40:5(0@0 4@40) 40-60:0 60-100:5(6@0 10@40) 100-150:6(10@0 10@50) 150-250:0 "
              "250-300:9(10@0 10@50)");
    EXPECT_EQ(DescribeLevels(&editList->pieceList), "200-250:9 150-200:6 40-60:5");
    // Both parts come from one clip; if they shared an envelope, changing or releasing it through
    // one would reach the other.
    EXPECT_NE(At(lower, 0)->keyLevel, At(lower, 60)->keyLevel);
    EXPECT_TRUE(ValidChain(lower));
}

TEST_F(SuperimposeTest, CoveringStopsWithoutChangingWhenRecordsRunOut) {
    EventChain* lower = &editList->superimposeLists[0];
    EventChain* upper = &editList->superimposeLists[1];
    Append(lower, Keyed(0, 100, 5, {{0, 10}, {100, 10}}));
    Fill(upper, "40-60:7");
    // A window and a piece can be had, but not the second half of the clip.
    LeaveRecords(2);
    CoverLowerLayer(upper, lower, editList);
    EXPECT_EQ(DescribeLevels(lower), "0-100:5(10@0 10@100)");
    EXPECT_EQ(Describe(&editList->pieceList), "");
    EXPECT_TRUE(ValidChain(lower));
    EXPECT_EQ(editList->freeList.next->next->next, ChainHead(&editList->freeList));  // both back
}

// --- StackSuperimposeTracks ------------------------------------------------------------

TEST_F(SuperimposeTest, TwoLayersStackIntoTheFirstList) {
    EventChain* lists = editList->superimposeLists;
    const ChunkHandle lowerClip = BandedRecord({{0, 10}, {100, 10}});
    const ChunkHandle upperClip = BandedRecord({{0, 10}, {20, 10}});
    Fill(&lists[0], "0-100:" + std::to_string(lowerClip) + " 100-300:0");
    Fill(&lists[1], "0-40:0 40-60:" + std::to_string(upperClip) + " 60-300:0");

    // The text given to Fill holds no levels; those in the result come from the bands of the two
    // records. The upper clip hides 40-60 of the lower one, moves into lists[0] in its place and
    // leaves lists[1] empty.
    StackSuperimposeTracks(lists, 2, editList);
    const std::string lower = std::to_string(lowerClip);
    EXPECT_EQ(DescribeLevels(&lists[0]),
              "0-40:" + lower + "(10@0 10@40) 40-60:" + std::to_string(upperClip) +
                  "(10@0 10@20) 60-100:" + lower + "(10@0 10@40) 100-300:0");
    EXPECT_EQ(DescribeLevels(&editList->pieceList), "40-60:" + lower);
    EXPECT_TRUE(ChainEmpty(&lists[1]));
    EXPECT_TRUE(ValidChain(&lists[0]));
}

TEST_F(SuperimposeTest, HigherLayersCoverEveryLayerBelow) {
    EventChain* lists = editList->superimposeLists;
    const ChunkHandle a = BandedRecord({{0, 10}, {300, 10}});
    const ChunkHandle b = BandedRecord({{0, 10}, {100, 10}});
    const ChunkHandle c = BandedRecord({{0, 10}, {20, 10}});
    Fill(&lists[0], "0-300:" + std::to_string(a));
    Fill(&lists[1], "0-100:0 100-200:" + std::to_string(b) + " 200-300:0");
    Fill(&lists[2], "0-140:0 140-160:" + std::to_string(c) + " 160-300:0");

    // Read from its end, pieceList gives the order of the work: track 3 covers track 2, then track
    // 1, and last track 2 covers track 1. By then track 2 is already cut around 140-160, so its
    // two parts hide 100-140 and 160-200, and no frame of a is listed twice.
    StackSuperimposeTracks(lists, 3, editList);
    EXPECT_EQ(Describe(&lists[0]), "0-100:" + std::to_string(a) + " 100-140:" + std::to_string(b) +
                                       " 140-160:" + std::to_string(c) + " 160-200:" +
                                       std::to_string(b) + " 200-300:" + std::to_string(a));
    // Track 3 hides part of track 2 and of track 1; track 2 hides its span of track 1.
    EXPECT_EQ(Describe(&editList->pieceList),
              "160-200:" + std::to_string(a) + " 100-140:" + std::to_string(a) +
                  " 140-160:" + std::to_string(a) + " 140-160:" + std::to_string(b));
    EXPECT_TRUE(ChainEmpty(&lists[1]));
    EXPECT_TRUE(ChainEmpty(&lists[2]));
    EXPECT_TRUE(ValidChain(&lists[0]));
}

TEST_F(SuperimposeTest, ClipsWithoutAUsableBandBecomeFillers) {
    EventChain* lists = editList->superimposeLists;
    // This record has no band at all, and the band of onePoint is too short to make an envelope.
    // Both clips at 0-50 therefore turn into fillers.
    const ChunkHandle bare = host::AddChunk(0, ChunkId("TREC"), 0, std::vector<uint8_t>(10));
    const ChunkHandle onePoint = BandedRecord({{0, 10}});
    // The last argument is the band's maximum: with 8, level 12 comes down to 8 while 7 stays.
    const ChunkHandle clipped = BandedRecord({{0, 7}, {50, 12}}, 8);
    Fill(&lists[0], "0-50:" + std::to_string(bare) + " 50-100:" + std::to_string(clipped));
    Fill(&lists[1], "0-50:" + std::to_string(onePoint) + " 50-100:0");

    StackSuperimposeTracks(lists, 2, editList);
    // Levels above the band's maximum are read as the maximum.
    EXPECT_EQ(DescribeLevels(&lists[0]), "0-50:0 50-100:" + std::to_string(clipped) + "(7@0 8@50)");
    EXPECT_TRUE(ChainEmpty(&lists[1]));
}

TEST_F(SuperimposeTest, AClipCoveredWhileStackingGivesBackItsKeyLevel) {
    // A clip laid out of time order on its track ends up over another of the same track; the
    // one laid last covers it when the tracks are stacked.
    EventChain* lists = editList->superimposeLists;
    // The clip runs from 343 to 343, so both its points are at time 0. It lies inside 287-376,
    // whose length of 89 is the time of the other band's last point.
    const ChunkHandle hidden = BandedRecord({{0, 10}, {0, 10}});
    const ChunkHandle over = BandedRecord({{0, 10}, {89, 10}});
    Fill(&lists[0], "0-376:0");
    Fill(&lists[1],
         "0-287:0 343-343:" + std::to_string(hidden) + " 287-376:" + std::to_string(over));

    StackSuperimposeTracks(lists, 2, editList);
    EXPECT_EQ(DescribeLevels(&lists[0]),
              "0-287:0 287-376:" + std::to_string(over) + "(10@0 10@89)");
    EXPECT_TRUE(ValidChain(&lists[0]));
}

TEST_F(SuperimposeTest, AClipCutWhileStackingKeepsItsShareOfTheKeyLevel) {
    // Covering needs three records for a window inside a clip and stops with two; the upper
    // clip is then laid straight over the lower one, which is cut around it.
    EventChain* lists = editList->superimposeLists;
    const ChunkHandle lower = BandedRecord({{0, 0}, {100, 10}});
    const ChunkHandle upper = BandedRecord({{0, 10}, {20, 10}});
    Fill(&lists[0], "0-100:" + std::to_string(lower));
    Fill(&lists[1], "0-40:0 40-60:" + std::to_string(upper) + " 60-100:0");
    // Set after both Fill calls, which need records themselves. Two are too few for covering but
    // enough for the cut that follows.
    LeaveRecords(2);

    StackSuperimposeTracks(lists, 2, editList);
    const std::string l = std::to_string(lower);
    // The ramp stands at level 4 at frame 40 and at level 6 at frame 60, the same parts that
    // covering would leave. Since covering stopped early, the hidden 40-60 is not on pieceList.
    EXPECT_EQ(DescribeLevels(&lists[0]), "0-40:" + l + "(0@0 4@40) 40-60:" + std::to_string(upper) +
                                             "(10@0 10@20) 60-100:" + l + "(6@0 10@40)");
    EXPECT_EQ(Describe(&editList->pieceList), "");
    EXPECT_TRUE(ValidChain(&lists[0]));
}

// --- MarkCoveredTransitions ------------------------------------------------------------

struct MarkCase {
    const char* name;
    const char* superimpose;
    const char* items;  // every item is a dissolve, except those listed in `takes`
    const char* takes;
    const char* expected;
};

class MarkCases : public LayerFixture, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkCases, TurnsCoveredTransitionsIntoCuts) {
    const MarkCase& c = GetParam();
    Fill(&editList->superimposeLists[0], c.superimpose);
    Fill(&editList->transitionList, c.items);
    for (EditEvent* e = ChainFirst(&editList->transitionList);
         e != ChainHead(&editList->transitionList); e = e->next) {
        // The match must be at position 0: "90-" also contains "0-", at position 1, and the item
        // at 0 must not become a take because of it. An empty string matches nothing, so every
        // item is a dissolve.
        const bool take = std::string(c.takes).find(std::to_string(e->recordIn) + "-") == 0;
        std::memcpy(e->effectCode, take ? "TAKE" : "DISS", 4);
    }
    MarkCoveredTransitions(&editList->superimposeLists[0], &editList->transitionList, editList);
    EXPECT_EQ(DescribeCodes(&editList->transitionList), c.expected);
    EXPECT_TRUE(ValidChain(&editList->transitionList));
}

// An item is cut at the edges of the superimposed clip, and only the part beneath becomes a take:
// 90-110 under a clip from 100 gives 90-100 DISS and 100-110 TAKE. What is left over still counts
// for the next clip, so 200-260 is cut once more at 250. An item that is already a take is not
// cut, which is why clip 150-180 leaves 100-200 whole. A clip can also lie before the one handled
// ahead of it: 20-40 comes after 100-200 and must still find the item 0-30.
INSTANTIATE_TEST_SUITE_P(
    Superimpose, MarkCases,
    ::testing::Values(
        MarkCase{"ItemEndingUnderTheClipIsSplit", "0-100:0 100-200:5 200-300:0",
                 "0-90:0 90-110:3 110-300:0", "", "0-90:0 90-100:3 DISS 100-110:3 TAKE 110-300:0"},
        MarkCase{"ItemWhollyInsideBecomesATake", "0-100:0 100-200:5 200-300:0",
                 "0-120:0 120-150:3 150-300:0", "", "0-120:0 120-150:3 TAKE 150-300:0"},
        MarkCase{"ItemAlreadyATakeIsLeftAlone", "0-100:0 100-200:5 200-300:0",
                 "0-90:0 90-110:3 110-300:0", "90-", "0-90:0 90-110:3 TAKE 110-300:0"},
        MarkCase{"ItemAroundTheClipIsCutInThree", "0-100:0 100-200:5 200-300:0",
                 "0-50:0 50-250:3 250-300:0", "",
                 "0-50:0 50-100:3 DISS 100-200:3 TAKE 200-250:3 DISS 250-300:0"},
        MarkCase{"ItemStartingUnderTheClipIsSplit", "0-100:0 100-200:5 200-300:0",
                 "0-150:0 150-250:3 250-300:0", "",
                 "0-150:0 150-200:3 TAKE 200-250:3 DISS 250-300:0"},
        MarkCase{"TwoClipsOverOneItem", "100-150:5 150-170:0 170-200:6",
                 "0-50:0 50-250:3 250-300:0", "",
                 "0-50:0 50-100:3 DISS 100-150:3 TAKE 150-170:3 DISS 170-200:3 TAKE "
                 "200-250:3 DISS 250-300:0"},
        MarkCase{"NextClipOverWhatWasLeftAfterASplit", "100-200:5 250-300:6",
                 "0-150:0 150-260:3 260-300:0", "",
                 "0-150:0 150-200:3 TAKE 200-250:3 DISS 250-260:3 TAKE 260-300:0"},
        MarkCase{"OverlappingClipFindsTheTakeBeforeIt", "100-200:5 150-180:6",
                 "0-100:0 100-260:3 260-300:0", "",
                 "0-100:0 100-200:3 TAKE 200-260:3 DISS 260-300:0"},
        MarkCase{"ClipsOutOfTimeOrderAreEachFound", "100-200:5 20-40:6", "0-30:3 30-300:0", "",
                 "0-20:3 DISS 20-30:3 TAKE 30-300:0"},
        MarkCase{"FillersAreNotMarked", "0-300:5", "0-100:0 100-200:3 200-300:0", "",
                 "0-100:0 100-200:3 TAKE 200-300:0"}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

TEST_F(SuperimposeTest, AnItemAroundAClipIsNotCutWithoutBothRecords) {
    Fill(&editList->superimposeLists[0], "100-200:5");
    Fill(&editList->transitionList, "0-50:0 50-250:3 250-300:0");
    std::memcpy(At(&editList->transitionList, 50)->effectCode, "DISS", 4);
    // Cutting 50-250 around 100-200 makes three items out of one, which takes two new records.
    // With only one left, the item must stay whole and stay a dissolve.
    LeaveRecords(1);
    MarkCoveredTransitions(&editList->superimposeLists[0], &editList->transitionList, editList);
    EXPECT_EQ(DescribeCodes(&editList->transitionList), "0-50:0 50-250:3 DISS 250-300:0");
    EXPECT_TRUE(ValidChain(&editList->transitionList));
    EXPECT_NE(ChainFirst(&editList->freeList), ChainHead(&editList->freeList));  // given back
}

}  // namespace
