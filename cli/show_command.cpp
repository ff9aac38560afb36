// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony show`: a picture of a Sony BVE list, as SVG or as an HTML page.
#include "cli/show_command.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <variant>

#include "cli/exit_status.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/scratch_folder.h"
#include "document/loader.h"
#include "host/file_replacement.h"
#include "host/host.h"
#include "host/prompts.h"
#include "import/import_error.h"
#include "import/input_kind.h"
#include "import/printable_text.h"
#include "import/sony_list.h"
#include "picture/list_picture.h"
#include "picture/svg_picture.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

/// The start of the alert the export shows when the B-roll list is to follow the main list.
constexpr const char* kBrollInMainAlert =
    "You have selected to place the B-Reel information in the main edit file.";

importing::SonyReadOptions ReadOptions(const ShowOptions& options) {
    importing::SonyReadOptions read;
    read.rate = options.list.import.rate;
    if (options.list.wipeCodes) {
        try {
            read.wipeCodes = host::ReadWipeCodeFile(*options.list.wipeCodes);
        } catch (const std::runtime_error& error) {
            throw UsageError(std::string("ex-sony: ") + error.what());
        }
    }
    return read;
}

importing::SonyList ReadList(const std::string& bytes, const std::string& path,
                             const importing::SonyReadOptions& read, std::ostream& err) {
    std::vector<std::string> warnings;
    importing::SonyList list = importing::ReadSonyList(bytes, path, read, warnings);
    for (const std::string& warning : warnings) {
        err << PrintableText("ex-sony: " + path + ": warning: " + warning) << "\n";
    }
    return list;
}

/// The list the export writes of the input, with the command's list options. Returns the
/// export's status when it wrote nothing.
std::variant<importing::SonyList, int> ExportedList(const ShowOptions& options,
                                                    const ModuleEntry& module, std::ostream& err) {
    ScratchFolder folder("show", "the list");
    const fs::path listPath = folder.path() / "list.EDL";
    ExportOptions write = options.list;
    write.timeline = options.input;
    write.output = listPath.string();
    // The B-roll list goes after the main one in the same file: the main list's B-roll edits
    // are what the picture marks, and no second file is proposed outside the folder.
    write.brollOutput.reset();
    write.brollSeparate = false;
    write.interactive = false;
    write.yes = true;
    std::ostringstream written;
    std::ostringstream messages;
    // The export's alerts go with its messages, to be shown as the command's.
    const auto sink = host::CurrentMessageSink();
    host::SetMessageSink([&messages](const host::ShownMessage& message) {
        if (message.kind != "beep") {
            messages << message.text << "\n";
        }
    });
    const int status = RunExport(write, module, written, messages);
    host::SetMessageSink(sink);
    // The export's warnings name the lists it wrote by the temporary folder's paths, which
    // are gone when the command ends: they are shown by their names alone.
    // The alert about a B-roll list in the main file is the command's own choice, not the
    // user's, and is left out.
    std::istringstream lines(messages.str());
    const std::string scratch = folder.path().string() + "/";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kBrollInMainAlert, 0) == 0) {
            continue;
        }
        for (size_t at = line.find(scratch); at != std::string::npos; at = line.find(scratch, at)) {
            line.erase(at, scratch.size());
        }
        err << line << "\n";
    }
    if (status != kExitWritten && status != kExitShortened) {
        return status;
    }
    const importing::SonyReadOptions read = ReadOptions(options);
    importing::SonyList list =
        ReadList(host::ReadDocumentFile(listPath.string()), listPath.string(), read, err);
    // A programme of more than 999 events is written as further lists (list_2.EDL, ...) that
    // go on in the programme's record time: their events are drawn after the first list's.
    for (int further = 2;; ++further) {
        const fs::path furtherPath = folder.path() / ("list_" + std::to_string(further) + ".EDL");
        std::error_code missing;
        if (!fs::exists(furtherPath, missing) || list.documents.empty()) {
            break;
        }
        importing::SonyList more =
            ReadList(host::ReadDocumentFile(furtherPath.string()), furtherPath.string(), read, err);
        if (!more.documents.empty()) {
            std::vector<importing::SonyEvent>& events = list.documents.front().events;
            for (importing::SonyEvent& event : more.documents.front().events) {
                events.push_back(std::move(event));
            }
        }
    }
    return list;
}

int32_t WindowFrame(const std::string& text, const char* option, const importing::SonyList& list) {
    const int8_t rateCode = list.rate == 30 ? 1 : list.rate == 25 ? 0 : 2;
    if (const std::optional<int32_t> frames =
            host::ParseTimecodeText(text, list.dropFrame, rateCode)) {
        return *frames;
    }
    throw UsageError(std::string("ex-sony: ") + option + " \"" + PrintableText(text) +
                     "\" is not a time code of the list (HH:MM:SS:FF at " +
                     std::to_string(list.rate) + " frames per second" +
                     (list.dropFrame ? ", drop-frame" : "") + ")");
}

bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) {
        return false;
    }
    for (size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            end[i]) {
            return false;
        }
    }
    return true;
}

/// Draws the list into the picture file.
int Draw(const ShowOptions& options, const importing::SonyList& list, bool page, std::ostream& out,
         std::ostream& err) {
    picture::PictureOptions drawing;
    drawing.width = options.width;
    if (options.from) {
        drawing.from = WindowFrame(*options.from, "--from", list);
    }
    if (options.to) {
        drawing.to = WindowFrame(*options.to, "--to", list);
    }
    if (drawing.from && drawing.to && *drawing.to <= *drawing.from) {
        throw UsageError("ex-sony: --to " + *options.to + " does not come after --from " +
                         *options.from);
    }
    const auto span = picture::RecordSpan(list);
    if (span && drawing.from && !drawing.to && *drawing.from >= span->second) {
        throw UsageError("ex-sony: --from " + *options.from + " is after the list's last edit");
    }
    if (span && drawing.to && !drawing.from && *drawing.to <= span->first) {
        throw UsageError("ex-sony: --to " + *options.to + " is before the list's first edit");
    }
    const picture::ListPicture laidOut = picture::LayOutList(list, drawing);
    const std::string text = page ? picture::DrawHtml(laidOut) : picture::DrawSvg(laidOut);
    const std::string failure = host::WriteWholeFile(options.output, text);
    if (!failure.empty()) {
        err << "ex-sony: \"" << options.output << "\" could not be written: " << failure << "\n";
        return kExitRefused;
    }
    out << options.output << "\n";
    return kExitWritten;
}

int Show(const ShowOptions& options, const ModuleRunner& withModule, std::ostream& out,
         std::ostream& err) {
    const bool page = EndsWith(options.output, ".html") || EndsWith(options.output, ".htm");
    if (!page && !EndsWith(options.output, ".svg")) {
        throw UsageError("ex-sony: \"" + options.output +
                         "\": the picture is written as .svg, or as .html for a page");
    }
    const std::string bytes = host::ReadDocumentFile(options.input);
    if (RecogniseImport(bytes) == ImportKind::Sony) {
        return Draw(options, ReadList(bytes, options.input, ReadOptions(options), err), page, out,
                    err);
    }
    return withModule([&](const ModuleEntry& module) {
        std::variant<importing::SonyList, int> exported = ExportedList(options, module, err);
        if (const int* status = std::get_if<int>(&exported)) {
            return *status;
        }
        return Draw(options, std::get<importing::SonyList>(exported), page, out, err);
    });
}

}  // namespace

void AddShowOptions(CLI::App& command, ShowOptions& options) {
    command
        .add_option("INPUT", options.input,
                    "a Sony BVE list, or a timeline document, CMX 3600 list or OpenTimelineIO "
                    "timeline (drawn as the list its export writes)")
        ->required()
        ->type_name("FILE");
    command.add_option("-o,--output", options.output, "the picture: PICTURE.svg or PICTURE.html")
        ->required()
        ->type_name("PICTURE");
    command
        .add_option_function<std::string>(
            "--from", [&options](const std::string& text) { options.from = text; },
            "draw from this record time code (default: the first edit's)")
        ->type_name("TIMECODE");
    command
        .add_option_function<std::string>(
            "--to", [&options](const std::string& text) { options.to = text; },
            "draw up to this record time code (default: the last edit's out)")
        ->type_name("TIMECODE");
    command
        .add_option("--width", options.width,
                    "the picture's width in pixels; a list too long to show at 4 pixels a "
                    "second makes it wider (default 1200)")
        ->check(CLI::Range(300, 1000000))
        ->type_name("PIXELS");
    AddExportListOptions(command, options.list, false);
    AddImportReadOptions(command, options.list.import);
}

int RunShow(const ShowOptions& options, const ModuleRunner& withModule, std::ostream& out,
            std::ostream& err) {
    try {
        return Show(options, withModule, out, err);
    } catch (const UsageError& error) {
        err << error.what() << "\n";
        return kExitUsage;
    } catch (const ImportError& error) {
        err << PrintableText(std::string("ex-sony: ") + error.what()) << "\n";
        return kExitUsage;
    } catch (const host::DocumentError& error) {
        err << PrintableText(std::string("ex-sony: ") + error.what()) << "\n";
        return kExitUsage;
    }
}

}  // namespace cli
