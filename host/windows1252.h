// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// UTF-8 text to the bytes of the Windows-1252 code page, in which the tree stores its texts.
#pragma once

#include <string>
#include <string_view>

namespace host {

/// Encodes UTF-8 text as Windows-1252 bytes into `bytes`. Returns false, with the first
/// character it cannot store in `refused`, for a character the code page lacks, for U+0000
/// (texts are zero-terminated where the module copies them) and for malformed UTF-8
/// (reported as U+FFFD).
bool EncodeWindows1252(std::string_view utf8, std::string& bytes, char32_t& refused);

/// "U+00E9": how error messages name a character.
std::string CharacterName(char32_t character);

}  // namespace host
