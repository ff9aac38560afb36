// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The command line: `export`, `import`, `verify`, `show`, `decode` and `module`, wired to
// their commands.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "cli/convert_command.h"
#include "cli/decode_command.h"
#include "cli/exit_status.h"
#include "cli/export_command.h"
#include "cli/export_options.h"
#include "cli/import_command.h"
#include "cli/module_command.h"
#include "cli/module_loader.h"
#include "cli/process_heap.h"
#include "cli/show_command.h"
#include "cli/standard_output.h"
#include "cli/verify_command.h"

namespace {

constexpr const char* kExitStatuses =
    "Exit status: 0 written, 1 cancelled or a file could not be created or written, "
    "2 a usage or input error, 3 written but shortened: a list of more than 999 events keeps "
    "its first 999 (a warning names the first record time left out).";
constexpr const char* kProgramFooter =
    "export and module exit with 0 when done, 1 when cancelled or a file could not be created "
    "or written, 2 for a usage or input error; export exits with 3 when a list of more than "
    "999 events was written as its first 999; decode exits with 1 for a byte of odd parity "
    "or an unreadable file; verify exits with 1 when the list does not show the timeline.";

/// Runs a command that needs the module, loaded for the length of the command.
template <typename Command>
int WithModule(Command command) {
    try {
        cli::LoadedModule module(cli::ModulePath());
        return command(module.Entry());
    } catch (const cli::UsageError& error) {
        std::cerr << error.what() << "\n";
        return cli::kExitUsage;
    }
}

/// The status of a command once standard output has taken all it printed: a write or the
/// last flush that failed (a full device, a file-size limit, a reader gone away) is reported
/// and the command did not succeed.
int CheckedStandardOutput(int status, std::ostream& out, const cli::StandardOutputBuffer& buffer) {
    out.flush();
    std::cout.flush();  // the option parser's help and messages
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    std::string reason = buffer.Failure();
    if (reason.empty() && !flushed) {
        reason = errno != 0 ? std::strerror(errno) : "write error";
    }
    if (reason.empty() && !out.fail() && !std::cout.fail()) {
        return status;
    }
    std::cerr << "ex-sony: standard output could not be written: "
              << (reason.empty() ? "write error" : reason) << "\n";
    return status == cli::kExitUsage ? status : cli::kExitRefused;
}

int RunCommand(int argc, char** argv, std::ostream& out);

}  // namespace

int main(int argc, char** argv) {
    cli::PrepareProcessHeap();
    cli::StandardOutputBuffer buffer;
    std::ostream out(&buffer);
    int status = cli::kExitRefused;
    try {
        status = RunCommand(argc, argv, out);
    } catch (const std::bad_alloc&) {
        // Caught here, so that what was being written is taken back as the stack unwinds
        // (a temporary removed, the file it was to replace left as it was) instead of the
        // program ending at once.
        std::cerr << "ex-sony: out of memory: the command did not finish\n";
    }
    return CheckedStandardOutput(status, out, buffer);
}

namespace {

int RunCommand(int argc, char** argv, std::ostream& out) {
    // A reader that goes away (ex-sony export -o /dev/stdout | head) makes a write fail with
    // "Broken pipe", which is reported with the path like any failed write, instead of
    // ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a file that passes the file-size limit (ulimit -f) fails with "File too large"
    // and is reported, the file it was to replace left as it was.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app("ex-sony: exports an editing timeline as a Sony BVE edit decision list");
    app.set_version_flag("--version", std::string("ex-sony ") + EXSONY_VERSION,
                         "Print the version and exit");
    app.require_subcommand(1);
    app.footer(kProgramFooter);

    cli::ExportOptions exportOptions;
    CLI::App* exportCommand =
        app.add_subcommand("export",
                           "Export a timeline (a JSON document, a CMX 3600 list or an "
                           "OpenTimelineIO file) as a Sony BVE EDL");
    cli::AddExportOptions(*exportCommand, exportOptions);
    exportCommand->footer(
        "Each option sets the EDL Output dialog control it names; the dialog is then "
        "confirmed with OK. With --interactive, or at a terminal without options, the dialog "
        "is shown in the terminal to be filled in.\n" +
        std::string(kExitStatuses));

    std::string decodePath;
    CLI::App* decodeCommand =
        app.add_subcommand("decode", "Show an EDL as readable text and check every byte's parity");
    decodeCommand->add_option("FILE", decodePath, "the EDL file")->required();

    app.add_subcommand("module",
                       "Show what the host reads of the module: type, name, flags, version");

    cli::ImportCommandOptions importOptions;
    CLI::App* importCommand = app.add_subcommand(
        "import",
        "Write a CMX 3600 list, a Sony BVE list or an OpenTimelineIO timeline as a timeline "
        "document");
    cli::AddImportOptions(*importCommand, importOptions);

    cli::VerifyOptions verifyOptions;
    CLI::App* verifyCommand = app.add_subcommand(
        "verify", "Check that a Sony BVE list shows a timeline; print each difference");
    cli::AddVerifyOptions(*verifyCommand, verifyOptions);
    verifyCommand->footer(
        "Exit status: 0 the list shows the timeline, 1 it does not (each difference is printed "
        "with its event and record time), 2 a usage or input error.");

    cli::ConvertCommandOptions convertOptions;
    CLI::App* convertCommand = app.add_subcommand(
        "convert",
        "Write a timeline (a document, a CMX 3600 list or an OpenTimelineIO file) as a CMX 3600 "
        "list, an OpenTimelineIO timeline or a timeline document");
    cli::AddConvertOptions(*convertCommand, convertOptions);

    cli::ShowOptions showOptions;
    CLI::App* showCommand = app.add_subcommand(
        "show", "Draw a Sony BVE list (or the list export writes of a timeline) as SVG or HTML");
    cli::AddShowOptions(*showCommand, showOptions);
    showCommand->footer(
        "A picture of the list along record time: a lane for each key layer, V and A1 to A4, "
        "each edit a box coloured by its reel. Exit status: 0 written, 1 the picture could not "
        "be written or the export was refused, 2 a usage or input error.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int status = app.exit(error);
        return status == 0 ? cli::kExitWritten : cli::kExitUsage;
    }

    if (*exportCommand) {
        return WithModule([&](const cli::ModuleEntry& module) {
            return cli::RunExport(exportOptions, module, out, std::cerr);
        });
    }
    if (*decodeCommand) {
        return cli::RunDecode(decodePath, out, std::cerr);
    }
    if (*verifyCommand) {
        return WithModule([&](const cli::ModuleEntry& module) {
            return cli::RunVerify(verifyOptions, module, out, std::cerr);
        });
    }
    if (*convertCommand) {
        return cli::RunConvert(convertOptions, std::cerr);
    }
    if (*showCommand) {
        return cli::RunShow(
            showOptions,
            [](const std::function<int(const cli::ModuleEntry&)>& command) {
                return WithModule(command);
            },
            out, std::cerr);
    }
    if (*importCommand) {
        return cli::RunImport(importOptions, out, std::cerr);
    }
    return WithModule([&](const cli::ModuleEntry& module) {
        return cli::RunModuleCommand(module, out, std::cerr);
    });
}

}  // namespace
