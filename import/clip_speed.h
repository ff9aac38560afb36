// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Clips that play at a speed of their own: the source in that shows a given source frame.
#pragma once

#include <cstdint>
#include <optional>

namespace cli::importing {

/// Where a clip starts in its source, as the export counts it.
struct ClipStart {
    int32_t sourceIn = 0;  // the clip's own source in
    /// Frames the export falls short of the wanted source frame: above 100% not every
    /// frame can be reached, and a tape that starts this much later makes up for it.
    int32_t shortBy = 0;
    bool exact = true;  // false: neither way reaches the frame (shortBy is then 0)
};

/// How a clip shows source frame `in` at its first frame when it plays at `speed` percent.
/// The export counts a speed-changed clip's source time as (clip source in + frames into
/// the clip) x speed / 100, truncated, so the clip's own source in is about
/// `in` x 100 / speed. Speed 0 and no speed are normal speed to the export.
ClipStart ClipSourceIn(int32_t in, std::optional<int16_t> speed);

/// The source frame the export shows at the first frame of a clip with `sourceIn`.
int32_t ShownSourceIn(int32_t sourceIn, std::optional<int16_t> speed);

}  // namespace cli::importing
