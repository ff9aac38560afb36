// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony show`: a picture of a Sony BVE list, as SVG or as an HTML page.
#pragma once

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

/// Whether INPUT is drawn through the export (it is not a Sony BVE list), so that the module
/// is needed. An unreadable file needs none: RunShow reports it.
bool ShowNeedsModule(const ShowOptions& options);

/// Draws the list and writes the picture; an input other than a Sony BVE list is first
/// exported (through `module`, into a folder of its own) and the list written is drawn.
/// Returns 0 when written, 1 when the picture cannot be written or the export was refused, 2
/// for a usage or input error.
int RunShow(const ShowOptions& options, const ModuleEntry* module, std::ostream& out,
            std::ostream& err);

}  // namespace cli
