// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony convert`: any timeline ex-sony reads written as a CMX 3600 list, an
// OpenTimelineIO timeline or a timeline document.
#include "cli/convert_command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "cli/exit_status.h"
#include "cli/import_command.h"
#include "document/loader.h"
#include "host/file_replacement.h"
#include "host/host.h"
#include "import/cmx_writer.h"
#include "import/document_programme.h"
#include "import/import_file.h"
#include "import/otio_writer.h"

namespace cli {

namespace {

// Turns one input timeline into one output file. RunConvert settles the output kind and checks the
// destination before it reads anything. Read then reduces whatever the input is to a timeline
// document with a proposed start, and Render turns that document into the complete output text.
// Only when the whole text exists is the output file touched, so an error in reading or rendering
// leaves the destination alone. This constant is the start used when the input proposes none.
constexpr const char* kDefaultStart = "01:00:00:00";

/// What the input is read as: the timeline document every input becomes, and the start
/// time code it proposes.
struct ReadInput {
    nlohmann::json document;
    // Read replaces this only for an imported list or timeline; a timeline document keeps the
    // default.
    std::string start = kDefaultStart;
};

// The kind of input is told from its text alone; the file name only serves the messages. Import
// warnings are printed here at once, while those of Render are collected and printed by
// RunConvert.
ReadInput Read(const ConvertCommandOptions& options, std::ostream& err) {
    const std::string text = ReadInputFile(options.input);
    const ImportKind kind = RecogniseImport(text);
    ReadInput input;
    if (kind != ImportKind::None) {
        ImportResult result = ImportText(text, kind, options.input, options.read);
        for (const std::string& warning : result.warnings) {
            err << "ex-sony: " << options.input << ": " << warning << "\n";
        }
        input.document = std::move(result.document);
        input.start = result.proposedStart.value_or(kDefaultStart);
        return input;
    }
    // A timeline document: the loader checks it (and names the place of any error) before
    // its fields are read here.
    const host::Document loaded = host::ParseDocument(text, options.input);
    // The text is parsed a second time because the later steps work on JSON, not on
    // host::Document. Rendering from this copy also carries along fields the code here never looks
    // at. ParseDocument has to come first, so that a malformed document is reported by its error.
    input.document = nlohmann::json::parse(text);
    // A document without a name takes the one the loader settled on, so that a written timeline
    // document has the field too.
    if (!input.document.contains("name")) {
        input.document["name"] = loaded.name;
    }
    return input;
}

/// The record time code of the programme's frame 0: --start, read in the list's frame code
/// mode at the programme's rate, else the start the input proposes.
int32_t StartFrames(const ConvertCommandOptions& options, const ReadInput& input,
                    const importing::Programme& programme) {
    const int8_t rate = host::RateCodeOf(programme.frameRate);
    if (options.start) {
        // The frame code mode comes from the programme, not from the separator the user typed,
        // because the time code has to count in the same mode as the list it starts.
        const std::optional<int32_t> frames =
            host::ParseTimecodeText(*options.start, programme.dropFrame, rate);
        if (!frames) {
            throw UsageError("ex-sony: --start \"" + *options.start + "\": not a time code at " +
                             std::to_string(programme.frameRate) +
                             " frames per second (HH:MM:SS:FF" +
                             (programme.dropFrame ? ", drop-frame" : "") + ")");
        }
        return *frames;
    }
    // Here the proposed text itself tells the mode: "01:00:00;00" is read as drop-frame,
    // "01:00:00:00" as non-drop-frame.
    const bool drop = input.start.find(';') != std::string::npos;
    // A proposed start that does not parse counts as frame 0, whereas a bad --start is an error.
    // At 25 frames per second the default 01:00:00:00 is 3600 x 25 = 90000 frames.
    return host::ParseTimecodeText(input.start, drop, rate).value_or(0);
}

std::string Render(const ConvertCommandOptions& options, ConvertKind kind, const ReadInput& input,
                   std::vector<std::string>& warnings) {
    // A timeline document is written straight from the JSON, so neither the start nor the reel
    // length plays a part in it. The other two kinds go through a Programme first.
    if (kind == ConvertKind::Timeline) {
        return input.document.dump(2) + "\n";
    }
    const importing::Programme programme =
        importing::ProgrammeOfDocument(input.document, options.input, warnings);
    const int32_t start = StartFrames(options, input, programme);
    if (kind == ConvertKind::Otio) {
        return importing::WriteOtio(programme, start, warnings).dump(2) + "\n";
    }
    importing::CmxWriteOptions cmx;
    cmx.start = start;
    cmx.reelLength = options.reelLength;
    return importing::WriteCmx(programme, cmx, warnings);
}

/// Why the output cannot be written where it is asked for, before any work is done; empty
/// when it can.
std::string OutputProblem(const std::string& path) {
    // With an error_code these queries do not throw: a path that cannot be examined simply counts
    // as no directory.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return "is a directory";
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "cut.edl" has an empty parent path and means the current directory;
    // "lists/cut.edl" gives "lists".
    const std::string folder = parent.empty() ? "." : parent.string();
    if (!std::filesystem::is_directory(folder, error)) {
        return "its folder " + folder + " does not exist";
    }
    // The folder's permissions are what matter, not those of an existing output file: creating the
    // temporary file and renaming it both change the folder, which takes write and search
    // permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "its folder " + folder + " cannot be written to: " + std::strerror(errno);
    }
    return "";
}

}  // namespace

// Only the last extension counts, so "cut.otio.json" asks for a timeline document. A name that is
// nothing but ".edl" has no extension for std::filesystem and gives no kind.
std::optional<ConvertKind> ConvertKindOfName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // std::tolower is undefined for negative values other than EOF, so each character is taken as
    // unsigned char; a name with bytes above 0x7F could otherwise pass one.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".edl") {
        return ConvertKind::Cmx3600;
    }
    if (extension == ".otio") {
        return ConvertKind::Otio;
    }
    if (extension == ".json") {
        return ConvertKind::Timeline;
    }
    return std::nullopt;
}

// The options are bound by reference and filled in while the command line is parsed, so `options`
// must outlive the parsing.
void AddConvertOptions(CLI::App& command, ConvertCommandOptions& options) {
    command
        .add_option("INPUT", options.input,
                    "the timeline: a timeline document, a CMX 3600 list or an OpenTimelineIO file")
        ->required()
        ->type_name("INPUT");
    command.add_option("-o,--output", options.output, "the file to write")
        ->required()
        ->type_name("OUTPUT");
    const std::map<std::string, ConvertKind> kinds{{"cmx3600", ConvertKind::Cmx3600},
                                                   {"otio", ConvertKind::Otio},
                                                   {"timeline", ConvertKind::Timeline}};
    // The callback runs after this function has returned, so it holds its own copy of the map. The
    // IsMember check refuses other words before kinds.at sees them; a word added to one list must
    // be added to the other, or at() throws.
    command
        .add_option_function<std::string>(
            "--to", [&options, kinds](const std::string& kind) { options.kind = kinds.at(kind); },
            "what to write (default: from the output's extension, .edl, .otio or .json)")
        ->check(CLI::IsMember({"cmx3600", "otio", "timeline"}))
        ->type_name("cmx3600|otio|timeline");
    command
        .add_option("--reel-length", options.reelLength,
                    "CMX 3600: reel names are cut to this many characters (default 8)")
        ->check(CLI::Range(1, 32))
        ->type_name("N");
    // Only stored here: whether it is a valid time code depends on the frame rate, which is known
    // once the input has been read. StartFrames checks it.
    command
        .add_option_function<std::string>(
            "--start", [&options](const std::string& text) { options.start = text; },
            "the record time code of the programme's frame 0 (default: the start the input "
            "proposes, else 01:00:00:00)")
        ->type_name("TIMECODE");
    AddImportReadOptions(command, options.read);
}

int RunConvert(const ConvertCommandOptions& options, std::ostream& err) {
    // An explicit --to wins over the extension, so "cut.json" with --to otio is written as
    // OpenTimelineIO.
    const std::optional<ConvertKind> kind =
        options.kind ? options.kind : ConvertKindOfName(options.output);
    if (!kind) {
        err << "ex-sony: " << options.output
            << ": the kind of file to write cannot be told from its name: end it in .edl, "
               ".otio or .json, or give --to cmx3600, otio or timeline\n";
        return kExitUsage;
    }
    if (const std::string problem = OutputProblem(options.output); !problem.empty()) {
        err << "ex-sony: \"" << options.output << "\" cannot be written: " << problem << "\n";
        return kExitUsage;
    }
    std::string text;
    try {
        const ReadInput input = Read(options, err);
        std::vector<std::string> warnings;
        text = Render(options, *kind, input, warnings);
        for (const std::string& warning : warnings) {
            err << "ex-sony: " << options.input << ": " << warning << "\n";
        }
    } catch (const ImportError& error) {
        // Import and document errors get the program's name here; a UsageError already carries it
        // in its text.
        err << "ex-sony: " << error.what() << "\n";
        return kExitUsage;
    } catch (const host::DocumentError& error) {
        err << "ex-sony: " << error.what() << "\n";
        return kExitUsage;
    } catch (const UsageError& error) {
        err << error.what() << "\n";
        return kExitUsage;
    }
    // The input has been read completely by now, so the output may even be the same file.
    if (const std::string failure = host::WriteWholeFile(options.output, text); !failure.empty()) {
        err << "ex-sony: \"" << options.output << "\" could not be written: " << failure << "\n";
        return kExitRefused;
    }
    return kExitWritten;
}

}  // namespace cli
