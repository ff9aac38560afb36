// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The options of `ex-sony export`: each one names a control of the EDL Output dialog.
#pragma once

#include <optional>
#include <string>

#include "cli/import_command.h"

namespace CLI {
class App;
}

namespace cli {

/// What the command line asked for; an option not given leaves its control as it opened.
struct ExportOptions {
    std::string timeline;
    std::optional<std::string> output;       // answer of the first save dialog
    std::optional<std::string> brollOutput;  // answer of the second save dialog
    std::optional<std::string> title;        // typed into control 10 (UTF-8)
    std::optional<std::string> start;        // typed into control 11
    std::optional<bool> dropFrame;           // control 14
    std::optional<std::string> audio;        // follows | separately | at-end (control 15)
    std::optional<std::string> levelNotes;   // none | audio | keys | audio-and-keys (16)
    std::optional<bool> broll;               // control 17
    std::optional<bool> brollSeparate;       // control 18
    std::optional<std::string> wipeCodes;    // a file of 32 wipe codes
    std::optional<std::string> reelMap;      // a file of SOURCE-REEL<TAB>LIST-REEL lines
    bool interactive = false;
    bool yes = false;
    bool singleList = false;  // keep each document to one list of 999 events
    ImportOptions import;     // --rate and --lenient for a CMX list or OpenTimelineIO timeline
};

/// Declares the options that shape the list written (--title to --reel-map, --broll-separate
/// only `withSeparateBroll`), for `export` and for commands that export on the way.
void AddExportListOptions(CLI::App& command, ExportOptions& options, bool withSeparateBroll);

/// Declares the options and the TIMELINE argument on the `export` command.
void AddExportOptions(CLI::App& command, ExportOptions& options);

/// Whether any option beside TIMELINE was given (--interactive included).
bool AnyExportOption(const ExportOptions& options);

}  // namespace cli
