// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The frame rate an edit list is read at when none is given: neither CMX 3600 nor Sony BVE
// lists state it, so it is worked out from the time codes of their edit lines.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace cli {

struct ListRateChoice {
    int rate = 30;       // 24, 25 or 30
    std::string reason;  // "read at 24 frames per second: source and record lengths agree ..."
};

/// One edit line's time codes as the list prints them: source in, source out, record in,
/// record out, each "HH:MM:SS:FF" (a ";" before the frames for drop-frame).
struct TimedEdit {
    size_t line = 0;  // line number in the list, for the reason
    std::array<std::string, 4> times;
    bool speed = false;  // the edit plays its source at a speed of its own
};

/// The rate of a list's edit lines: a frame number of 25 or more or a ";" time code means
/// 30; otherwise the rate (of 24, 25 and 30, and not 24 when a frame number is 24) at which
/// the source and record lengths of the most edits without a speed agree. When no rate fits
/// better than another (a list on whole seconds agrees at each), 25 if a frame number is 24,
/// else 30. Lines whose four fields are not all time codes are passed over.
ListRateChoice ChooseListRate(const std::vector<TimedEdit>& edits);

/// The same choice when something outside the edit lines already settles it (a CMX FCM
/// line saying drop-frame).
ListRateChoice ThirtyBecause(const std::string& why);

}  // namespace cli
