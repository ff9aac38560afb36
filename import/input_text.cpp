// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The text of an input file as the readers take it: UTF-8, a UTF-16 file converted first.
#include "import/input_text.h"

#include <cstdint>

#include "import/import_error.h"

namespace cli {

namespace {

// Brings input bytes to UTF-8. InputText looks at the first two bytes for a UTF-16 mark and, if
// there is one, has FromUtf16 join the units into code points, which AppendUtf8 writes out as one
// to four bytes. Bytes without such a mark pass through unchanged and unchecked.
void AppendUtf8(uint32_t code, std::string& text) {
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xF0 | (code >> 18));
        text += char(0x80 | ((code >> 12) & 0x3F));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

std::string FromUtf16(const std::string& bytes, bool bigEndFirst, const std::string& file) {
    if (bytes.size() % 2 != 0) {
        throw ImportError(file, "", "is UTF-16 text with an odd number of bytes");
    }
    // Reads two bytes, so `at + 1` must be inside the text; the even size checked above ensures
    // that for the loop.
    auto unit = [&](size_t at) {
        const auto first = uint8_t(bytes[at]);
        const auto second = uint8_t(bytes[at + 1]);
        return bigEndFirst ? uint32_t(first << 8 | second) : uint32_t(second << 8 | first);
    };
    std::string text;
    text.reserve(bytes.size() / 2);
    // Starts at 2 to leave out the byte order mark; a file of the mark alone gives empty text.
    for (size_t at = 2; at < bytes.size(); at += 2) {
        uint32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDFFF) {
            // The bounds test comes before the reads of the second unit. A low surrogate in first
            // place is refused as well.
            const bool paired = code <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
                                unit(at + 2) <= 0xDFFF;
            if (!paired) {
                throw ImportError(file, "byte " + std::to_string(at),
                                  "a UTF-16 surrogate without its pair");
            }
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step below skips
            // the second unit, which would otherwise be refused as unpaired.
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        }
        AppendUtf8(code, text);
    }
    return text;
}

}  // namespace

std::string InputText(std::string bytes, const std::string& file) {
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        return FromUtf16(bytes, false, file);
    }
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF) {
        return FromUtf16(bytes, true, file);
    }
    return bytes;
}

}  // namespace cli
