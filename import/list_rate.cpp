// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The frame rate an edit list is read at when none is given.
#include "import/list_rate.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "import/import_error.h"

namespace cli {

namespace {

constexpr std::array<int, 3> kRates = {24, 25, 30};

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

using Parts = std::array<int, 4>;  // hours, minutes, seconds, frames

Parts PartsOf(const std::string& timecode) {
    Parts parts{};
    for (size_t k = 0; k < 4; ++k) {
        parts[k] = (timecode[3 * k] - '0') * 10 + (timecode[3 * k + 1] - '0');
    }
    return parts;
}

/// The frames from `in` to `out` at `rate`, across midnight when out comes before in.
int64_t Length(const Parts& in, const Parts& out, int rate) {
    const auto frames = [rate](const Parts& t) {
        return ((int64_t(t[0]) * 60 + t[1]) * 60 + t[2]) * rate + t[3];
    };
    const int64_t day = int64_t(24) * 3600 * rate;
    return ((frames(out) - frames(in)) % day + day) % day;
}

}  // namespace

ListRateChoice ThirtyBecause(const std::string& why) {
    return ListRateChoice{30, "read at 30 frames per second: " + why};
}

ListRateChoice ChooseListRate(const std::vector<TimedEdit>& edits) {
    // Edits of no record length (the from-line of a dissolve) agree at every rate; so do
    // edits with a speed, whose source runs at another length: neither counts.
    std::array<size_t, kRates.size()> agree{};
    size_t counted = 0;
    std::optional<size_t> frame24;
    for (const TimedEdit& edit : edits) {
        if (!std::all_of(edit.times.begin(), edit.times.end(), IsTimecode)) {
            continue;
        }
        std::array<Parts, 4> parts{};
        for (size_t k = 0; k < 4; ++k) {
            if (edit.times[k][8] == ';') {
                return ThirtyBecause(LinePlace(edit.line) +
                                     " has drop-frame time code (\";\"), which only 30 counts");
            }
            parts[k] = PartsOf(edit.times[k]);
            if (parts[k][3] >= 25) {
                return ThirtyBecause(LinePlace(edit.line) + " has frame number " +
                                     std::to_string(parts[k][3]) + ", which only 30 counts");
            }
            if (parts[k][3] == 24 && !frame24) {
                frame24 = edit.line;
            }
        }
        if (edit.speed || Length(parts[2], parts[3], 30) == 0) {
            continue;
        }
        ++counted;
        for (size_t r = 0; r < kRates.size(); ++r) {
            agree[r] +=
                Length(parts[0], parts[1], kRates[r]) == Length(parts[2], parts[3], kRates[r]);
        }
    }
    if (counted == 0) {
        return ThirtyBecause("the list has no edit whose lengths tell its rate");
    }
    const size_t first = frame24 ? 1 : 0;  // a frame number 24 rules 24 out
    size_t best = first;
    for (size_t r = best + 1; r < kRates.size(); ++r) {
        if (agree[r] > agree[best]) {
            best = r;
        }
    }
    const size_t ties = size_t(std::count(agree.begin() + long(first), agree.end(), agree[best]));
    const std::string counts = std::to_string(agree[best]) + " of " + std::to_string(counted) +
                               (counted == 1 ? " edit" : " edits");
    if (ties > 1 && frame24) {
        // 24 does not count a frame 24, and nothing above it is in the list.
        return ListRateChoice{25, "read at 25 frames per second: " + LinePlace(*frame24) +
                                      " has frame number 24 and no frame number is above it "
                                      "(source and record lengths agree in " +
                                      counts + " at 25 and 30)"};
    }
    if (ties > 1) {
        return ThirtyBecause(
            "no rate fits the list better than another (source and record "
            "lengths agree in " +
            counts + " at each); give --rate if the list is at another");
    }
    const std::string rate = std::to_string(kRates[best]);
    return ListRateChoice{kRates[best], "read at " + rate +
                                            " frames per second: source and record lengths "
                                            "agree at " +
                                            rate + " in " + counts};
}

}  // namespace cli
