// ex-sony program
// `ex-sony import`: a CMX 3600 list or an OpenTimelineIO timeline written out as a timeline
// document, and the same import for any command that takes a timeline file.
#include "import/import_file.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/exit_status.h"

namespace cli {

namespace {

// Larger files are refused before they are read (the size a timeline document may have).
constexpr uintmax_t kLargestFile = uintmax_t(256) << 20;

std::string ReadFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw ImportError(path, "", "is a directory");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ImportError(path, "", std::string("cannot be read: ") + std::strerror(errno));
    }
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kLargestFile) {
        throw ImportError(path, "", "is larger than 256 MiB");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw ImportError(path, "", "cannot be read");
    }
    return text.str();
}

void Report(const ImportResult& result, const std::string& file, bool withStart,
            std::ostream& err) {
    for (const std::string& warning : result.warnings) {
        err << "ex-sony: " << file << ": " << warning << "\n";
    }
    if (withStart && result.proposedStart) {
        err << "ex-sony: " << file << ": the programme starts at " << *result.proposedStart
            << " (export the document with --start " << *result.proposedStart << ")\n";
    }
}

}  // namespace

void AddImportReadOptions(CLI::App& command, ImportOptions& options) {
    command
        .add_option_function<int>(
            "--rate", [&options](int rate) { options.rate = rate; },
            "the frame rate of a CMX list (default 30) or OpenTimelineIO timeline (default: "
            "its first clip's)")
        ->check(CLI::IsMember({24, 25, 30}))
        ->type_name("24|25|30");
    command.add_flag("--lenient", options.lenient,
                     "a CMX edit that overlaps earlier ones is kept, and they give way");
}

ImportResult ImportText(const std::string& text, ImportKind kind, const std::string& documentName,
                        const ImportOptions& options) {
    if (kind == ImportKind::Otio) {
        return ImportOtio(text, documentName, OtioOptions{options.rate});
    }
    return ImportCmx(text, documentName, CmxOptions{options.rate.value_or(30), options.lenient});
}

std::optional<ImportResult> ImportFile(const std::string& path, const ImportOptions& options) {
    const std::string text = ReadFile(path);
    const ImportKind kind = RecogniseImport(text);
    if (kind == ImportKind::None) {
        return std::nullopt;
    }
    return ImportText(text, kind, path, options);
}

void AddImportOptions(CLI::App& command, ImportCommandOptions& options) {
    command.add_option("FILE", options.file, "the CMX 3600 list or OpenTimelineIO timeline")
        ->required()
        ->type_name("FILE");
    AddImportReadOptions(command, options.read);
    command
        .add_option_function<std::string>(
            "-o,--output", [&options](const std::string& path) { options.output = path; },
            "where to write the timeline document (default: standard output)")
        ->type_name("TIMELINE.json");
}

int RunImport(const ImportCommandOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<ImportResult> result;
    try {
        result = ImportFile(options.file, options.read);
    } catch (const ImportError& error) {
        err << "ex-sony: " << error.what() << "\n";
        return kExitUsage;
    }
    if (!result) {
        err << "ex-sony: " << options.file
            << ": neither a CMX 3600 list nor an OpenTimelineIO timeline\n";
        return kExitUsage;
    }
    Report(*result, options.file, true, err);
    const std::string text = result->document.dump(2) + "\n";
    if (!options.output) {
        out << text;
        return kExitWritten;
    }
    std::ofstream file(*options.output, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        err << "ex-sony: \"" << *options.output
            << "\" could not be written: " << std::strerror(errno) << "\n";
        return kExitRefused;
    }
    return kExitWritten;
}

}  // namespace cli
