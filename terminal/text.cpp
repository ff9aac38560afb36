// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Text between the host's code page, the terminal's characters and UTF-8.
#include "terminal/text.h"

#include <array>
#include <cstdint>

#include "host/windows1252.h"

namespace host::terminal {

namespace {

// Converts text between code page bytes, single characters and UTF-8. The byte table is built on
// first use by sending characters through ToUtf8 and the encoder, so a change to ToUtf8 also
// affects host text. FromHostText indexes that table and ToHostByte searches it the other way.
// Unreadable input becomes U+FFFD, whereas encoding to the code page gives up at the first
// character without a byte.
constexpr char32_t kUndefined = 0xFFFD;
constexpr char32_t kHighest = 0x2200;  // above every character the code page holds

/// The character of each byte. The code page's encoder is the one source of its table: every
/// character it can store is run through it once, and the byte it gives is noted.
const std::array<char32_t, 256>& CharacterOfByte() {
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> characters{};
        characters.fill(kUndefined);
        std::string bytes;
        char32_t refused = 0;
        // Starts at 1, so U+0000 is never entered in the table.
        for (char32_t c = 1; c < kHighest; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;  // surrogates have no UTF-8 form
            }
            if (EncodeWindows1252(ToUtf8(std::u32string(1, c)), bytes, refused) &&
                bytes.size() == 1) {
                // The cast keeps bytes from 0x80 up from becoming negative indexes where char is
                // signed.
                characters[uint8_t(bytes[0])] = c;
            }
        }
        return characters;
    }();
    return table;
}

}  // namespace

std::u32string FromHostText(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        text.push_back(CharacterOfByte()[uint8_t(byte)]);
    }
    return text;
}

std::optional<char> ToHostByte(char32_t character) {
    // Unassigned slots hold U+FFFD, so without this check the search would match one and return a
    // byte that stands for nothing.
    if (character == 0 || character == kUndefined) {
        return std::nullopt;
    }
    const auto& table = CharacterOfByte();
    for (size_t byte = 1; byte < table.size(); ++byte) {
        if (table[byte] == character) {
            return char(uint8_t(byte));
        }
    }
    return std::nullopt;
}

std::optional<std::string> ToHostText(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) {
        std::optional<char> byte = ToHostByte(c);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(*byte);
    }
    return bytes;
}

// Picks one to four bytes by the size of the character: U+20AC takes the three-byte branch and
// gives E2 82 AC.
std::string ToUtf8(std::u32string_view text) {
    std::string utf8;
    for (char32_t c : text) {
        if (c < 0x80) {
            utf8.push_back(char(c));
        } else if (c < 0x800) {
            utf8.push_back(char(0xC0 | (c >> 6)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8.push_back(char(0xE0 | (c >> 12)));
            utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(char(0xF0 | (c >> 18)));
            utf8.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

// Each pass reads a lead byte, then the continuation bytes it calls for, shifting in six bits from
// each.
std::u32string FromUtf8(std::string_view utf8) {
    std::u32string text;
    size_t at = 0;
    while (at < utf8.size()) {
        const auto lead = uint8_t(utf8[at++]);
        int extra = 0;
        char32_t c = lead;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else if (lead >= 0x80) {
            // A continuation byte with no lead before it, or a byte from 0xF8 up.
            c = kUndefined;
        }
        for (int i = 0; i < extra && c != kUndefined; ++i) {
            if (at < utf8.size() && (uint8_t(utf8[at]) & 0xC0) == 0x80) {
                c = c << 6 | (uint8_t(utf8[at++]) & 0x3F);
            } else {
                // The byte that broke the sequence is not consumed, so it is read next as a lead:
                // E2 41 gives U+FFFD and then A. Input that ends mid-sequence also lands here.
                c = kUndefined;
            }
        }
        text.push_back(c);
    }
    return text;
}

}  // namespace host::terminal
