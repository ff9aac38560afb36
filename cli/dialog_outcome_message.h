// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// What the program says when the scripted EDL Output dialog could not be answered.
#pragma once

#include <string>

#include "cli/export_options.h"
#include "dialog/script.h"

namespace cli {

/// The message for a dialog outcome that failed; `frameRate` is the timeline's.
std::string DialogFailureMessage(const host::DialogOutcome& outcome, const ExportOptions& options,
                                 int frameRate);

}  // namespace cli
