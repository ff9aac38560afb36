// ex-sony program
// `ex-sony import`: a CMX 3600 list or an OpenTimelineIO timeline written out as a timeline
// document, and the same import for any command that takes a timeline file.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "import/cmx_reader.h"
#include "import/import_error.h"
#include "import/import_result.h"
#include "import/otio_reader.h"
#include "import/input_kind.h"

namespace CLI {
class App;
}

namespace cli {

/// How a list or timeline is read: its rate and, for a CMX list, whether overlaps pass.
struct ImportOptions {
    std::optional<int> rate;  // 24, 25 or 30; CMX lists default to 30
    bool lenient = false;
};

/// Declares --rate and --lenient on a command that reads lists and timelines.
void AddImportReadOptions(CLI::App& command, ImportOptions& options);

/// Imports the file when its content is a CMX list or an OpenTimelineIO timeline; nothing
/// for any other file (a timeline document). Throws ImportError for a file that cannot be
/// read or imported.
std::optional<ImportResult> ImportFile(const std::string& path, const ImportOptions& options);

/// Imports text of a known kind (`kind` is not None); errors name `documentName`.
ImportResult ImportText(const std::string& text, ImportKind kind, const std::string& documentName,
                        const ImportOptions& options);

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
