// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Telling a CMX 3600 list and an OpenTimelineIO timeline from a timeline document by
// their content, whatever the file is called.
#include "import/input_kind.h"

#include <algorithm>
#include <cctype>

#include "import/cmx_lines.h"
#include "import/document_text.h"
#include "import/sony_lines.h"

namespace cli {

namespace {

// Decides from the text alone which importer applies. RecogniseImport tries the Sony test first,
// then treats a leading brace as JSON and searches it for a Timeline schema, and otherwise lets
// the first meaningful line decide through IsCmxStart. The checks only read the text, and their
// order matters because the first match wins.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

size_t SkipSpace(const std::string& text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    return at;
}

/// Whether some "OTIO_SCHEMA" member of the JSON text names a Timeline schema.
bool NamesTimelineSchema(const std::string& text) {
    const std::string key = "\"OTIO_SCHEMA\"";
    const std::string value = "\"Timeline.";
    // A plain text search, not a parse: the member may sit at any depth, and an occurrence with
    // another schema value only moves the search on.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t next = SkipSpace(text, at + key.size());
        if (next < text.size() && text[next] == ':') {
            next = SkipSpace(text, next + 1);
            if (text.compare(next, value.size(), value) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool LooksLikeTimecode(const std::string& field) {
    if (field.size() != 11) {
        return false;
    }
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Indexes 2, 5 and 8 hold separators and the rest digits, so "01:00:06;00" passes. Ranges
        // are not checked: "99:99:99:99" passes too.
        const bool ok = i % 3 == 2 ? std::string(":;.,").find(c) != std::string::npos
                                   : std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool IsCmxStart(const std::string& line) {
    std::string upper = line;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (upper.rfind("TITLE:", 0) == 0 || upper.rfind("FCM:", 0) == 0) {
        return true;
    }
    const std::vector<std::string> fields = importing::CmxFields(line);
    // A speed line, "M2   REEL   047.6   01:00:06:00", belongs to a list even as its first.
    if (!fields.empty() && fields[0] == "M2" && fields.size() >= 4 &&
        LooksLikeTimecode(fields.back())) {
        return true;
    }
    // The size test must come before all_of, since `end() - 4` needs at least four fields.
    return importing::IsCmxEventLine(line) && fields.size() >= 8 &&
           std::all_of(fields.end() - 4, fields.end(), LooksLikeTimecode);
}

}  // namespace

ImportKind RecogniseImport(const std::string& text) {
    if (importing::LooksLikeSonyList(text)) {
        return ImportKind::Sony;
    }
    // The byte order mark is not white space to SkipSpace, so it has to be stepped over first or
    // it would hide the brace or the title.
    size_t start = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    start = SkipSpace(text, start);
    if (start < text.size() && text[start] == '{') {
        return NamesTimelineSchema(text) ? ImportKind::Otio : ImportKind::None;
    }
    for (size_t at = start; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = importing::Trimmed(text.substr(at, end - at));
        // With "\r\n" the next round starts at the "\n" and yields an empty line, which is
        // skipped. After the last line `at` is past the size, which ends the loop.
        at = end + 1;
        if (line.empty() || line[0] == '*') {
            continue;
        }
        return IsCmxStart(line) ? ImportKind::Cmx : ImportKind::None;
    }
    return ImportKind::None;
}

}  // namespace cli
