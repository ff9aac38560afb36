// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Texts of an imported list or timeline made fit for a timeline document and a Sony list.
#include "import/document_text.h"

#include "host/windows1252.h"

namespace cli::importing {

// Measures, cleans and trims text for names and notes. DocumentText walks its input with
// Utf8SequenceLength, which gives the byte length of one character or 0 for a malformed start, and
// steps on by that length or by one byte. The functions keep no state between calls.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) {
        // Reading past the end gives 0, which is below every continuation range, so a sequence cut
        // short fails the checks below. An `at` at the end of the text reads as a NUL of length 1,
        // so callers must stop before it.
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong form and ED A0 80 the surrogate U+D800; narrowing the
        // second byte refuses both.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string ReelName(const std::string& reel) {
    std::string name;
    for (char c : reel) {
        const auto byte = static_cast<unsigned char>(c);
        // Works on bytes, so a two-byte "é" becomes "__".
        name += byte <= 0x20 || byte >= 0x7F ? '_' : c;
    }
    return name;
}

std::string ShownReelName(const std::string& reel) {
    const size_t space = reel.find(' ');
    return space == 0 || space == std::string::npos ? reel : reel.substr(0, space);
}

std::string DocumentText(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            result += '?';  // only the first byte of what is not a character is replaced
            ++i;
            continue;
        }
        const std::string character = text.substr(i, length);
        const auto lead = static_cast<unsigned char>(text[i]);
        std::string bytes;
        char32_t refused = 0;
        const bool control = lead < 0x20 || lead == 0x7F;
        // A refused three-byte character gives one "?", whereas three stray bytes give three.
        result += !control && host::EncodeWindows1252(character, bytes, refused) ? character : "?";
        i += length;
    }
    return result;
}

std::string Trimmed(const std::string& text) {
    const char* const kBlank = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

}  // namespace cli::importing
