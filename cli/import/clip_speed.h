// ex-sony program
// Clips that play at a speed of their own: the source in that shows a given source frame.
#pragma once

#include <cstdint>
#include <optional>

namespace cli::importing {

/// The `sourceIn` a clip needs so that the export shows source frame `in` at its first
/// frame when it plays at `speed` percent. The export counts a speed-changed clip's source
/// time as (clip source in + frames into the clip) x speed / 100, truncated, so the clip's
/// own source in is `in` x 100 / speed, picked so that the truncation gives back `in`.
/// Speed 0 and no speed are normal speed to the export: the source in is `in` itself.
/// Above 100% not every frame can be shown; `exact` (if given) tells whether it could.
int32_t ClipSourceIn(int32_t in, std::optional<int16_t> speed, bool* exact = nullptr);

/// The source frame the export shows at the first frame of a clip with `sourceIn`.
int32_t ShownSourceIn(int32_t sourceIn, std::optional<int16_t> speed);

}  // namespace cli::importing
