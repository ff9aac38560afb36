// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Messages made safe for a terminal: control characters and malformed UTF-8 escaped.
#include "import/printable_text.h"

#include <cstdio>

#include "import/document_text.h"

namespace cli {

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = importing::Utf8SequenceLength(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            AppendEscape(out, "\\x%02X", lead);
            ++at;
            continue;
        }
        const auto second = length == 2 ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (lead == 0xC2 && second <= 0x9F) {
            // U+0080 to U+009F: the C1 control characters.
            AppendEscape(out, "\\u%04X", second);
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace cli
