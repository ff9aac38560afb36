// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Importing an OpenTimelineIO timeline (JSON, "OTIO_SCHEMA": "Timeline.1") as a timeline
// document.
#pragma once

#include <optional>
#include <string>

#include "import/import_result.h"

namespace cli {

struct OtioOptions {
    /// The timeline's frame rate (24, 25 or 30); absent: the rate of the first video track's
    /// first clip, which must be 24, 25 or 30 (23.976 and 29.97 count as 24 and 30).
    std::optional<int> rate;
};

/// The timeline document of an OpenTimelineIO timeline (docs/import.md tells the mapping):
/// the first video track is the A/B picture, further video tracks superimpose tracks, audio
/// tracks A1 to A4. The timeline's name names the document (`documentName`'s base name when
/// it has none); its global_start_time is proposed as the start time code.
/// Throws ImportError naming `documentName` and the path in the timeline.
ImportResult ImportOtio(const std::string& text, const std::string& documentName,
                        const OtioOptions& options);

}  // namespace cli
