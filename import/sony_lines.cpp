// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The lines of a Sony BVE list in any of its three forms.
#include "import/sony_lines.h"

#include <bit>
#include <cstdio>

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

/// Splits the bytes into lines with their parity bits cleared; zero bytes are dropped.
/// `onByte` sees every byte with its offset before it is cleared.
template <typename OnByte>
std::vector<SonyTextLine> Split(const std::string& bytes, OnByte onByte, size_t mostLines) {
    std::vector<SonyTextLine> lines;
    SonyTextLine line{1, {}};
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
            continue;
        }
        line.text += char(c);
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
    const std::vector<SonyTextLine> lines = Split(
        bytes, [](unsigned char, size_t, size_t) {}, kLinesLookedAt);
    for (const SonyTextLine& line : lines) {
        const std::string text = WithoutLeadingSpaces(line.text);
        if (StartsWith(text, "@CREATED BY") || StartsWith(text, "EDT REL MODE") ||
            StartsWith(text, "BLOCK 0") || StartsWith(text, "<leader")) {
            return true;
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
    std::vector<SonyTextLine> split = Split(bytes, checkParity, bytes.size() + 1);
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
