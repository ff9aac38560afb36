// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony export`: one scripted export of a timeline document through the module.
#pragma once

#include <ostream>

#include "cli/export_options.h"
#include "cli/module_loader.h"

namespace cli {

/// Loads the document, answers the dialog and the save dialogs from the options, calls
/// XEXPORT and reports each file written. Returns the exit status. The module must be
/// started and its resources registered with the host. Save answers the run did not take
/// (--broll-output without a separate B-roll file) stay queued in the host.
int RunExport(const ExportOptions& options, const ModuleEntry& module, std::ostream& out,
              std::ostream& err);

}  // namespace cli
