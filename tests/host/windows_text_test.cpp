// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The Windows text functions over Windows-1252 and a double-byte code page.

#include <gtest/gtest.h>

#include "tests/support/test_host.h"

namespace {

// Runs small tables of inputs and expected results through the Windows string calls that the host
// supplies. The first three tests call them with no set-up. The lead byte test also changes the
// code page, which is shared host state, so it holds a TestHost and puts the page back with
// host::Reset.
TEST(HostPlatform, AnsiUpperBuffUpperCasesWindows1252OverExactlyTheLength) {
    struct Case {
        uint8_t in, out;
    };
    // Accented letters from 0xE0 up drop by 0x20, as 0xE9 to 0xC9, but 0xF7 is the division sign
    // and stays, and 0xFF has its capital at 0x9F. 0xDF and 0xB5 have no capital in this code
    // page.
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {'{', '{'},
        {0x60, 0x60}, {0xE0, 0xC0}, {0xE9, 0xC9}, {0xF6, 0xD6}, {0xF7, 0xF7},
        {0xF8, 0xD8}, {0xFE, 0xDE}, {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C},
        {0x9E, 0x8E}, {0xDF, 0xDF}, {0xB5, 0xB5}, {0x8A, 0x8A}, {0x00, 0x00},
    };
    for (const Case& c : cases) {
        char text[2] = {char(c.in), 'q'};
        EXPECT_EQ(AnsiUpperBuff(text, 1), 1u);
        EXPECT_EQ(uint8_t(text[0]), c.out) << std::hex << int(c.in);
        EXPECT_EQ(text[1], 'q');  // beyond the length: untouched
    }
    // A zero byte inside the length does not stop it.
    char text[] = {'a', '\0', 'b', 'c'};
    AnsiUpperBuff(text, 3);
    EXPECT_EQ(std::string(text, 4), std::string("A\0Bc", 4));
    AnsiUpperBuff(text, 0);
    EXPECT_EQ(text[3], 'c');
}

TEST(HostPlatform, LstrcmpiComparesWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"tape1", "TAPE1", 0}, {"Tape1", "tape2", -1},
        {"TAPE", "tape1", -1}, {"b", "A", 1},
        {"", "", 0},           {"\xE9t\xE9", "\xC9T\xC9", 0},
        {"\xFF", "\x9F", 0},   {"a", "\xE0", -1},
    };
    for (const Case& c : cases) {
        const int result = lstrcmpi(c.a, c.b);
        // Only the sign counts: a positive result of any size becomes 1 and a negative one -1
        // before the comparison.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        const int reverse = lstrcmpi(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(HostPlatform, StringFunctions) {
    char buffer[32];
    EXPECT_EQ(lstrcpy(buffer, "DEMO"), buffer);
    EXPECT_EQ(lstrcat(buffer, ".EDL"), buffer);
    EXPECT_STREQ(buffer, "DEMO.EDL");
    EXPECT_EQ(lstrlen(buffer), 8);
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen(nullptr), 0);
    // No expectation follows: the test passes if the call returns.
    UnlockSegment(-1);
}

TEST(HostPlatform, LeadBytesExistOnlyInDoubleByteCodePages) {
    TestHost h;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(IsDBCSLeadByte(uint8_t(b)), 0) << b;
    }
    host::SetCodePage(932);
    struct Case {
        uint8_t byte;
        bool lead;
    };
    // The cases sit on both edges of the two lead byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC.
    for (const Case& c : {Case{0x80, false}, Case{0x81, true}, Case{0x9F, true}, Case{0xA0, false},
                          Case{0xDF, false}, Case{0xE0, true}, Case{0xFC, true}, Case{0xFD, false},
                          Case{'A', false}}) {
        EXPECT_EQ(IsDBCSLeadByte(c.byte) != 0, c.lead) << std::hex << int(c.byte);
    }
    host::Reset();
    EXPECT_EQ(IsDBCSLeadByte(0x81), 0);
}

}  // namespace
