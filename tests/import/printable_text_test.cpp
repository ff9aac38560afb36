// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Messages shown on a terminal: control characters and bytes that are not UTF-8 escaped,
// every other character as it is.

#include <gtest/gtest.h>

#include "import/printable_text.h"

namespace {

TEST(PrintableText, EscapesControlsAndStrayBytesAndKeepsCharacters) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case kCases[] = {
        {"TAPE 1: caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 ~",
         "TAPE 1: caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 ~"},
        {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        {"\x1b[2J", "\\x1B[2J"},
        {"del\x7f", "del\\x7F"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"next\xC2\x85line \xC2\x9B"
         "c",
         "next\\u0085line \\u009Bc"},
        {"\xC2\xA0 stays", "\xC2\xA0 stays"},
        {"latin1 \xE9t\xE9", "latin1 \\xE9t\\xE9"},
        {"cut \xE4\xB8", "cut \\xE4\\xB8"},
        {"overlong \xC0\xAF \xE0\x80\xAF", "overlong \\xC0\\xAF \\xE0\\x80\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"past \xF4\x90\x80\x80", "past \\xF4\\x90\\x80\\x80"},
        {"stray \x80\xBF", "stray \\x80\\xBF"},
        {"", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(cli::PrintableText(c.text), c.shown) << c.shown;
    }
}

}  // namespace
