// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony convert`: any timeline ex-sony reads written as a CMX 3600 list, an
// OpenTimelineIO timeline or a timeline document.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "import/import_file.h"

namespace CLI {
class App;
}

namespace cli {

enum class ConvertKind { Cmx3600, Otio, Timeline };

/// What `ex-sony convert` was asked for.
struct ConvertCommandOptions {
    std::string input;
    std::string output;
    std::optional<ConvertKind> kind;  // --to; absent: from the output's extension
    size_t reelLength = 8;
    /// --start: the record time code of the programme's frame 0 in the written list or
    /// timeline; absent: the start the input proposes, else 01:00:00:00.
    std::optional<std::string> start;
    ImportOptions read;
};

/// Declares INPUT, -o, --to, --reel-length, --start, --rate and --lenient on the `convert`
/// command.
void AddConvertOptions(CLI::App& command, ConvertCommandOptions& options);

/// The kind of file a name asks for: .edl, .otio or .json (any case); none for another.
std::optional<ConvertKind> ConvertKindOfName(const std::string& path);

/// Writes the input as the kind asked for. The file is written beside the output under a
/// temporary name and renamed over it once complete, so a failed write leaves no output and
/// an existing file as it was. Returns 0 when written, 1 when the output cannot be written,
/// 2 for a usage or input error (an output kind that cannot be known, a folder that does not
/// exist or cannot be written to, an input that cannot be read, a --start that is not a time
/// code at the programme's rate). Warnings go to `err`.
int RunConvert(const ConvertCommandOptions& options, std::ostream& err);

}  // namespace cli
