// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony module`: what the host reads of the module to list and offer it.
#pragma once

#include <ostream>

#include "cli/module_loader.h"

namespace cli {

/// Prints the module's type, command name, flags, help reference and version; returns the
/// exit status (2 when a resource is missing).
int RunModuleCommand(const ModuleEntry& module, std::ostream& out, std::ostream& err);

}  // namespace cli
