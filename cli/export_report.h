// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The last step of `ex-sony export`: what the run did, told to the user, and the exit status.
#pragma once

#include <ostream>

#include "cli/export_preparation.h"
#include "cli/export_run.h"

namespace cli {

/// Prints each file written to `out`; writes why nothing (or not everything) was written and
/// the events left out to `err`. Returns the exit status.
int ReportExport(const PreparedExport& prepared, const ExportRun& run, std::ostream& out,
                 std::ostream& err);

}  // namespace cli
