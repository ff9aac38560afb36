// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The first step of `ex-sony export`: the options checked, the timeline loaded, the host set.
#include "cli/export_preparation.h"

#include <filesystem>

#include "cli/dialog_actions.h"
#include "cli/exit_status.h"
#include "cli/list_reels.h"
#include "cli/output_paths.h"
#include "cli/timeline_records.h"
#include "host/host.h"
#include "terminal/terminal_session.h"

namespace cli {

namespace {

constexpr size_t kLongestPath = 259;  // the save dialog's buffer, less its zero

/// Whether a B-roll file can go beside the main list: the list is a regular file or a new
/// one, not a device or pipe such as /dev/stdout, and the name with ".BREEL" fits the dialog.
bool BrollBeside(const std::string& output) {
    std::error_code error;
    const auto status = std::filesystem::status(output, error);
    const bool special =
        std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    return !special && output.size() + 6 <= kLongestPath;
}

/// The answer of the B-roll file's save dialog: --broll-output, or without it the main list's
/// name with ".BREEL" added, beside it (the proposal, in the current folder, when the list goes
/// to a device or pipe).
std::optional<std::string> BrollAnswer(const ExportOptions& options) {
    if (options.brollOutput) {
        return options.brollOutput;
    }
    if (!options.output || !BrollBeside(*options.output)) {
        return std::nullopt;
    }
    return *options.output + ".BREEL";
}

void CheckOptions(const ExportOptions& options) {
    if (options.brollOutput && !options.output) {
        throw UsageError("ex-sony: --broll-output needs -o: the EDL's own file is chosen first");
    }
    for (const auto* path : {&options.output, &options.brollOutput}) {
        if (*path && (path->value().empty() || path->value().size() > kLongestPath)) {
            throw UsageError("ex-sony: \"" + path->value() +
                             "\": an output path has 1 to 259 characters");
        }
    }
    std::vector<std::string> outputs;
    for (const std::optional<std::string>& output : {options.output, BrollAnswer(options)}) {
        if (output) {
            outputs.push_back(*output);
        }
    }
    CheckOutputPaths(options.timeline, outputs);
}

void CheckStart(const ExportOptions& options) {
    if (!options.start) {
        return;
    }
    // The dialog reads the typed text with the host's lenient reader, which leaves the value
    // alone when it cannot read the text: a value no reading gives shows that.
    TimecodeValue value = {-1, 0, -1};
    HostTextToTimecode(options.start->c_str(), &value, -1);
    if (value.frames == -1) {
        throw UsageError("ex-sony: --start \"" + *options.start +
                         "\": not a time code at this timeline's rate (HH:MM:SS:FF)");
    }
}

/// Whether a person answers the dialogs at the terminal: asked for with --interactive, and
/// taken for granted at a terminal when no option answers them.
bool AtTheTerminal(const ExportOptions& options) {
    std::string why;
    if (options.interactive) {
        if (!host::TerminalCanShowDialogs(&why)) {
            throw UsageError("ex-sony: --interactive: the dialog cannot be shown: " + why);
        }
        return true;
    }
    return !AnyExportOption(options) && host::TerminalCanShowDialogs();
}

}  // namespace

PreparedExport PrepareExport(const ExportOptions& given, std::ostream& err) {
    PreparedExport prepared;
    ExportOptions& options = prepared.options;
    options = given;
    CheckOptions(options);
    if (options.wipeCodes) {
        try {
            host::SetWipeCodes(host::ReadWipeCodeFile(*options.wipeCodes));
        } catch (const std::runtime_error& error) {
            throw UsageError(std::string("ex-sony: ") + error.what());
        }
    }
    const std::vector<ReelRename> renames =
        options.reelMap ? ReadReelMap(*options.reelMap) : std::vector<ReelRename>{};
    // A CMX list or an OpenTimelineIO timeline is imported on the way; its first record time
    // is proposed as the start time code in place of the dialog's own proposal.
    prepared.loaded = LoadTimeline(options.timeline, options.import, err);
    const LoadedTimeline& loaded = prepared.loaded;
    if (!HasRecords(loaded.document)) {
        throw UsageError("ex-sony: " + options.timeline +
                         ": the timeline has no record on any track: it yields no event to "
                         "export");
    }
    // Reels are renamed before the export reads them; reels that still become one name in
    // the list are warned of, whatever the input.
    RenamedReels renamed;
    if (options.reelMap) {
        for (const std::string& warning :
             RenameReels(loaded.document, renames, *options.reelMap, renamed)) {
            err << "ex-sony: " << warning << "\n";
        }
    }
    for (const std::string& warning : ReelCollisions(loaded.document, renamed)) {
        err << "ex-sony: " << options.timeline << ": " << warning << "\n";
    }
    if (!options.start && loaded.proposedStart) {
        options.start = *loaded.proposedStart;
    }
    host::SetFrameRate(loaded.document.frameRate);
    host::SetEffectModules(loaded.document.modules);
    CheckStart(options);
    prepared.atTheTerminal = AtTheTerminal(options);
    // An imported list or timeline counts its own time code, drop-frame or not: the choice
    // an earlier export stored is not taken unless --drop-frame or --no-drop-frame says so.
    if (!options.dropFrame && loaded.dropFrame) {
        options.dropFrame = *loaded.dropFrame;
    }
    prepared.script = DialogScriptFor(options);
    prepared.mainAnswer = options.output;
    prepared.brollAnswer = BrollAnswer(options);
    return prepared;
}

}  // namespace cli
