// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The frame rate a CMX 3600 list is read at when none is given.
#include "import/cmx_rate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "import/cmx_lines.h"
#include "import/document_text.h"
#include "import/import_error.h"

namespace cli {

namespace {

// Each character goes to std::toupper as an unsigned char, because a negative char, such as a byte
// of accented text, would be undefined there.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// CR LF, LF and CR alone each end one line, so i + 1 in the caller is the line number. "A\r\nB"
// gives "A" from 0, then "B" from 3; a line end at the very end of the text adds one empty line,
// which the caller passes over.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(at, end - at));
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

}  // namespace

// Gathers the four time codes of each event line and leaves the choice to ChooseListRate, unless a
// drop-frame FCM line settles it at once.
ListRateChoice ChooseCmxRate(const std::string& text) {
    std::vector<TimedEdit> edits;
    std::vector<std::string> reels;  // of each edit, for the M2 lines
    std::string lastNumber;
    size_t eventStart = 0;  // the first of the current event's lines in `edits`
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = importing::Trimmed(lines[i]);
        const std::string upper = Upper(line);
        if (upper.rfind("FCM:", 0) == 0) {
            if (importing::ReadCmxFrameCodeMode(line)) {
                return ThirtyBecause(LinePlace(i + 1) + " says drop-frame, which only 30 counts");
            }
            continue;
        }
        const std::vector<std::string> fields = importing::CmxFields(line);
        if (fields.size() == 4 && Upper(fields[0]) == "M2") {
            // The reel alone is compared, so every edit of the current event on that reel is
            // marked as having a speed; edits of earlier events lie before eventStart and stay as
            // they are.
            for (size_t e = eventStart; e < edits.size(); ++e) {
                edits[e].speed = edits[e].speed || reels[e] == fields[1];
            }
            continue;
        }
        // A plain cut has eight fields: number, reel, channels, type and four time codes.
        if (!importing::IsCmxEventLine(line) || fields.size() < 8) {
            continue;
        }
        TimedEdit edit;
        edit.line = i + 1;
        // Counted from the end, because a dissolve or wipe has a duration field more in front of
        // the time codes.
        std::copy(fields.end() - 4, fields.end(), edit.times.begin());
        // Lines with the same number in a row, as the two of a dissolve, are one event, and an M2
        // line after them may mean either.
        if (fields[0] != lastNumber) {
            eventStart = edits.size();
            lastNumber = fields[0];
        }
        // Both vectors grow together, as the M2 loop uses one index for the two.
        edits.push_back(edit);
        reels.push_back(fields[1]);
    }
    return ChooseListRate(edits);
}

}  // namespace cli
