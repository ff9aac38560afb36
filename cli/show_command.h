// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony show`: a picture of a Sony BVE list, as SVG or as an HTML page.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/export_options.h"
#include "cli/module_loader.h"

namespace CLI {
class App;
}

namespace cli {

struct ShowOptions {
    std::string input;                // a Sony BVE list, or anything `export` reads
    std::string output;               // PICTURE.svg, or PICTURE.html for a page
    std::optional<std::string> from;  // the window's first record time code
    std::optional<std::string> to;    // the record time code the window ends at
    int width = 1200;                 // pixels, unless the list needs more
    ExportOptions list;               // how the export writes the list of any other input
};

/// Declares INPUT, -o, --from, --to, --width and the export's list options on `show`.
void AddShowOptions(CLI::App& command, ShowOptions& options);

/// Runs a command with the module loaded for its length, returning the command's status (or
/// a usage status when the module cannot be loaded).
using ModuleRunner = std::function<int(const std::function<int(const ModuleEntry&)>&)>;

/// Draws the list and writes the picture; an input other than a Sony BVE list is first
/// exported (through the module `withModule` loads, into a folder of its own) and the list
/// written is drawn; INPUT is read once, and the module is loaded only for such an input.
/// Returns 0 when written, 1 when the picture cannot be written or the export was refused, 2
/// for a usage or input error.
int RunShow(const ShowOptions& options, const ModuleRunner& withModule, std::ostream& out,
            std::ostream& err);

}  // namespace cli
