// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony import`: a CMX 3600 list or an OpenTimelineIO timeline written out as a timeline
// document; the reading options every command that takes a timeline file declares.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "import/import_file.h"

namespace CLI {
class App;
}

namespace cli {

/// Declares --rate and --lenient on a command that reads lists and timelines.
void AddImportReadOptions(CLI::App& command, ImportOptions& options);

/// What `ex-sony import` was asked for.
struct ImportCommandOptions {
    std::string file;
    ImportOptions read;
    std::optional<std::string> output;  // -o; absent: standard output
};

/// Declares FILE, --rate, --lenient and -o on the `import` command.
void AddImportOptions(CLI::App& command, ImportCommandOptions& options);

/// Writes the timeline document of the file to `out` (or to -o), the warnings and the
/// proposed start time code to `err`. Returns 0 when written, 1 when the output file cannot
/// be written, 2 for a file that is neither kind or cannot be imported (the message names
/// the file and the line or path).
int RunImport(const ImportCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
