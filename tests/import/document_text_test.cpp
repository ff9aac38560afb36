// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Names made fit for a timeline document (Windows-1252, valid UTF-8) and reel names for a
// Sony list.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "import/document_text.h"

namespace {

using cli::importing::DocumentText;
using cli::importing::ReelName;

TEST(DocumentText, KeepsWhatTheCodePageHoldsAndReplacesTheRest) {
    struct Case {
        std::string text;
        std::string kept;
    };
    const Case kCases[] = {
        {"Interview 2", "Interview 2"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},  // é and € are in Windows-1252
        {"\xE4\xB8\xAD", "?"},                                     // a CJK character is not
        {"tab\there", "tab?here"},
        {"a\xE9z", "a?z"},             // a Windows-1252 byte, not UTF-8
        {"\xE0\x83\x83x", "???x"},     // an overlong form of U+00C3
        {"\xED\xA0\x80", "???"},       // a surrogate
        {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
        {"\xC3", "?"},                 // cut short
    };
    for (const Case& c : kCases) {
        const std::string kept = DocumentText(c.text);
        EXPECT_EQ(kept, c.kept);
        EXPECT_NO_THROW((void)nlohmann::json(kept).dump());
    }
}

TEST(DocumentText, ReelNamesArePrintableAsciiCharacters) {
    EXPECT_EQ(ReelName("TAPE 1"), "TAPE_1");
    // The export cuts a name to the list's 15 characters and warns of names that merge.
    EXPECT_EQ(ReelName("A0123456789012345678"), "A0123456789012345678");
    EXPECT_EQ(ReelName("Caf\xC3\xA9"), "Caf__");
    EXPECT_EQ(ReelName("Z677_4C."), "Z677_4C.");
}

}  // namespace
