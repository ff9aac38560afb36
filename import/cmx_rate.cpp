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

constexpr std::array<int, 3> kRates = {24, 25, 30};

/// An event line's four time codes, as hours, minutes, seconds and frames.
struct TimedLine {
    size_t line = 0;
    std::string reel;
    std::array<std::array<int, 4>, 4> times{};  // source in, source out, record in, out
    bool speed = false;                         // an M2 line gives the edit a speed
};

bool IsTimecode(const std::string& field) {
    if (field.size() != 11) {
        return false;
    }
    for (size_t i = 0; i < field.size(); ++i) {
        const bool separator = i % 3 == 2;
        if (separator ? std::string(":;.,").find(field[i]) == std::string::npos
                      : std::isdigit(static_cast<unsigned char>(field[i])) == 0) {
            return false;
        }
    }
    return true;
}

std::array<int, 4> Parts(const std::string& timecode) {
    std::array<int, 4> parts{};
    for (size_t k = 0; k < 4; ++k) {
        parts[k] = (timecode[3 * k] - '0') * 10 + (timecode[3 * k + 1] - '0');
    }
    return parts;
}

/// The frames from `in` to `out` at `rate`, across midnight when out comes before in.
int64_t Length(const std::array<int, 4>& in, const std::array<int, 4>& out, int rate) {
    const auto frames = [rate](const std::array<int, 4>& t) {
        return ((int64_t(t[0]) * 60 + t[1]) * 60 + t[2]) * rate + t[3];
    };
    const int64_t day = int64_t(24) * 3600 * rate;
    return ((frames(out) - frames(in)) % day + day) % day;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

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

CmxRateChoice Thirty(const std::string& why) {
    return CmxRateChoice{30, "read at 30 frames per second: " + why};
}

}  // namespace

CmxRateChoice ChooseCmxRate(const std::string& text) {
    std::vector<TimedLine> edits;
    std::string lastNumber;
    size_t eventStart = 0;  // the first of the current event's lines in `edits`
    std::optional<size_t> frame24;
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = importing::Trimmed(lines[i]);
        const std::string upper = Upper(line);
        if (upper.rfind("FCM:", 0) == 0) {
            if (importing::ReadCmxFrameCodeMode(line)) {
                return Thirty(LinePlace(i + 1) + " says drop-frame, which only 30 counts");
            }
            continue;
        }
        const std::vector<std::string> fields = importing::CmxFields(line);
        if (fields.size() == 4 && Upper(fields[0]) == "M2") {
            for (size_t e = eventStart; e < edits.size(); ++e) {
                edits[e].speed = edits[e].speed || edits[e].reel == fields[1];
            }
            continue;
        }
        if (!importing::IsCmxEventLine(line) || fields.size() < 8 ||
            !std::all_of(fields.end() - 4, fields.end(), IsTimecode)) {
            continue;
        }
        TimedLine edit;
        edit.line = i + 1;
        edit.reel = fields[1];
        for (size_t k = 0; k < 4; ++k) {
            const std::string& timecode = fields[fields.size() - 4 + k];
            if (timecode.find(';') != std::string::npos) {
                return Thirty(LinePlace(i + 1) +
                              " has drop-frame time code (\";\"), which "
                              "only 30 counts");
            }
            edit.times[k] = Parts(timecode);
            if (edit.times[k][3] >= 25) {
                return Thirty(LinePlace(i + 1) + " has frame number " +
                              std::to_string(edit.times[k][3]) + ", which only 30 counts");
            }
            if (edit.times[k][3] == 24 && !frame24) {
                frame24 = i + 1;
            }
        }
        if (fields[0] != lastNumber) {
            eventStart = edits.size();
            lastNumber = fields[0];
        }
        edits.push_back(edit);
    }

    // Edits of no record length (the from-line of a dissolve) agree at every rate.
    std::array<size_t, kRates.size()> agree{};
    size_t counted = 0;
    for (const TimedLine& edit : edits) {
        if (edit.speed || Length(edit.times[2], edit.times[3], 30) == 0) {
            continue;
        }
        ++counted;
        for (size_t r = 0; r < kRates.size(); ++r) {
            agree[r] += Length(edit.times[0], edit.times[1], kRates[r]) ==
                        Length(edit.times[2], edit.times[3], kRates[r]);
        }
    }
    if (counted == 0) {
        return Thirty("the list has no edit whose lengths tell its rate");
    }
    size_t best = frame24 ? 1 : 0;  // a frame number 24 rules 24 out
    for (size_t r = best + 1; r < kRates.size(); ++r) {
        if (agree[r] > agree[best]) {
            best = r;
        }
    }
    const size_t first = frame24 ? 1 : 0;
    const size_t ties = size_t(std::count(agree.begin() + long(first), agree.end(), agree[best]));
    const std::string counts = std::to_string(agree[best]) + " of " + std::to_string(counted) +
                               (counted == 1 ? " edit" : " edits");
    if (ties > 1) {
        return Thirty(
            "no rate fits the list better than another (source and record lengths "
            "agree in " +
            counts + " at each)");
    }
    const std::string rate = std::to_string(kRates[best]);
    return CmxRateChoice{kRates[best], "read at " + rate +
                                           " frames per second: source and record lengths "
                                           "agree at " +
                                           rate + " in " + counts};
}

}  // namespace cli
