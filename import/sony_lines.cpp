// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The lines of a Sony BVE list in any of its three forms.
#include "import/sony_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "import/import_error.h"

namespace cli::importing {

namespace {

constexpr unsigned char kShiftIn = 0x0F;
// Odd-parity bytes named one by one before the rest are only counted.
constexpr size_t kParityWarningsNamed = 10;
// How far into a file the recognition looks.
constexpr size_t kLinesLookedAt = 40;

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string WithoutLeadingSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

/// A line `ex-sony decode` prints for zero bytes ("<leader: 80 zero bytes>", "<group end>",
/// "<3 zero bytes>").
bool IsMarkerLine(const std::string& text) {
    return text.size() > 2 && text.front() == '<' && text.back() == '>' &&
           (StartsWith(text, "<leader") || text == "<group end>" ||
            text.find(" zero bytes>") != std::string::npos);
}

/// Where the first line end at or after `from` lies (a byte that is CR or LF once its parity
/// bit is cleared), or the end of the bytes. Eight bytes are looked at a time: a timeline
/// document can be one line of megabytes, which the recognition reads past.
size_t LineEndFrom(const std::string& bytes, size_t from) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kLow7 = 0x7F * kOnes;
    constexpr uint64_t kHigh = 0x80 * kOnes;
    auto hasZeroByte = [](uint64_t word) { return ((word - kOnes) & ~word & kHigh) != 0; };
    size_t at = from;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        word &= kLow7;
        if (hasZeroByte(word ^ ('\r' * kOnes)) || hasZeroByte(word ^ ('\n' * kOnes))) {
            break;
        }
    }
    for (; at < bytes.size(); ++at) {
        const int c = bytes[at] & 0x7F;
        if (c == '\r' || c == '\n') {
            break;
        }
    }
    return at;
}

/// Splits the bytes into lines with their parity bits cleared; zero bytes are dropped.
/// `onByte` sees every byte with its offset before it is cleared. Of each line, its leading
/// spaces and then at most `mostChars` characters are kept (the rest is only read past).
template <typename OnByte>
std::vector<SonyTextLine> Split(const std::string& bytes, OnByte onByte, size_t mostLines,
                                size_t mostChars) {
    std::vector<SonyTextLine> lines;
    SonyTextLine line{1, {}};
    bool pastSpaces = false;
    size_t kept = 0;  // characters kept after the leading spaces
    const size_t first = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;  // a byte order mark
    for (size_t at = first; at < bytes.size() && lines.size() < mostLines; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        onByte(byte, at, line.number);
        const auto c = static_cast<unsigned char>(byte & 0x7F);
        if (c == 0) {
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && at + 1 < bytes.size() && (bytes[at + 1] & 0x7F) == '\n') {
                ++at;
                onByte(static_cast<unsigned char>(bytes[at]), at, line.number);
            }
            if (at + 1 < bytes.size() && (bytes[at + 1] & 0x7F) == kShiftIn) {
                ++at;
                onByte(static_cast<unsigned char>(bytes[at]), at, line.number);
            }
            lines.push_back(std::move(line));
            line = SonyTextLine{lines.back().number + 1, {}};
            pastSpaces = false;
            kept = 0;
            continue;
        }
        pastSpaces = pastSpaces || c != ' ';
        if (!pastSpaces) {
            line.text += ' ';
        } else if (kept < mostChars) {
            line.text += char(c);
            ++kept;
        } else {
            // Past what is kept of the line: on to its end with nothing else to do.
            const size_t end = LineEndFrom(bytes, at + 1);
            for (++at; at < end; ++at) {
                onByte(static_cast<unsigned char>(bytes[at]), at, line.number);
            }
            --at;
        }
    }
    if (!line.text.empty() && lines.size() < mostLines) {
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

bool LooksLikeSonyList(const std::string& bytes) {
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        return false;  // UTF-16 text, which a Sony list never is
    }
    constexpr std::array<std::string_view, 4> kMarks = {"@CREATED BY", "EDT REL MODE", "BLOCK 0",
                                                        "<leader"};
    // Only the start of a line can hold a mark: a timeline document of one long line is
    // not copied whole to find that out.
    const size_t longestMark = std::max_element(kMarks.begin(), kMarks.end(), [](auto a, auto b) {
                                   return a.size() < b.size();
                               })->size();
    const std::vector<SonyTextLine> lines = Split(
        bytes, [](unsigned char, size_t, size_t) {}, kLinesLookedAt, longestMark);
    for (const SonyTextLine& line : lines) {
        const std::string text = WithoutLeadingSpaces(line.text);
        for (std::string_view mark : kMarks) {
            if (text.compare(0, mark.size(), mark) == 0) {
                return true;
            }
        }
    }
    return false;
}

std::vector<SonyTextLine> SonyListLines(const std::string& bytes, const std::string& file,
                                        std::vector<std::string>& warnings) {
    size_t oddBytes = 0;
    auto checkParity = [&](unsigned char byte, size_t at, size_t line) {
        if (std::popcount(unsigned(byte)) % 2 == 0) {
            return;
        }
        // Plain text has every parity bit cleared: only bytes with the bit set can be wrong.
        if ((byte & 0x80) == 0) {
            return;
        }
        if (++oddBytes <= kParityWarningsNamed) {
            warnings.push_back(LinePlace(line) + ": the byte at offset " + std::to_string(at) +
                               " (" + Hex(unsigned(at), 4) + ") is " + Hex(byte, 2) +
                               ", of odd parity: read as \"" + std::string(1, char(byte & 0x7F)) +
                               "\"");
        }
    };
    std::vector<SonyTextLine> split = Split(bytes, checkParity, bytes.size() + 1, bytes.size());
    if (oddBytes > kParityWarningsNamed) {
        warnings.push_back(std::to_string(oddBytes - kParityWarningsNamed) +
                           " more bytes of odd parity");
    }
    std::vector<SonyTextLine> lines;
    for (SonyTextLine& line : split) {
        std::string& text = line.text;
        const std::string noLineEnd = "<no line end>";
        if (text.size() >= noLineEnd.size() &&
            text.compare(text.size() - noLineEnd.size(), noLineEnd.size(), noLineEnd) == 0) {
            text.erase(text.size() - noLineEnd.size());
        }
        if (IsMarkerLine(text)) {
            continue;
        }
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                throw ImportError(
                    file, LinePlace(line.number),
                    "binary data (byte " + Hex(byte, 2) + "): not the text of a Sony BVE list");
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace cli::importing
