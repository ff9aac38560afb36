// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A programme of edits written as a CMX 3600 edit decision list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/programme_edits.h"

namespace cli::importing {

struct CmxWriteOptions {
    int32_t start = 0;      // the record time code of the programme's frame 0, in frames
    size_t reelLength = 8;  // reel names are cut to this many characters
};

/// The list's text (CR LF line ends): a TITLE and an FCM line, then one event per edit,
/// numbered from 001 (four digits past 999). Each line keeps the columns of the CMX 3600
/// layout: event number 1-3, reel from 6 (8 characters wide, or the reel length), channels,
/// edit type, duration, and the source in and out and record in and out time codes. Adds a
/// warning for what the list cannot hold (picture layers, reels that are one name once cut).
std::string WriteCmx(const Programme& programme, const CmxWriteOptions& options,
                     std::vector<std::string>& warnings);

}  // namespace cli::importing
