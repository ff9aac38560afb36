// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Texts of an imported list or timeline made fit for a timeline document and a Sony list.
#pragma once

#include <string>
#include <string_view>

namespace cli::importing {

/// The reel name a file gets for a reel as the list or timeline names it: every space,
/// control character and non-ASCII byte becomes "_" (the Sony list keeps a reel name up to
/// its first space and writes 7-bit characters only, so these would merge or garble reels).
/// The name keeps its length: the export cuts it to the list's 15 characters, and warns of
/// reels that become one name there.
std::string ReelName(const std::string& reel);

/// The reel a Sony list shows for a document's reel name: the text before its first space,
/// as the export keeps it (the whole name when it starts with a space). Writers of other
/// lists use it so that their reel reads back as the one the Sony list shows.
std::string ShownReelName(const std::string& reel);

/// A text as a document stores it (Windows-1252): each character the code page lacks, each
/// control character and each malformed UTF-8 byte becomes "?".
std::string DocumentText(const std::string& text);

/// The length of the well-formed UTF-8 sequence at `at`: 1 to 4, or 0 when the bytes there
/// are not one (a stray continuation byte, a sequence cut short, an overlong form, a
/// surrogate or a code point past U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t at);

/// The text without spaces, tabs and line-end characters at either end.
std::string Trimmed(const std::string& text);

}  // namespace cli::importing
