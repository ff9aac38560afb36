// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// Text and numbers as they are written into SVG and HTML.
#include "picture/svg_text.h"

#include <charconv>
#include <cmath>

namespace picture {

void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default: {
                const auto byte = static_cast<unsigned char>(c);
                out += byte >= 0x20 && byte < 0x7f ? c : '?';
            }
        }
    }
}

void AppendNumber(std::string& out, double value) {
    const double rounded = std::round(value * 10) / 10;
    char text[32];
    // A small negative such as -0.04 rounds to -0.0; the comparison with 0 swaps in 0.0, so that
    // "0" is written and not "-0".
    const auto [end, error] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded,
                                            std::chars_format::fixed, 1);
    // A value too long for the buffer in fixed notation, such as 1e40, appends nothing.
    std::string_view written(text, error == std::errc() ? size_t(end - text) : 0);
    if (written.size() >= 2 && written.substr(written.size() - 2) == ".0") {
        written.remove_suffix(2);
    }
    out += written;
}

void AppendInteger(std::string& out, long long value) {
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, error == std::errc() ? size_t(end - text) : 0);
}

}  // namespace picture
