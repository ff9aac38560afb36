// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The second step of `ex-sony export`: the module's export run with the dialogs answered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/export_preparation.h"
#include "cli/module_loader.h"
#include "dialog/script.h"
#include "host/host.h"

namespace cli {

/// What one call of the module's export left for the report.
struct ExportRun {
    int16_t result = 0;                 // what XEXPORT returned
    host::DialogOutcome outcome;        // how the EDL Output dialog went
    std::vector<host::Notice> files;    // the module's notices of the files it wrote, in order
    std::vector<host::Notice> leftOut;  // the module's notices of events it left out
    /// At the terminal: why the terminal could not show the dialogs (empty when it could).
    std::string terminalFailure;
};

/// Queues the save answers, sets the dialog runner (scripted or at the terminal) and the
/// notice handler, calls XEXPORT and leaves the host's runner and handler unset again. The
/// terminal is back as it was when this returns.
ExportRun RunPreparedExport(const PreparedExport& prepared, const ModuleEntry& module);

}  // namespace cli
