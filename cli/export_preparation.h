// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The first step of `ex-sony export`: the options checked, the timeline loaded, the host set.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/export_options.h"
#include "dialog/script.h"
#include "import/load_timeline.h"

namespace cli {

/// What an export runs with once its options are checked and its timeline is loaded.
struct PreparedExport {
    ExportOptions options;  // as given, with the start an imported timeline proposes
    LoadedTimeline loaded;
    host::DialogScript script;               // the options as actions on the EDL Output dialog
    bool atTheTerminal = false;              // a person answers the dialogs at the terminal
    std::optional<std::string> mainAnswer;   // the answer of the first save dialog (-o)
    std::optional<std::string> brollAnswer;  // the answer of the B-roll file's save dialog alone
};

/// Checks the options, reads the wipe code file, loads (importing where needed) the timeline
/// and gives the host its frame rate and effect modules. Throws UsageError, ImportError or
/// host::DocumentError.
PreparedExport PrepareExport(const ExportOptions& given, std::ostream& err);

}  // namespace cli
