// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The timeline a command is given: a timeline document as it is, or a CMX 3600 list or an
// OpenTimelineIO timeline imported on the way.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "document/loader.h"
#include "import/import_file.h"

namespace cli {

struct LoadedTimeline {
    host::Document document;
    /// The start time code the imported list or timeline proposes; none for a document.
    std::optional<std::string> proposedStart;
    /// Whether the imported list or timeline counts drop-frame time code (its proposed start
    /// has ";" before the frames); none for a document.
    std::optional<bool> dropFrame;
};

/// Loads the file into the host's chunk tree: a CMX list or OpenTimelineIO timeline (by its
/// content) is imported first, with its warnings written to `err`; any other file is read
/// as a timeline document. Throws ImportError or host::DocumentError.
LoadedTimeline LoadTimeline(const std::string& path, const ImportOptions& options,
                            std::ostream& err);

}  // namespace cli
