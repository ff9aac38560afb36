// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// What a Sony BVE list shows, compared with what another list of the same programme shows:
// the source frame of each reel at every record frame of every channel, transitions, keys
// and their levels, and speeds.
#pragma once

#include <string>
#include <vector>

#include "import/sony_list.h"

namespace cli::importing {

struct SonyDifference {
    int32_t at = 0;       // record frame
    int event = 0;        // the number of the event of the list there (or of the expected list)
    std::string message;  // "reel TAPE2 expected, TAPE3 in the list (V)"
};

/// The differences between the list and the expected list (both with B.REEL taken back to
/// its reels), in record order. Level notes are compared when the list has any.
std::vector<SonyDifference> CompareSonyLists(const SonyList& expected, const SonyList& list);

/// "event 014 at 01:02:03:04: reel TAPE2 expected, TAPE3 in the list (V)".
std::string DifferenceText(const SonyDifference& difference, const SonyList& list);

}  // namespace cli::importing
