// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Event lines, transition from-lines, key lines and sub-event lines, column for column.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editlist/edit_list.h"
#include "edl/event_lines.h"
#include "edl/reel_table.h"
#include "tests/edl/edl_fixture.h"
#include "timeline/broll.h"
#include "timeline/sources.h"

namespace {

class EventLinesTest : public EdlFixture {
  protected:
    /// The decoded lines that `write` produces with the main list's reel table.
    template <typename Write>
    std::vector<std::string> LinesOf(Write write) {
        ReelTable* reels = BuildReelTable(&list_->bList);
        EXPECT_NE(reels, nullptr);
        std::vector<std::string> lines = Lines(Written([&](HostFile file) { write(file, reels); }));
        FreeReelTable(reels);
        return lines;
    }
};

using Lines_ = std::vector<std::string>;

TEST_F(EventLinesTest, DissolveFromLineAndEventLine) {
    // Event 002: a 30-frame dissolve at record 01:00:10:00 from reel 001 (tape time
    // 01:00:40:00 at that moment) into reel 002 (tape start 02:00:00:00, source in 02:00:05:00).
    EditEvent* first = Main(11, 0, 300);
    Source(first, "TAPEA", Tc(1, 0, 0, 0), 900);
    EditEvent* second = Main(12, 300, 600);
    Source(second, "TAPEB", Tc(2, 0, 0, 0), 150);
    Transition(second, "DISS", 300, 330, first);

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteTransitionFromLine(second, 2, &kStart30, file, &list_->bList, reels);
        WriteEventLine(second, 2, &kStart30, file, reels);
    });
    EXPECT_EQ(lines, (Lines_{
                         "002 001 V     C              01:00:40:00  01:00:40:00  01:00:10:00  "
                         "01:00:10:00 ",
                         "002 002 V     D        01:00 02:00:05:00  02:00:15:00  01:00:10:00  "
                         "01:00:20:00 ",
                     }));
}

TEST_F(EventLinesTest, BackgroundAndKeyLine) {
    // Event 005: a background on reel 003 with a key from reel 004 (no tape start) whose
    // level rises from 0 to 100% over its first 15 frames.
    EditEvent* background = Main(21, 900, 1200);
    Source(background, "003", Tc(2, 0, 0, 0), 750);
    EditEvent* key = Loose(22, 900, 1200);
    Source(key, "004", -1, 0, 2);
    key->keyLevel = Envelope({{0, 0}, {15, 10}, {300, 10}});
    background->keyEvent = key;

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteEventLine(background, 5, &kStart30, file, reels);
        WriteKeyLine(key, 5, &kStart30, background->channels, file, reels);
    });
    EXPECT_EQ(lines, (Lines_{
                         "005 003 V     KB   99        02:00:25:00  02:00:35:00  01:00:30:00  "
                         "01:00:40:00 ",
                         "005 004 V     KI 0080  00:15 00:00:00:00  00:00:10:00  01:00:30:00  "
                         "01:00:40:00 ",
                     }));
}

TEST_F(EventLinesTest, SubEventLineWithoutTapeStart) {
    EditEvent* event = Main(31, 1500, 1800);
    Source(event, "005", Tc(1, 0, 0, 0), 0);
    EditEvent* sub = Sub(event, 32, CH_A1 | CH_A2);
    Source(sub, "006", -1, 40);

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteSubEventLines(event, 7, &kStart30, file, reels);
    });
    EXPECT_EQ(lines, (Lines_{"007 006  A1A2                00:00:00:00  00:00:10:00  "
                             "01:00:50:00  01:01:00:00 "}));
}

TEST_F(EventLinesTest, NinetyEightByteLineWithSpeedAndA3) {
    // Event 009: a cut from reel 007 with V and A3 at record 01:01:10:00 to 01:01:20:00, from
    // source frame 0 at speed 50 on a tape that starts at 00:30:00:00.
    EditEvent* event = Main(TrackRecord(2100, 2400), 2100, 2400, CH_V | CH_A3);
    Source(event, "007", Tc(0, 30, 0, 0), 0);
    event->speed = 50;
    event->clipSourceIn = 0;

    Lines_ lines = LinesOf(
        [&](HostFile file, ReelTable* reels) { WriteEventLine(event, 9, &kStart30, file, reels); });
    EXPECT_EQ(lines, (Lines_{"009 007 V     C              00:30:00:00  00:30:05:00  "
                             "01:01:10:00  01:01:20:00     DM+050    A3  "}));
    EXPECT_EQ(lines.at(0).size(), 98u);
}

TEST_F(EventLinesTest, GapPrintsBlackFromZeroAtItsOwnRecordIn) {
    // A gap has no tape start whatever its zero-filled fields hold.
    EditEvent* gap = Main(0, 0, Tc(0, 1, 10, 0));
    gap->tapeStart = TimecodeValue{0, 0, 0};
    EditEvent* black = Main(kBlack, Tc(0, 1, 10, 0), Tc(0, 1, 20, 0));
    black->tapeStart = TimecodeValue{0, 0, 0};

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteEventLine(gap, 1, &kStart30, file, reels);
        WriteEventLine(black, 2, &kStart30, file, reels);
    });
    EXPECT_EQ(lines, (Lines_{
                         "001 BLK V     C              00:00:00:00  00:01:10:00  01:00:00:00  "
                         "01:01:10:00 ",
                         "002 BLK V     C              00:00:00:00  00:00:10:00  01:01:10:00  "
                         "01:01:20:00 ",
                     }));
}

TEST_F(EventLinesTest, GapSourceTimesFollowADropFrameStart) {
    EditEvent* gap = Main(0, 0, 30);
    TimecodeValue start = {Tc(1, 0, 0, 0), 1, 1};
    Lines_ lines = LinesOf(
        [&](HostFile file, ReelTable* reels) { WriteEventLine(gap, 1, &start, file, reels); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(29, 24), "00:00:00;00  00:00:01;00");
}

TEST_F(EventLinesTest, FromLineReelOfTheOutgoingSide) {
    struct Case {
        ChunkHandle outgoingClip;
        const char* outgoingReel;
        const char* reelColumn;
    };
    const Case kCases[] = {
        {0, "", "BLK"},        // out of a gap
        {kBlack, "", "999"},   // black: looked up as AX, which the table does not hold
        {41, "TAPEA", "001"},  // a clip: its reel
    };
    for (const Case& c : kCases) {
        EditEvent* outgoing = Loose(c.outgoingClip, 0, 300);
        if (c.outgoingClip > 0) {
            Source(outgoing, c.outgoingReel, -1, 0);
        }
        EditEvent* event = Main(42, 300, 600);
        Transition(event, "DISS", 300, 330, outgoing);
        Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
            WriteTransitionFromLine(event, 1, &kStart30, file, &list_->bList, reels);
        });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(4, 3), c.reelColumn) << "outgoing clip " << c.outgoingClip;
        EXPECT_EQ(lines[0].substr(14, 4), "C   ");
        EXPECT_EQ(lines[0].substr(23, 5), "     ");
        UnlinkEvent(ChainHead(&list_->bList), event);
    }
}

TEST_F(EventLinesTest, FromLineWithoutTapeStartCountsFromThePreviousEvent) {
    // The transition leaves the clip of the event before: the source shows how far into
    // that event the transition starts.
    EditEvent* before = Main(51, 100, 300);
    Source(before, "TAPEA", -1, 0);
    EditEvent* event = Main(52, 300, 600);
    Source(event, "TAPEB", -1, 0);
    Transition(event, "DISS", 300, 330, before);
    // into the first event of the list: its own record in is the reference
    EditEvent* other = Loose(53, 0, 0);
    Source(other, "TAPEC", -1, 0);
    Transition(before, "DISS", 100, 130, other);

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteTransitionFromLine(event, 2, &kStart30, file, &list_->bList, reels);
        WriteTransitionFromLine(before, 1, &kStart30, file, &list_->bList, reels);
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(29, 51), "00:00:06:20  00:00:06:20  01:00:10:00  01:00:10:00 ");
    EXPECT_EQ(lines[1].substr(29, 51), "00:00:00:00  00:00:00:00  01:00:03:10  01:00:03:10 ");
}

TEST_F(EventLinesTest, KeyLineFades) {
    struct Case {
        std::initializer_list<std::pair<int32_t, int16_t>> points;
        const char* type;      // columns 14 to 20
        const char* duration;  // columns 23 to 27
        const char* out;       // source and record out
    };
    // The key lies at record 01:00:30:00 to 01:00:40:00 (300 frames), no tape start.
    const Case kCases[] = {
        {{{0, 7}, {300, 7}}, "KI 0080", "00:00", "00:00:10:00  01:00:40:00"},  // flat
        {{{0, 0}, {15, 10}, {300, 10}}, "KI 0080", "00:15", "00:00:10:00  01:00:40:00"},
        {{{0, 10}, {240, 10}, {300, 0}}, "KO 0080", "02:00", "00:00:08:00  01:00:38:00"},
        {{{0, 0}, {30, 10}, {240, 10}, {300, 0}},
         "KI 0080",
         "01:00",
         "00:00:08:00  01:00:38:00"},                                // in and out
        {{{0, 5}}, "KI 0080", "00:00", "00:00:10:00  01:00:40:00"},  // a single point
    };
    for (const Case& c : kCases) {
        EditEvent* key = Loose(61, 900, 1200);
        Source(key, "KEYREEL", -1, 0, 3);
        key->keyLevel = Envelope(c.points);
        Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
            WriteKeyLine(key, 4, &kStart30, CH_V, file, reels);
        });
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        EXPECT_EQ(line.substr(14, 7), c.type) << c.type << " " << c.duration;
        EXPECT_EQ(line.substr(23, 5), c.duration) << c.type << " " << c.duration;
        EXPECT_EQ(line.substr(29, 11), "00:00:00:00");
        EXPECT_EQ(line.substr(42, 11) + "  " + line.substr(68, 11), c.out);
        EXPECT_EQ(line.substr(55, 11), "01:00:30:00");
    }
}

TEST_F(EventLinesTest, AKeyAtASpeedDubbedToTheBReelEndsWhereItsMaterialLiesThere) {
    // A background (track A) and its key from the same tape, the key at a speed and 3000
    // frames into its clip: the key's clip is dubbed to the B reel, which starts at the
    // programme start. Its source in and out must both be B-reel places of the material the
    // key plays, the out as many source frames after the in as the speed plays.
    struct Case {
        int16_t speed;
        const char* dub;      // the dub's source in and out on TAPE1
        const char* keyLine;  // the key line from its source in
    };
    const Case kCases[] = {
        {50, "01:00:49:20  01:00:51:10",
         "01:00:00:10  01:00:01:10  01:00:00:20  01:00:02:20     DM+050    "},
        {30, "01:00:29:20  01:00:30:28",
         "01:00:00:10  01:00:00:28  01:00:00:20  01:00:02:20     DM+030    "},
        {200, "01:03:19:20  01:03:24:10",
         "01:00:00:10  01:00:04:10  01:00:00:20  01:00:02:20     DM+200    "},
    };
    for (const Case& c : kCases) {
        EditEvent* background = Main(TrackRecord(0, 150), 0, 150);
        Source(background, "TAPE1", Tc(1, 0, 0, 0), 300);
        background->clipNumber = 1;
        EditEvent* key = Loose(TrackRecord(20, 80), 20, 80);
        Source(key, "TAPE1", Tc(1, 0, 0, 0), 0);
        key->clipNumber = 2;
        key->speed = c.speed;
        key->clipSourceIn = 3000;
        key->keyLevel = Envelope({{0, 0}, {15, 10}, {60, 10}});
        background->keyEvent = key;
        ApplyClipSpeeds(&list_->bList);
        BuildBRoll(list_, &kStart30);

        ReelTable* broll = BuildReelTable(&list_->brollList);
        ASSERT_NE(broll, nullptr);
        const Lines_ dub = Lines(Written([&](HostFile file) {
            WriteEventLine(ChainFirst(&list_->brollList), 1, &kStart30, file, broll);
        }));
        FreeReelTable(broll);
        const Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
            WriteKeyLine(key, 1, &kStart30, background->channels, file, reels);
        });
        ASSERT_EQ(dub.size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(dub[0].substr(29, 24), c.dub) << c.speed;
        EXPECT_EQ(lines[0].substr(29), c.keyLine) << c.speed;
        EXPECT_EQ(lines[0].substr(0, 8), "001 002 ") << c.speed;  // reel 002 is B.REEL

        // Next case on a fresh list.
        MakeEmptyChain(&list_->bList);
        MakeEmptyChain(&list_->brollList);
    }
}

TEST_F(EventLinesTest, KeyLineTakesTheMainEventsChannels) {
    EditEvent* key = Loose(0, 0, 30, CH_V);
    key->keyLevel = Envelope({{0, 10}, {30, 10}});
    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteKeyLine(key, 3, &kStart30, CH_V | CH_A1 | CH_A4, file, reels);
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 13), "003 BLK VA1  ");
    EXPECT_EQ(lines[0].size(), 98u);
    EXPECT_EQ(lines[0].substr(80, 18), std::string(16, ' ') + "A4");
}

TEST_F(EventLinesTest, SubEventSpeedFieldFollowsTheMainEvent) {
    EditEvent* fast = Main(TrackRecord(0, 300), 0, 300);
    Source(fast, "TAPEA", Tc(1, 0, 0, 0), 0);
    fast->speed = 200;
    EditEvent* plain = Sub(fast, 71, CH_A1);
    Source(plain, "TAPEB", -1, 0);

    EditEvent* normal = Main(72, 300, 600);
    Source(normal, "TAPEA", Tc(1, 0, 0, 0), 0);
    EditEvent* slow = Sub(normal, TrackRecord(300, 600), CH_A2);
    Source(slow, "TAPEB", -1, 0);
    slow->speed = 50;

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteSubEventLines(fast, 1, &kStart30, file, reels);
        WriteSubEventLines(normal, 2, &kStart30, file, reels);
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 94u);
    EXPECT_EQ(lines[0].substr(80), "    DM+000    ");
    EXPECT_EQ(lines[1].size(), 80u);
}

TEST_F(EventLinesTest, SubEventLinesUseTheMainEventsSpanInChainOrder) {
    EditEvent* event = Main(81, 300, 600, CH_V | CH_A3);
    Source(event, "TAPEA", Tc(1, 0, 0, 0), 0);
    EditEvent* gap = Sub(event, 0, CH_A1);
    gap->recordIn = 0;
    gap->recordOut = 30;
    EditEvent* piece = Sub(event, 82, CH_A2 | CH_A4);
    Source(piece, "TAPEB", Tc(3, 0, 0, 0), 0);
    piece->sourceOffset = 300;

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteSubEventLines(event, 4, &kStart30, file, reels);
    });
    EXPECT_EQ(lines, (Lines_{
                         "004 BLK  A1                  00:00:00:00  00:00:10:00  01:00:10:00  "
                         "01:00:20:00                   ",
                         "004 002    A2                03:00:00:00  03:00:10:00  01:00:10:00  "
                         "01:00:20:00                 A4",
                     }));
}

TEST_F(EventLinesTest, ExtraChannelsWithoutSpeedPadColumns80To93) {
    EditEvent* event = Main(91, 0, 30, CH_A3 | CH_A4);
    Source(event, "TAPEA", Tc(1, 0, 0, 0), 0);
    Lines_ lines = LinesOf(
        [&](HostFile file, ReelTable* reels) { WriteEventLine(event, 1, &kStart30, file, reels); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 98u);
    EXPECT_EQ(lines[0].substr(8, 5), "     ");
    EXPECT_EQ(lines[0].substr(79), std::string(15, ' ') + "A3A4");
}

}  // namespace
