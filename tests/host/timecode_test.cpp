// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Time code text: labels at 24, 25 and 30 fps, drop-frame labels, wrapping, strict and lenient
// reading.

#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "tests/support/test_host.h"

namespace {

// Checks the conversion between frame counts and time code text in both directions, and that of
// plain decimal numbers. Formatting wraps counts into one day. Of the readers,
// HostTextToTimecode() accepts shortened text and leaves the value alone when it cannot read it,
// while host::ParseTimecodeText() wants a complete, existing label and otherwise returns nothing.
// A rate code selects 30, 25 or 24 fps; an unknown code falls back on the rate last given to
// host::SetFrameRate(), which tests must set before converting.
constexpr int8_t k30 = 1, k25 = 0, k24 = 2, kUnknown = -1;

std::string Format(int32_t frames, uint8_t dropFrame, int8_t rateCode) {
    const TimecodeValue value{frames, dropFrame, rateCode};
    char text[16];
    // With the buffer filled, the zero at index 11 can only come from the formatter, right behind
    // the eleven characters of a label.
    std::memset(text, '#', sizeof text);
    HostFormatTimecode(&value, text);
    EXPECT_EQ(text[11], '\0');
    return std::string(text);
}

TEST(HostTimecode, FormatsLabelsAtEachRate) {
    TestHost h;
    struct Case {
        int32_t frames;
        uint8_t dropFrame;
        int8_t rateCode;
        const char* text;
    };
    // 3661 seconds are 1 h 1 min 1 s, hence 01:01:01:05 at 24 fps. The same 1800 frames last 72
    // seconds at 25 fps and 75 at 24.
    const Case cases[] = {
        {0, 0, k30, "00:00:00:00"},
        {29, 0, k30, "00:00:00:29"},
        {30, 0, k30, "00:00:01:00"},
        {108000, 0, k30, "01:00:00:00"},
        {24, 0, k25, "00:00:00:24"},
        {25, 0, k25, "00:00:01:00"},
        {90000, 0, k25, "01:00:00:00"},
        {23, 0, k24, "00:00:00:23"},
        {24 * 3661 + 5, 0, k24, "01:01:01:05"},
        // The drop-frame flag means nothing at 25 or 24 fps.
        {1800, 1, k25, "00:01:12:00"},
        {1800, 1, k24, "00:01:15:00"},
        // Always ':' before the frames; the writer puts its own ';'.
        {1800, 1, k30, "00:01:00:02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.frames, c.dropFrame, c.rateCode), c.text)
            << c.frames << " frames, drop " << int(c.dropFrame) << ", rate code "
            << int(c.rateCode);
    }
}

TEST(HostTimecode, DropFrameLabelsSkipTwoFramesAtEachMinuteButTheTenth) {
    TestHost h;
    struct Case {
        int32_t frames;
        const char* text;
    };
    // The first minute of every ten has 1800 labels and the other nine have 1798, so ten minutes
    // take 1800 + 9 * 1798 = 17982 frames, an hour 107892 and a day 2589408. The second minute
    // therefore ends at 1800 + 1798 = 3598, where 00:02:00:02 begins.
    const Case cases[] = {
        {1799, "00:00:59:29"},    {1800, "00:01:00:02"},    {1801, "00:01:00:03"},
        {3597, "00:01:59:29"},    {3598, "00:02:00:02"},    {17981, "00:09:59:29"},
        {17982, "00:10:00:00"},   {17983, "00:10:00:01"},   {17984, "00:10:00:02"},
        {19781, "00:10:59:29"},   {19782, "00:11:00:02"},   {107892, "01:00:00:00"},
        {2589407, "23:59:59:29"}, {2589408, "00:00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.frames, 1, k30), c.text) << c.frames;
        // Reading the label gives the frame count back.
        TimecodeValue value{-5, 0, 0};
        HostParseTimecode(c.text, &value, 1, k30);
        // The remainder matters for the last case: a full day is shown as 00:00:00:00 and reads
        // back as 0.
        EXPECT_EQ(value.frames, c.frames % 2589408) << c.text;
    }
}

TEST(HostTimecode, WrapsFrameCountsOutsideOneDay) {
    TestHost h;
    EXPECT_EQ(Format(-1, 0, k30), "23:59:59:29");
    EXPECT_EQ(Format(-1, 1, k30), "23:59:59:29");
    EXPECT_EQ(Format(-1, 0, k25), "23:59:59:24");
    EXPECT_EQ(Format(-25, 0, k25), "23:59:59:00");
    EXPECT_EQ(Format(24 * 86400 + 3, 0, k24), "00:00:00:03");
    // Added up to whole days of 2592000 frames, INT32_MIN leaves 1284352, which is 42811 seconds
    // and 22 frames.
    EXPECT_EQ(Format(INT32_MIN, 0, k30), "11:53:31:22");
    EXPECT_EQ(Format(INT32_MAX, 1, k30).size(), 11u);
}

TEST(HostTimecode, UnknownRateCodesUseTheRequestsFrameRate) {
    TestHost h;
    EXPECT_EQ(Format(30, 0, kUnknown), "00:00:01:00");  // no rate yet: 30
    host::SetFrameRate(60);
    EXPECT_EQ(Format(61, 0, kUnknown), "00:00:01:01");
    // At 60 fps the flag changes nothing: 61 frames are one second and one frame either way.
    EXPECT_EQ(Format(61, 1, kUnknown), "00:00:01:01");  // drop-frame only at 30
    // A rate of zero brings back the default of 30, and code 7 is treated as unknown just like -1.
    host::SetFrameRate(0);
    EXPECT_EQ(Format(31, 0, 7), "00:00:01:01");
    host::SetFrameRate(120);  // three-digit frames keep their last two digits
    EXPECT_EQ(Format(119, 0, kUnknown), "00:00:00:19");
    TimecodeValue value{0, 0, 0};
    host::SetFrameRate(50);
    HostTextToTimecode("00:00:01:10", &value, kUnknown);
    // One second at 50 fps plus 10 frames.
    EXPECT_EQ(value.frames, 60);
}

TEST(HostTimecode, ParseSetsTheFlagAndRateGivenAndKeepsFramesOfUnreadableText) {
    TestHost h;
    TimecodeValue value{123, 0, 0};
    HostParseTimecode("01:00:00:00", &value, 0, k25);
    EXPECT_EQ(value.frames, 90000);
    EXPECT_EQ(value.dropFrame, 0);
    EXPECT_EQ(value.rateCode, k25);
    HostParseTimecode("01:00:00:00", &value, 1, k30);
    EXPECT_EQ(value.frames, 107892);
    EXPECT_EQ(value.dropFrame, 1);
    EXPECT_EQ(value.rateCode, k30);
    HostParseTimecode("not a time", &value, 0, k24);
    // The count is the one left by the call before, but the flag and rate code are still replaced.
    // HostTextToTimecode() differs: it keeps all three fields when the text is unreadable.
    EXPECT_EQ(value.frames, 107892);
    EXPECT_EQ(value.dropFrame, 0);
    EXPECT_EQ(value.rateCode, k24);
    // A label drop-frame skips reads as the next label there is.
    HostParseTimecode("00:01:00:00", &value, 1, k30);
    // Frame 1800 is the one labelled 00:01:00:02, since frame numbers 00 and 01 are skipped in
    // that minute.
    EXPECT_EQ(value.frames, 1800);
}

TEST(HostTimecode, ReadsTextLeniently) {
    TestHost h;
    struct Case {
        const char* text;
        int8_t rateCode;
        int32_t frames;  // -1: unreadable, the value is kept
    };
    // Missing fields on the left count as zero, so "1:00" is one second. Bare digits are split
    // into pairs from the right: "1000000" is 1, 00, 00, 00 and "100" is one second. Nine digits,
    // a fifth field, an empty field, a three-digit field, a sign or a number out of range make the
    // text unreadable.
    const Case cases[] = {
        {"01:00:00:00", k30, 108000},
        {"01;00;00;00", k30, 108000},
        {"01.00.00.00", k30, 108000},
        {"01,00,00,00", k30, 108000},
        {"1:2:3:4", k30, (3600 + 120 + 3) * 30 + 4},
        {"1000000", k30, 108000},
        {"1000000", k25, 90000},
        {"1:00", k30, 30},
        {"100", k30, 30},
        {"5", k24, 5},
        {" 00:00:10:00 ", k25, 250},
        {"23595929", k30, 86400 * 30 - 1},
        {"", k30, -1},
        {"abc", k30, -1},
        {"1:2:3:4:5", k30, -1},
        {"123456789", k30, -1},
        {"00:00:00:30", k30, -1},
        {"00:00:00:25", k25, -1},
        {"00:60:00:00", k30, -1},
        {"24:00:00:00", k30, -1},
        {"1::2", k30, -1},
        {"-1", k30, -1},
        {"001:00", k30, -1},
    };
    for (const Case& c : cases) {
        // None of these starting values is a result of any case, so both a missing store and an
        // unwanted one show up. Success also has to clear the drop-frame flag.
        TimecodeValue value{777, 1, 9};
        HostTextToTimecode(c.text, &value, c.rateCode);
        if (c.frames < 0) {
            EXPECT_EQ(value.frames, 777) << '"' << c.text << '"';
            EXPECT_EQ(value.dropFrame, 1) << '"' << c.text << '"';
            EXPECT_EQ(value.rateCode, 9) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(value.frames, c.frames) << '"' << c.text << '"';
            EXPECT_EQ(value.dropFrame, 0) << '"' << c.text << '"';
            EXPECT_EQ(value.rateCode, c.rateCode) << '"' << c.text << '"';
        }
    }
}

TEST(HostTimecode, TextToTimecodeAndBackShowsWhatWasUnderstood) {
    TestHost h;
    TimecodeValue value{0, 0, 0};
    char text[16] = "1000000";
    HostTextToTimecode(text, &value, k30);
    HostTimecodeToText(text, &value);
    EXPECT_STREQ(text, "01:00:00:00");
    // Two fields are seconds and frames: 2 * 30 + 3 = 63, shown again as a full label.
    HostTextToTimecode("2;3", &value, k30);
    HostTimecodeToText(text, &value);
    EXPECT_STREQ(text, "00:00:02:03");
}

TEST(HostTimecode, StrictReadingNeedsFourFieldsInRange) {
    TestHost h;
    struct Case {
        const char* text;
        bool dropFrame;
        int8_t rateCode;
        std::optional<int32_t> frames;
    };
    // Short forms and trailing characters are refused here, and so is the skipped drop-frame label
    // that HostParseTimecode() moves on to frame 1800. A ';' before the frames is accepted, and
    // ':' works for drop-frame as well.
    const Case cases[] = {
        {"01:00:00:00", false, k30, 108000},
        {"01:00:00;00", true, k30, 107892},
        {"00:10:00:00", true, k30, 17982},
        {"00:00:00:24", false, k25, 24},
        {"00:00:00:23", false, k24, 23},
        {"00:00:00:24", false, k24, std::nullopt},
        {"00:00:00:25", false, k25, std::nullopt},
        {"00:01:00:00", true, k30, std::nullopt},  // no such drop-frame label
        {"00:01:00:00", false, k30, 1800},
        {"1000000", false, k30, std::nullopt},
        {"1:00", false, k30, std::nullopt},
        {"01:00:00:00x", false, k30, std::nullopt},
        {"99:00:00:00", false, k30, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::ParseTimecodeText(c.text, c.dropFrame, c.rateCode), c.frames) << c.text;
    }
    EXPECT_EQ(host::FormatTimecode(107892, true, k30), "01:00:00:00");
}

TEST(HostNumbers, WritesAndReadsDecimalText) {
    char text[16];
    for (const int32_t n : {0, 7, -50, 300, INT32_MAX, INT32_MIN}) {
        HostNumberToString(n, text);
        EXPECT_EQ(std::string(text), std::to_string(n));
        // Starts at 1, so that reading "0" passes only if the result is stored.
        int32_t back = 1;
        HostStringToNumber(text, &back);
        EXPECT_EQ(back, n);
    }
    struct Case {
        const char* text;
        int32_t number;
    };
    // An optional sign and the digits after it are read up to the first other character, so "12AB"
    // gives 12. Leading spaces are not skipped, text without digits at the start gives 0, and
    // numbers too large for 32 bits stop at the nearest limit.
    for (const Case& c :
         {Case{"05", 5}, Case{"12AB", 12}, Case{"+9", 9}, Case{"-", 0}, Case{"", 0}, Case{"x1", 0},
          Case{" 3", 0}, Case{"99999999999", INT32_MAX}, Case{"-99999999999", INT32_MIN}}) {
        // No case expects 42, so even text without a number has to store its 0.
        int32_t number = 42;
        HostStringToNumber(c.text, &number);
        EXPECT_EQ(number, c.number) << '"' << c.text << '"';
    }
}

}  // namespace
