// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The tracks of an OpenTimelineIO timeline: clips, gaps and transitions laid end to end in
// track time, as frame counts at the timeline's rate.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/otio_items.h"
#include "import/otio_values.h"

namespace cli::importing {

struct OtioTrack {
    std::string path;
    std::string kind;  // "Video", "Audio" or what the timeline says
    bool enabled = true;
    std::vector<OtioItem> items;
    std::optional<OtioTransition> trailing;  // a transition after the last item
    std::optional<OtioRange> sourceRange;    // the part of the track the timeline shows
};

/// The rate of a track's first clip: its source range's (or its media's available range's)
/// duration rate; none when the track has no clip with one.
std::optional<double> FirstClipRate(OtioJson track);

/// Reads a Track.1. A stack or track inside it, or an item of another schema, is a fault
/// naming its path.
OtioTrack ReadTrack(OtioJson track, const OtioPath& path, const FrameClock& clock,
                    std::vector<std::string>& warnings);

/// Keeps the part [start, start + duration) of the track's time and moves it to start at 0:
/// items are cut to it, and transitions at a cut edge are left out.
void KeepTrackTime(OtioTrack& track, int32_t start, int32_t duration, const std::string& path,
                   std::vector<std::string>& warnings);

}  // namespace cli::importing
