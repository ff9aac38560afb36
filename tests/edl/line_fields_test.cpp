// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The columns of an edit line: number, reel, mode, type, duration, time codes, speed.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "edl/line_fields.h"
#include "edl/reel_table.h"
#include "host/host.h"
#include "tests/edl/edl_fixture.h"

namespace {

using LineFieldsTest = EdlFixture;

// Copies a slice by position and length, with columns counted from 0. The length is passed on, so
// the slice needs no terminator in the line's text.
std::string Columns(const EventLine& line, int from, int count) {
    return std::string(line.text + from, size_t(count));
}

// A fresh EventLine holds whatever was in memory, so it is cleared before use. Any column a writer
// leaves alone then compares as a space, which lets the tests check the blanks around a field too.
EventLine Cleared() {
    EventLine line;
    ClearLine(&line);
    return line;
}

TEST_F(LineFieldsTest, ClearLineIsNinetyEightSpaces) {
    EventLine line;
    // Filled with a visible character first. A byte that ClearLine skipped would show up as 'x'
    // instead of passing as a blank by chance.
    std::memset(line.text, 'x', sizeof line.text);
    ClearLine(&line);
    EXPECT_EQ(Columns(line, 0, 98), std::string(98, ' '));
}

TEST_F(LineFieldsTest, EventNumberHasThreeDigits) {
    // The numbers run from one to three digits, so both the padding with zeros and the widest
    // value are covered.
    const std::pair<int16_t, const char*> kCases[] = {{1, "001"},  {7, "007"},   {10, "010"},
                                                      {42, "042"}, {100, "100"}, {999, "999"}};
    for (const auto& [number, text] : kCases) {
        EventLine line = Cleared();
        PutEventNumber(&line, number);
        // Four columns are compared for three digits: the blank in column 3 shows that the number
        // does not run into the reel field.
        EXPECT_EQ(Columns(line, 0, 4), std::string(text) + " ") << number;
    }
}

// Each channel has its own place: V in column 8, A1 in 9 and 10, A2 in 11 and 12, A3 in 94 and 95,
// A4 in 96 and 97. A channel that is not set leaves its place blank and the others do not move up,
// so V with A2 reads "V  A2".
TEST_F(LineFieldsTest, ModeAndExtraChannelColumns) {
    struct Case {
        uint16_t channels;
        const char* mode;   // columns 8 to 12
        const char* extra;  // columns 94 to 97
    };
    const Case kCases[] = {
        {CH_V, "V    ", "    "},
        {CH_V | CH_A1, "VA1  ", "    "},
        {CH_V | CH_A2, "V  A2", "    "},
        {CH_V | CH_A1 | CH_A2, "VA1A2", "    "},
        {CH_A1, " A1  ", "    "},
        {CH_A2, "   A2", "    "},
        {CH_A1 | CH_A2, " A1A2", "    "},
        {CH_A3, "     ", "A3  "},
        {CH_A4, "     ", "  A4"},
        {CH_A3 | CH_A4, "     ", "A3A4"},
        {CH_V | CH_A1 | CH_A2 | CH_A3 | CH_A4, "VA1A2", "A3A4"},
        {0, "     ", "    "},
    };
    for (const Case& c : kCases) {
        EventLine line = Cleared();
        PutMode(&line, c.channels);
        PutExtraChannels(&line, c.channels);
        EXPECT_EQ(Columns(line, 8, 5), c.mode) << "channels " << c.channels;
        EXPECT_EQ(Columns(line, 94, 4), c.extra) << "channels " << c.channels;
        // With the two checks above, this one and the next cover all 98 columns (8 + 5 + 81 + 4),
        // so a stray write outside the two channel fields fails the test.
        EXPECT_EQ(Columns(line, 0, 8), std::string(8, ' '));
        EXPECT_EQ(Columns(line, 13, 81), std::string(81, ' '));
    }
}

// The text is seconds and frames, with 25 frames a second for rate code 0, 30 for code 1 and 24
// for code 2. There is no minutes part, so a length of a minute or more stops at the last frame of
// second 59: 1800 frames at code 1 would be 60 seconds and reads "59:29", and 1440 at code 2 reads
// "59:23".
TEST_F(LineFieldsTest, DurationIsSecondsAndFramesClampedByRate) {
    struct Case {
        int32_t frames;
        int16_t rateCode;
        const char* text;
    };
    const Case kCases[] = {
        {30, 1, "01:00"},   {45, 1, "01:15"},   {0, 1, "00:00"},    {1799, 1, "59:29"},
        {1800, 1, "59:29"}, {4000, 1, "59:29"}, {1499, 0, "59:24"}, {1600, 0, "59:24"},
        {25, 0, "01:00"},   {1440, 2, "59:23"}, {24, 2, "01:00"},
    };
    for (const Case& c : kCases) {
        EventLine line = Cleared();
        PutDuration(&line, c.frames, c.rateCode);
        // The text takes columns 23 to 27; the blanks on both sides are part of the check.
        EXPECT_EQ(Columns(line, 22, 7), std::string(" ") + c.text + " ")
            << c.frames << " frames at rate code " << c.rateCode;
    }
}

// The host's table holds the dissolve code at index 0, the cut code at 1 and wipe number n at n +
// 2. WI05 therefore reads entry 7, "E107", and WI29 reads entry 31, the last one. WI30 would need
// entry 32, which does not exist, and gets the cut code like the names without a two-digit number.
TEST_F(LineFieldsTest, TransitionTypeFromTheHostsWipeCodes) {
    std::array<std::string, 32> codes;
    for (int i = 0; i < 32; ++i) {
        // Each code spells out its own index, so the expected text tells which entry was read.
        codes[size_t(i)] = "E" + std::to_string(100 + i);
    }
    host::SetWipeCodes(codes);
    struct Case {
        const char* code;
        const char* type;
    };
    const Case kCases[] = {
        {"DISS", "E100"},
        {"WI00", "E102"},
        {"WI05", "E107"},
        {"WI12", "E114"},
        {"WI29", "E131"},
        // no entry in the table for these: the cut code
        {"WI30", "E101"},
        {"WI99", "E101"},
        {"WIAB", "E101"},
        {"WI5 ", "E101"},
    };
    for (const Case& c : kCases) {
        TransitionRecord transition = {};
        std::memcpy(transition.code, c.code, 4);
        transition.start = 100;
        // 145 - 100 = 45 frames, which is "01:15" at 30 frames a second.
        transition.end = 145;
        EventLine line = Cleared();
        PutTransitionType(&line, &transition, nullptr, 1);
        EXPECT_EQ(Columns(line, 13, 16), std::string(" ") + c.type + "     01:15 ") << c.code;
    }
    EventLine cut = Cleared();
    // With neither a transition nor a key the event is a cut: the cut code is written and the
    // duration columns stay blank.
    PutTransitionType(&cut, nullptr, nullptr, 1);
    EXPECT_EQ(Columns(cut, 13, 16), std::string(" E101") + std::string(11, ' '));
}

// The expected texts hold for the host's default codes, so no table is set here. The same line is
// written three times, which shows that a one-letter code also blanks the columns where "W005"
// stood.
TEST_F(LineFieldsTest, DefaultWipeCodesGiveDissolveCutAndWipes) {
    TransitionRecord transition = {};
    std::memcpy(transition.code, "WI05", 4);
    EventLine line = Cleared();
    PutTransitionType(&line, &transition, nullptr, 1);
    EXPECT_EQ(Columns(line, 14, 4), "W005");
    std::memcpy(transition.code, "DISS", 4);
    PutTransitionType(&line, &transition, nullptr, 1);
    EXPECT_EQ(Columns(line, 14, 4), "D   ");
    PutTransitionType(&line, nullptr, nullptr, 1);
    EXPECT_EQ(Columns(line, 14, 4), "C   ");
}

// A key writes "KB" in columns 14 and 15 and a two-digit level in 19 and 20, with no duration. The
// level is ten times the envelope's value, so 3 reads "30", and the top value 10 reads "99"
// because 100 would not fit. The first point counts unless it is 0 and another follows: a key that
// fades up from 0 shows the level it rises to.
TEST_F(LineFieldsTest, KeyGivesKbAndItsLevel) {
    struct Case {
        LevelEnvelope* envelope;
        const char* level;
    };
    const Case kCases[] = {
        {Envelope({{0, 0}, {15, 10}, {60, 10}}), "99"},  // rises from 0: the second point
        {Envelope({{0, 3}, {60, 8}}), "30"},
        {Envelope({{0, 5}, {60, 0}}), "50"},
        {Envelope({{0, 10}, {60, 10}}), "99"},
        {Envelope({{0, 0}, {60, 0}}), "00"},
        {Envelope({{0, 7}}), "70"},            // a single point: its level
        {Envelope({}), "00"},                  // no points
        {nullptr, "00"},                       // no envelope
        {Envelope({{0, 12}, {9, 12}}), "99"},  // above the top level reads as the top
        {Envelope({{0, -2}, {9, 4}}), "00"},   // below 0 reads as 0
    };
    for (const Case& c : kCases) {
        EditEvent* key = Loose(5, 0, 60);
        key->keyLevel = c.envelope;
        EventLine line = Cleared();
        PutTransitionType(&line, nullptr, key, 1);
        EXPECT_EQ(Columns(line, 13, 16), std::string(" KB   ") + c.level + "        ")
            << "expected level " << c.level;
    }
}

// Both a transition and a key are passed. The line gets the dissolve code and its 30 frames, and
// the columns where the key's level would stand remain blank.
TEST_F(LineFieldsTest, TransitionTakesPrecedenceOverAKey) {
    TransitionRecord transition = {};
    std::memcpy(transition.code, "DISS", 4);
    transition.end = 30;
    EditEvent* key = Loose(5, 0, 60);
    key->keyLevel = Envelope({{0, 5}, {60, 5}});
    EventLine line = Cleared();
    PutTransitionType(&line, &transition, key, 1);
    EXPECT_EQ(Columns(line, 14, 14), "D        01:00");
}

// Two things decide whether there is a tape start: the event needs a clip that is neither 0 nor
// black, and its start must not be negative. The value is then copied whole, with its own
// drop-frame flag and rate code. Otherwise the base becomes frame 0, non-drop, at the rate code
// passed in.
TEST_F(LineFieldsTest, TapeTimecodeOnlyForEventsWithASource) {
    struct Case {
        ChunkHandle clipRecord;
        TimecodeValue tapeStart;
        bool hasTape;
        TimecodeValue base;
    };
    const Case kCases[] = {
        {7, {Tc(2, 0, 0, 0), 0, 1}, true, {Tc(2, 0, 0, 0), 0, 1}},
        {7, {0, 1, 2}, true, {0, 1, 2}},  // a tape starting at frame 0 is a tape start
        {7, {-1, 0, 0}, false, {0, 0, 1}},
        // fillers and black have no source: a zero-filled tapeStart is no tape start
        {0, {0, 0, 0}, false, {0, 0, 1}},
        {kBlack, {0, 0, 0}, false, {0, 0, 1}},
        {0, {Tc(2, 0, 0, 0), 0, 1}, false, {0, 0, 1}},
    };
    for (const Case& c : kCases) {
        EditEvent* event = Loose(c.clipRecord, 0, 10);
        event->tapeStart = c.tapeStart;
        // Starts with values that no case expects, so a member that is left unwritten shows up.
        TimecodeValue base = {99, 9, 9};
        EXPECT_EQ(GetTapeTimecode(event, &base, 1), c.hasTape) << "clip " << c.clipRecord;
        EXPECT_EQ(int32_t{base.frames}, int32_t{c.base.frames});
        EXPECT_EQ(int{base.dropFrame}, int{c.base.dropFrame});
        EXPECT_EQ(int{base.rateCode}, int{c.base.rateCode});
    }
}

// Each source time is the tape base plus the distance of the record time from the reference. Here
// 300 - 150 = 150 frames puts the source in 5 seconds after 02:00:00:00, and 600 - 150 = 450 puts
// the source out 15 seconds after it.
TEST_F(LineFieldsTest, SourceTimesFromBaseReferenceAndRecordTimes) {
    EditEvent* event = Loose(7, 300, 600);
    EventLine line = Cleared();
    PutSourceTimes(&line, TimecodeValue{Tc(2, 0, 0, 0), 0, 1}, 300, 600, 150, event);
    EXPECT_EQ(Columns(line, 28, 26), " 02:00:05:00  02:00:15:00 ");

    EventLine zero = Cleared();
    // An empty range still gets both times, and they are equal.
    PutSourceTimes(&zero, TimecodeValue{0, 0, 1}, 450, 450, 300, event);
    EXPECT_EQ(Columns(zero, 29, 24), "00:00:05:00  00:00:05:00");
}

TEST_F(LineFieldsTest, DropFrameMarksSourceAndRecordTimesOnly) {
    EditEvent* event = Loose(7, 0, 30);
    TimecodeValue start = {Tc(1, 0, 0, 0), 1, 1};
    EventLine line = Cleared();
    // The source times take their drop-frame mark from the tape base, the record times below from
    // the start time code. Both are set to drop-frame here; the duration has no such input and
    // keeps its ":".
    PutSourceTimes(&line, TimecodeValue{0, 1, 1}, 0, 30, 0, event);
    PutRecordTimes(&line, &start, 0, 30);
    PutDuration(&line, 30, 1);
    EXPECT_EQ(Columns(line, 23, 5), "01:00");
    EXPECT_EQ(Columns(line, 29, 11), "00:00:00;00");
    EXPECT_EQ(Columns(line, 42, 11), "00:00:01;00");
    // The host's formatter writes ":" before the frames even for drop-frame, so the expected text
    // has that character, at index 8, replaced.
    EXPECT_EQ(Columns(line, 55, 11),
              std::string(host::FormatTimecode(Tc(1, 0, 0, 0), true, 1)).replace(8, 1, ";"));
    EXPECT_EQ(Columns(line, 68, 11).substr(8, 1), ";");
}

TEST_F(LineFieldsTest, RecordTimesAlwaysBothFormatted) {
    EventLine line = Cleared();
    // Start and end are the same: 300 frames, or 10 seconds, after the start time code.
    PutRecordTimes(&line, &kStart30, 300, 300);
    EXPECT_EQ(Columns(line, 54, 26), " 01:00:10:00  01:00:10:00 ");
}

TEST_F(LineFieldsTest, SpeedChangedSourceOutComesFromTheTrackRecord) {
    // A clip at speed 50 laid at record 2100, source in 0: ten seconds of record take five
    // seconds of source.
    EditEvent* event = Loose(TrackRecord(2100, 2400), 2100, 2400);
    event->speed = 50;
    event->clipSourceIn = 0;
    EventLine line = Cleared();
    // Speed acts on the source out alone. The source in is 2100 - 2100 = 0 frames past the base,
    // and the out is (0 - 2100 + 2400) * 50 / 100 = 150 frames, or 5 seconds, past it.
    PutSourceTimes(&line, TimecodeValue{Tc(0, 30, 0, 0), 0, 1}, 2100, 2400, 2100, event);
    EXPECT_EQ(Columns(line, 29, 24), "00:30:00:00  00:30:05:00");

    // trimmed: the event starts 60 frames into its track record, with a source in of 40
    EditEvent* trimmed = Loose(TrackRecord(1000, 1300), 1060, 1300);
    trimmed->speed = 200;
    trimmed->clipSourceIn = 40;
    EventLine second = Cleared();
    // The times of the track record count, 1000 and 1300, not the event's own start: with 1060 the
    // result would be 560 frames, "00:00:18:20".
    PutSourceTimes(&second, TimecodeValue{0, 0, 1}, 1060, 1300, 0, trimmed);
    // out = ((40 - 1000 + 1300) * 200) / 100 = 680 frames
    EXPECT_EQ(Columns(second, 42, 11), "00:00:22:20");
}

TEST_F(LineFieldsTest, SpeedFieldEndsInColumn89) {
    // The number is padded to three digits, and speeds above 300 are written as 300.
    const std::pair<int16_t, const char*> kCases[] = {
        {50, "DM+050"},  {100, "DM+100"},  {300, "DM+300"}, {450, "DM+300"}, {1000, "DM+300"},
        {-50, "DM+-50"}, {-100, "DM-100"}, {0, "DM+000"},   {5, "DM+005"},
    };
    for (const auto& [speed, text] : kCases) {
        EventLine line = Cleared();
        PutSpeed(&line, speed);
        EXPECT_EQ(Columns(line, 83, 8), std::string(" ") + text + " ") << speed;
    }
}

TEST_F(LineFieldsTest, ReelColumnFromTheReelTable) {
    EditEvent* known = Main(1, 0, 10);
    Source(known, "TAPE1", -1, 0);
    EditEvent* unnamed = Main(2, 10, 20);
    Source(unnamed, "", -1, 0);
    // The table is built from the main list as it stands now. The events looked up below are
    // loose, so they add no reels of their own and "OTHER" stays unknown.
    ReelTable* table = BuildReelTable(&list_->bList);
    ASSERT_NE(table, nullptr);

    struct Case {
        const char* reel;
        const char* columns;
    };
    const Case kCases[] = {
        {"TAPE1", "001"},
        {"tape1", "001"},  // looked up ignoring case
        {"", "002"},       // no name: looked up as AX
        {"OTHER", "999"},  // not in the table
    };
    for (const Case& c : kCases) {
        EditEvent* event = Loose(3, 0, 10);
        std::strncpy(event->reelName, c.reel, sizeof event->reelName - 1);
        EventLine line = Cleared();
        PutReel(&line, event, table);
        EXPECT_EQ(Columns(line, 3, 5), std::string(" ") + c.columns + " ") << c.reel;
    }
    FreeReelTable(table);
}

}  // namespace
