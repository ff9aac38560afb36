// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// UTF-8 to Windows-1252: ASCII and Latin-1 letters map to themselves, bytes 0x80-0x9F hold
// the typographic characters of the code page.

#include "host/windows1252.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

constexpr char32_t kMalformed = 0xFFFD;

// The characters of bytes 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

/// The byte of a character, or -1 when the code page cannot hold it. U+0080-U+009F (C1
/// controls) have no byte: their positions hold other characters.
int ByteOf(char32_t character) {
    if (character == 0) {
        return -1;
    }
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return int(character);
    }
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == character) {
            return int(0x80 + i);
        }
    }
    return -1;
}

/// Decodes one UTF-8 character at `at`, advancing it; kMalformed for a bad sequence.
char32_t NextCharacter(std::string_view text, size_t& at) {
    const auto lead = uint8_t(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t character = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        character = lead & 0x07;
    } else {
        return kMalformed;
    }
    for (int i = 0; i < extra; ++i) {
        if (at >= text.size() || (uint8_t(text[at]) & 0xC0) != 0x80) {
            return kMalformed;
        }
        character = character << 6 | (uint8_t(text[at++]) & 0x3F);
    }
    return character;
}

}  // namespace

namespace host {

bool EncodeWindows1252(std::string_view utf8, std::string& bytes, char32_t& refused) {
    bytes.clear();
    bytes.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        const char32_t character = NextCharacter(utf8, at);
        const int byte = character == kMalformed ? -1 : ByteOf(character);
        if (byte < 0) {
            refused = character;
            return false;
        }
        bytes.push_back(char(uint8_t(byte)));
    }
    return true;
}

std::string CharacterName(char32_t character) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(character));
    return name;
}

}  // namespace host
