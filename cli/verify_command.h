// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony verify`: whether a Sony BVE list shows a timeline.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/module_loader.h"
#include "import/import_file.h"

namespace CLI {
class App;
}

namespace cli {

struct VerifyOptions {
    std::string timeline;
    std::string list;
    std::optional<std::string> broll;      // the list's B-roll list in a file of its own
    std::optional<std::string> start;      // the record time code of the timeline's frame 0
    std::optional<std::string> wipeCodes;  // the wipe codes the list was written with
    std::optional<std::string> reelMap;    // the reel renames the list was written with
    ImportOptions import;                  // how TIMELINE is read when it is a list
};

/// Declares TIMELINE, LIST and the options of the `verify` command.
void AddVerifyOptions(CLI::App& command, VerifyOptions& options);

/// Writes the timeline through the module as the list it should be and compares the list
/// with it: the source frame of the same reel at every record frame of every channel,
/// transitions, keys and their levels, speeds. Prints each difference to `out` naming the
/// event and record time. Returns 0 when the list shows the timeline, 1 when it does not, 2
/// for a file that cannot be read.
int RunVerify(const VerifyOptions& options, const ModuleEntry& module, std::ostream& out,
              std::ostream& err);

}  // namespace cli
