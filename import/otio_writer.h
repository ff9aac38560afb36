// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A programme of edits written as an OpenTimelineIO timeline.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "import/programme_edits.h"

namespace cli::importing {

/// The timeline (Timeline.1) of a programme, as OpenTimelineIO 0.18 reads it: a Stack.1 of
/// tracks - the picture as one video track with a Transition.1 before each dissolve or wipe
/// (in_offset 0, out_offset its length, as the outgoing clip runs on through it), each key
/// and picture layer on a video track above it, and audio tracks A1 to A4 with the sound of
/// each channel; Clip.2 items with a MissingReference.1 named after the reel and the reel in
/// metadata.cmx_3600.reel, LinearTimeWarp.1 (FreezeFrame.1 at speed 0) for speeds, Gap.1 for
/// black and silence, global_start_time `start` frames. Key fades are kept in
/// metadata.ex_sony. Adds a warning for sound that overlaps other sound of its channel.
nlohmann::json WriteOtio(const Programme& programme, int32_t start,
                         std::vector<std::string>& warnings);

}  // namespace cli::importing
