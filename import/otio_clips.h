// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A clip of an OpenTimelineIO timeline: its reel, its source range and its speed.
#pragma once

#include <string>
#include <vector>

#include "import/otio_items.h"
#include "import/otio_values.h"

namespace cli::importing {

/// The source range a clip shows: its own source_range, else its media's available_range;
/// none when it has neither.
OtioJson ClipRange(OtioJson clip);

/// Reads a Clip.1 or Clip.2 as an item from 0 to its length:
/// - the reel is metadata.cmx_3600.reel when given, otherwise the active media reference's
///   name, or the base name of its target_url without the extension (reel "BL" is black);
/// - the source in is the start of its source range in frames;
/// - LinearTimeWarp effects give the speed (time_scalar x 100), FreezeFrame speed 0; other
///   effects and metadata are ignored;
/// - a disabled clip is a gap.
/// `schema` is the clip's (Clip.1 or Clip.2).
OtioItem ReadClip(OtioJson clip, const OtioSchema& schema, const OtioPath& path,
                  const FrameClock& clock, std::vector<std::string>& warnings);

}  // namespace cli::importing
