// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Text between the host's code page, the terminal's characters and UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::terminal {

/// The characters of a text in the host's code page (Windows-1252), one per byte; a byte the
/// code page leaves undefined shows as U+FFFD.
std::u32string FromHostText(std::string_view bytes);
/// The code page's byte for a character, or nullopt when it has none (and for U+0000).
std::optional<char> ToHostByte(char32_t character);
/// The text back in the code page; nullopt when a character has no byte.
std::optional<std::string> ToHostText(std::u32string_view text);

/// UTF-8 text, as file names and the terminal take it.
std::string ToUtf8(std::u32string_view text);
/// The characters of UTF-8 text; a malformed sequence shows as U+FFFD.
std::u32string FromUtf8(std::string_view utf8);

}  // namespace host::terminal
