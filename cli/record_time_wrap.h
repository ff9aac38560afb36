// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Record times that pass 24 hours: time codes wrap to 00:00:00:00 there, so a list that runs
// past midnight goes back in time.
#pragma once

#include <cstdint>
#include <string>

#include "shell/host_services.h"

namespace cli {

/// The last record time of the timeline under `root`: the latest out of its track records
/// (0 when it has none).
int64_t LastRecordTime(ChunkHandle root);

/// A warning when a list that starts at `start` (a time code text, read as the EDL Output
/// dialog reads it) and runs to `lastRecordTime` passes the end of the day at the frame rate,
/// drop-frame or not; empty when its record times stay within the day.
std::string RecordTimeWrapWarning(const std::string& start, int64_t lastRecordTime, bool dropFrame,
                                  int16_t frameRate);

}  // namespace cli
