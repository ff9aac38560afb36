// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony import`: a CMX 3600 list or an OpenTimelineIO timeline written out as a timeline
// document; the reading options every command that takes a timeline file declares.
#include "cli/import_command.h"

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"
#include "cli/output_paths.h"
#include "host/file_replacement.h"
#include "import/printable_text.h"

namespace cli {

namespace {

// All of this goes to `err`, because `out` may be carrying the document itself and must hold
// nothing but JSON.
void Report(const ImportResult& result, const std::string& file, bool withStart,
            std::ostream& err) {
    for (const std::string& note : result.notes) {
        err << "ex-sony: " << file << ": " << note << "\n";
    }
    for (const std::string& warning : result.warnings) {
        err << PrintableText("ex-sony: " + file + ": " + warning) << "\n";
    }
    // PrepareExport takes the proposed start by itself when it imports on the way. Here the import
    // and the export are separate runs, so the user is given the value to pass on.
    if (withStart && result.proposedStart) {
        err << "ex-sony: " << file << ": the programme starts at " << *result.proposedStart
            << " (export the document with --start " << *result.proposedStart << ")\n";
    }
}

}  // namespace

// The callback and the flag keep references to `options`, so the caller's object must outlive the
// parsing of the command line.
void AddImportReadOptions(CLI::App& command, ImportOptions& options) {
    // The callback runs only when --rate is given, so without it `options.rate` keeps its initial
    // state and the import picks the rate. The check comes first: 29 is refused and never stored.
    command
        .add_option_function<int>(
            "--rate", [&options](int rate) { options.rate = rate; },
            "the frame rate of a CMX list (default: worked out from its time codes) or "
            "OpenTimelineIO timeline (default: its first clip's)")
        ->check(CLI::IsMember({24, 25, 30}))
        ->type_name("24|25|30");
    command.add_flag("--lenient", options.lenient,
                     "a CMX edit that overlaps earlier ones is kept, and they give way");
}

void AddImportOptions(CLI::App& command, ImportCommandOptions& options) {
    command
        .add_option("FILE", options.file,
                    "the CMX 3600 list, Sony BVE list or OpenTimelineIO timeline")
        ->required()
        ->type_name("FILE");
    AddImportReadOptions(command, options.read);
    command
        .add_option_function<std::string>(
            "--broll", [&options](const std::string& path) { options.read.brollList = path; },
            "the B-roll list of a Sony BVE list, in a file of its own")
        ->type_name("LIST.BREEL");
    command
        .add_option_function<std::string>(
            "--wipe-codes", [&options](const std::string& path) { options.read.wipeCodes = path; },
            "a file of 32 wipe codes by which a Sony BVE list's transitions are read")
        ->type_name("FILE");
    command
        .add_option_function<std::string>(
            "-o,--output", [&options](const std::string& path) { options.output = path; },
            "where to write the timeline document (default: standard output)")
        ->type_name("TIMELINE.json");
}

// The input is read and converted in full before the output is touched, so a failed import leaves
// an existing output file as it was.
int RunImport(const ImportCommandOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<ImportResult> result;
    try {
        // Checked inside the try and ahead of the import, so a refused path ends the run before
        // the input is read.
        if (options.output) {
            CheckOutputPaths(options.file, {*options.output});
        }
        result = ImportFile(options.file, options.read);
    } catch (const UsageError& error) {
        // Printed as it is: a UsageError text already begins with "ex-sony: ", while an
        // ImportError gets that prefix below.
        err << error.what() << "\n";
        return kExitUsage;
    } catch (const ImportError& error) {
        err << PrintableText(std::string("ex-sony: ") + error.what()) << "\n";
        return kExitUsage;
    }
    // An empty result without an exception means that no reader recognised the file.
    if (!result) {
        err << "ex-sony: " << options.file
            << ": neither a CMX 3600 list, a Sony BVE list nor an OpenTimelineIO timeline\n";
        return kExitUsage;
    }
    // Reported before writing, so the warnings are shown even if the output file then fails.
    Report(*result, options.file, true, err);
    const std::string text = result->document.dump(2) + "\n";
    if (!options.output) {
        out << text;
        return kExitWritten;
    }
    // An empty string means success; otherwise it holds the reason.
    if (std::string failure = host::WriteWholeFile(*options.output, text); !failure.empty()) {
        err << "ex-sony: \"" << *options.output << "\" could not be written: " << failure << "\n";
        return kExitRefused;
    }
    return kExitWritten;
}

}  // namespace cli
