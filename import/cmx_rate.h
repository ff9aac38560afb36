// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The frame rate a CMX 3600 list is read at when none is given: the list does not state it,
// so it is worked out from the list's time codes.
#pragma once

#include <string>

namespace cli {

struct CmxRateChoice {
    int rate = 30;       // 24, 25 or 30
    std::string reason;  // "read at 24 frames per second: source and record lengths agree ..."
};

/// The rate of a list: a frame number of 25 or more, a ";" time code or a drop-frame FCM
/// line means 30; otherwise the rate (of 24, 25 and 30, and not 24 when a frame number is
/// 24) at which the source and record lengths of the most edits without a speed agree. When
/// no rate fits better than another, 30.
CmxRateChoice ChooseCmxRate(const std::string& text);

}  // namespace cli
