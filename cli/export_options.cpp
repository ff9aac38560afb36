// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The options of `ex-sony export`: each one names a control of the EDL Output dialog.
#include "cli/export_options.h"

#include <CLI/CLI.hpp>

namespace cli {

namespace {

// Binds the export's command line to ExportOptions. AddExportOptions declares the full set and
// takes the list options from AddExportListOptions, which can also be used alone. Most values are
// optionals set by callbacks, so "not given" stays distinct from any given value, and later steps
// act only on what the user asked for. The callbacks hold references, so the options object must
// outlive the parsing.
void AddText(CLI::App& command, const std::string& name, std::optional<std::string>& value,
             const std::string& description, const std::string& typeName) {
    command
        .add_option_function<std::string>(
            name, [&value](const std::string& given) { value = given; }, description)
        ->type_name(typeName);
}

// Two flags share one optional with three states: unset, true and false. Unset means that neither
// flag was given and the dialog's own setting stands.
void AddSwitch(CLI::App& command, const std::string& on, const std::string& off,
               std::optional<bool>& value, const std::string& onText, const std::string& offText) {
    CLI::Option* yes = command.add_flag_callback(
        on, [&value] { value = true; }, onText);
    CLI::Option* no = command.add_flag_callback(
        off, [&value] { value = false; }, offText);
    // Giving both flags is a parse error, whichever comes first, so the result never depends on
    // their order.
    yes->excludes(no);
    no->excludes(yes);
}

}  // namespace

void AddExportListOptions(CLI::App& command, ExportOptions& options, bool withSeparateBroll) {
    AddText(command, "--title", options.title, "the EDL's title (default: the timeline's name)",
            "TEXT");
    AddText(command, "--start", options.start,
            "the start time code as typed in the dialog (default 01:00:00:00)", "TIMECODE");
    AddSwitch(command, "--drop-frame", "--no-drop-frame", options.dropFrame,
              "drop-frame time code (30 fps only)", "non-drop-frame time code");
    // These words are the keys AudioItem turns into the dialog's list items. The check refuses any
    // other word during parsing, before a dialog is involved.
    command
        .add_option_function<std::string>(
            "--audio", [&options](const std::string& v) { options.audio = v; }, "audio processing")
        ->check(CLI::IsMember({"follows", "separately", "at-end"}))
        ->type_name("MODE");
    command
        .add_option_function<std::string>(
            "--level-notes", [&options](const std::string& v) { options.levelNotes = v; },
            "level notes")
        ->check(CLI::IsMember({"none", "audio", "keys", "audio-and-keys"}))
        ->type_name("NOTES");
    AddSwitch(command, "--broll", "--no-broll", options.broll, "create the B-roll list",
              "no B-roll list");
    // Without this pair brollSeparate stays unset, and the dialog script gets no action for that
    // box.
    if (withSeparateBroll) {
        AddSwitch(command, "--broll-separate", "--broll-in-main", options.brollSeparate,
                  "the B-roll list in a file of its own (needs Create B-roll)",
                  "the B-roll list after the main list, in the same file");
    }
    // Only the path is stored; the file is not opened during parsing.
    AddText(command, "--wipe-codes", options.wipeCodes,
            "a file of 32 transition type codes, one a line", "FILE");
    AddText(command, "--reel-map", options.reelMap,
            "a file of lines SOURCE-REEL<TAB>LIST-REEL: renames the timeline's reels before the "
            "export",
            "FILE");
}

void AddExportOptions(CLI::App& command, ExportOptions& options) {
    command
        .add_option("TIMELINE", options.timeline,
                    "the timeline document (JSON), a CMX 3600 list or an OpenTimelineIO timeline")
        ->required()
        ->type_name("FILE");
    AddText(command, "-o,--output", options.output,
            "where to save the EDL (default: the proposed name in the current directory)", "FILE");
    AddText(command, "--broll-output", options.brollOutput,
            "where to save the separate B-roll EDL (needs -o)", "FILE");
    // The full command always offers the separate B-roll file, which --broll-output names.
    AddExportListOptions(command, options, true);
    // A plain flag bound to a bool: unlike the switches above, it cannot tell "not given" from
    // "off".
    command.add_flag("--interactive", options.interactive,
                     "show the EDL Output dialog in the terminal to be filled in; the other "
                     "options set its controls first (default at a terminal without options)");
    command.add_flag("--yes", options.yes,
                     "answer every alert with its first button (the default without a terminal)");
    command.add_flag("--single-list", options.singleList,
                     "write each document as one list of at most 999 events and leave the rest "
                     "out (exit status 3); by default the events past 999 go on in further "
                     "lists, NAME_2.EDL, NAME_3.EDL ...");
    AddImportReadOptions(command, options.import);
    // Stored with the import options, not the export's own, because it describes how the input is
    // read.
    command
        .add_option_function<std::string>(
            "--broll-list",
            [&options](const std::string& path) { options.import.brollList = path; },
            "the B-roll list of a Sony BVE list given as TIMELINE, in a file of its own")
        ->type_name("LIST.BREEL");
}

// Tells whether the user asked for anything beyond naming a timeline.
bool AnyExportOption(const ExportOptions& options) {
    // An optional counts as soon as it holds a value, whatever that value is: --no-broll stores
    // false and still makes this true. The last three are plain flags and count only when set.
    return options.output || options.brollOutput || options.title || options.start ||
           options.dropFrame || options.audio || options.levelNotes || options.broll ||
           options.brollSeparate || options.wipeCodes || options.interactive || options.yes ||
           options.singleList;
}

}  // namespace cli
