// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The module's string lists, read through the host as the module reads them.

#include <gtest/gtest.h>

#include <string>

#include "shell/host_services.h"
#include "tests/support/test_host.h"

namespace {

// Checks the module's string lists against expected texts, fetching each item through
// HostGetIndexedString. Items are numbered from 1. IndexedString turns the host's buffer into a
// string for all three tests. The texts are spelled out in kItems except for list 4004, whose
// two-digit numbers are computed, and kListSizes says where each list must end. Each test sets up
// a TestHost before its first lookup.
struct ListItem {
    int16_t list;
    int16_t item;
    const char* text;
};

// The buffer starts zeroed, so a lookup that writes nothing yields an empty string. An absent item
// and an empty one therefore look the same to callers.
std::string IndexedString(int16_t list, int16_t item) {
    char text[512] = {};
    HostGetIndexedString(text, list, item);
    return text;
}

// Blanks inside the quotes count: "  0%" is padded to the width of "100%". In list 4002 the item
// number less 1 acts as a set of bits, with 1, 2, 4 and 8 for A1 to A4 and 16 for V: item 4 is 3,
// A1A2, and item 20 is 19, VA1A2. Combinations without a text of their own show "***".
const ListItem kItems[] = {
    {3999, 1, "Save EDL as:"},
    {3999, 2, ".EDL"},
    {3999, 3, "Save B-Reel EDL as:"},
    {3999, 4, ".BREEL"},
    {3999, 5, "01:00:00:00"},
    {3999, 6, "30fps"},
    {3999, 7, "25fps"},
    {3999, 8, "24fps"},
    {3999, 9, "Unknown"},
    {3999, 10,
     "You have selected to place the B-Reel information in the main edit file. Many edit "
     "systems will not properly interpret a list formatted in this way."},
    {4000, 1, "-INF"},
    {4000, 2, "-20 DB"},
    {4000, 3, "-14 DB"},
    {4000, 4, "-10 DB"},
    {4000, 5, "-8.0 DB"},
    {4000, 6, "-6.0 DB"},
    {4000, 7, "-4.4 DB"},
    {4000, 8, "-3.1 DB"},
    {4000, 9, "-1.9 DB"},
    {4000, 10, "-0.9 DB"},
    {4000, 11, "0 DB"},
    {4000, 12, "+0.8 DB"},
    {4000, 13, "+1.6 DB"},
    {4000, 14, "+2.3 DB"},
    {4000, 15, "+2.9 DB"},
    {4000, 16, "+3.5 DB"},
    {4000, 17, "+4.1 DB"},
    {4000, 18, "+4.6 DB"},
    {4000, 19, "+5.1 DB"},
    {4000, 20, "+5.6 DB"},
    {4000, 21, "+6.0 DB"},
    {4001, 1, "  0%"},
    {4001, 2, " 10%"},
    {4001, 3, " 20%"},
    {4001, 4, " 30%"},
    {4001, 5, " 40%"},
    {4001, 6, " 50%"},
    {4001, 7, " 60%"},
    {4001, 8, " 70%"},
    {4001, 9, " 80%"},
    {4001, 10, " 90%"},
    {4001, 11, "100%"},
    {4002, 1, " "},
    {4002, 2, " A1"},
    {4002, 3, "   A2"},
    {4002, 4, " A1A2"},
    {4002, 5, "A3"},
    {4002, 6, "***"},
    {4002, 7, "***"},
    {4002, 8, "***"},
    {4002, 9, "  A4"},
    {4002, 10, "***"},
    {4002, 11, "***"},
    {4002, 12, "***"},
    {4002, 13, "A3A4"},
    {4002, 14, "***"},
    {4002, 15, "***"},
    {4002, 16, "***"},
    {4002, 17, "V"},
    {4002, 18, "VA1"},
    {4002, 19, "V  A2"},
    {4002, 20, "VA1A2"},
    {4003, 1, "NONE"},
    {4003, 2, "CHROMA"},
    {4003, 3, "RGB DIFFERENCE"},
    {4003, 4, "LUMINANCE"},
    {4003, 5, "ALPHA CHANNEL"},
    {4003, 6, "BLACK ALPHA MATTE"},
    {4003, 7, "WHITE ALPHA MATTE"},
    {4003, 8, "IMAGE MATTE"},
    {4003, 9, "DIFFERENCE MATTE"},
    {4003, 10, "BLUE SCREEN"},
    {4003, 11, "GREEN SCREEN"},
    {4003, 12, "MULTIPLY"},
    {4003, 13, "SCREEN"},
    {4003, 14, "TRACK MATTE"},
    {4003, 15, "NON-RED"},
    {4005, 1, "Audio Follows Video"},
    {4005, 2, "Audio Separately"},
    {4005, 3, "Audio At End"},
    {4005, 4, "None"},
    {4005, 5, "Audio Only"},
    {4005, 6, "Keys Only"},
    {4005, 7, "Audio and Keys"},
};

/// Items per list; the item after the last must not exist.
const std::pair<int16_t, int16_t> kListSizes[] = {{3999, 10}, {4000, 21}, {4001, 11}, {4002, 20},
                                                  {4003, 15}, {4004, 17}, {4005, 7}};

TEST(StringLists, EveryItemHasItsExactText) {
    TestHost host;
    for (const ListItem& item : kItems) {
        EXPECT_EQ(IndexedString(item.list, item.item), item.text)
            << "list " << item.list << " item " << item.item;
    }
}

TEST(StringLists, TwoDigitListCountsFromZeroToSixteen) {
    TestHost host;
    for (int16_t item = 1; item <= 17; ++item) {
        // Splits item - 1 into tens and units: item 1 gives "00", item 13 gives "12" and item 17
        // gives "16". The casts are needed because braces do not allow narrowing from int.
        char expected[3] = {char('0' + (item - 1) / 10), char('0' + (item - 1) % 10), '\0'};
        EXPECT_EQ(IndexedString(4004, item), expected) << "item " << item;
    }
}

TEST(StringLists, EachListEndsAfterItsLastItem) {
    TestHost host;
    for (const auto& [list, size] : kListSizes) {
        // Needed beside the next check: a missing item also reads as empty, so without this a list
        // that is too short would pass.
        EXPECT_FALSE(IndexedString(list, size).empty()) << "list " << list;
        EXPECT_EQ(IndexedString(list, int16_t(size + 1)), "") << "list " << list;
    }
}

}  // namespace
