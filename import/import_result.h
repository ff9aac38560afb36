// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// What importing a CMX list or an OpenTimelineIO timeline gives.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct ImportResult {
    nlohmann::json document;  // the timeline document, friendly form
    /// The start time code the list or timeline itself has ("01:00:00:00", with ";" before
    /// the frames for drop-frame), which the export proposes in place of "01:00:00:00".
    std::optional<std::string> proposedStart;
    /// What the import chose where the file does not say (the rate of a CMX list, the start
    /// of a timeline), one line each.
    std::vector<std::string> notes;
    /// What the import had to change or leave out, each prefixed with its place.
    std::vector<std::string> warnings;
};

}  // namespace cli
