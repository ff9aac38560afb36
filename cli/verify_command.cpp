// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony verify`: whether a Sony BVE list shows a timeline.
#include "cli/verify_command.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "cli/exit_status.h"
#include "cli/export_command.h"
#include "cli/scratch_folder.h"
#include "document/loader.h"
#include "host/host.h"
#include "import/sony_compare.h"
#include "import/sony_reader.h"

namespace cli {

namespace {

namespace fs = std::filesystem;
using importing::SonyList;

void Report(const std::vector<std::string>& warnings, const std::string& file, std::ostream& err) {
    for (const std::string& warning : warnings) {
        err << "ex-sony: " << file << ": warning: " << warning << "\n";
    }
}

// Reads the list under test and, when given, its B-roll list, then joins them through
// WithBrollResolved, which also runs when there is no B-roll list. The main list is read first
// because its rate is then imposed on the B-roll list. Warnings are reported under the file they
// came from.
SonyList ReadList(const std::string& path, const std::optional<std::string>& broll,
                  const importing::SonyReadOptions& read, std::ostream& err) {
    std::vector<std::string> warnings;
    const std::string bytes = host::ReadDocumentFile(path);
    const std::optional<std::string> brollBytes =
        broll ? std::optional<std::string>(host::ReadDocumentFile(*broll)) : std::nullopt;
    // The length 5 is needed because the set starts with a NUL, where a plain C string would end.
    // A B-roll file of no bytes, or of only NULs, spaces and line ends, counts as empty.
    const bool emptyBroll =
        brollBytes && brollBytes->find_first_not_of(std::string("\0 \r\n", 5)) == std::string::npos;
    importing::SonyReadOptions listRead = read;
    // Without a rate from the user, both files are weighed together before either is parsed. An
    // empty B-roll file is left out, and the main list's reader then gets no rate.
    if (!listRead.rate && brollBytes && !emptyBroll) {
        listRead.rate = importing::ChooseSonyRate({{&bytes, path}, {&*brollBytes, *broll}}).rate;
    }
    SonyList list = importing::ReadSonyList(bytes, path, listRead, warnings);
    Report(warnings, path, err);
    std::optional<SonyList> brollList;
    if (broll) {
        std::vector<std::string> brollWarnings;
        importing::SonyReadOptions brollRead = read;
        brollRead.rate = list.rate;
        if (emptyBroll) {
            // One document without events stands for a B-roll list that is there but empty;
            // leaving brollList unset would mean that no such list was given.
            brollList = SonyList{};
            brollList->documents.emplace_back();
        } else {
            brollList = importing::ReadSonyList(*brollBytes, *broll, brollRead, brollWarnings);
        }
        Report(brollWarnings, *broll, err);
    }
    std::vector<std::string> resolved;
    list = WithBrollResolved(std::move(list), brollList, resolved);
    Report(resolved, path, err);
    return list;
}

/// The record time code of the list's first edit, where the timeline's frame 0 is taken to
/// lie when neither --start nor the timeline itself says.
std::optional<std::string> FirstRecordTime(const SonyList& list) {
    // The maximum marks that no edit line was seen. The loop takes the smallest record in of every
    // line in the first document, so the events need not be in record order.
    int32_t first = std::numeric_limits<int32_t>::max();
    for (const importing::SonyEvent& event : list.documents.front().events) {
        for (const importing::SonyEditLine& line : event.lines) {
            first = std::min(first, line.recordIn);
        }
    }
    if (first == std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return importing::SonyTimecodeText(first, list.rate, list.dropFrame);
}

// True when the timeline is of a kind RecogniseImport knows. ExpectedList then leaves the start
// unset for the export to settle, instead of filling in the list's first record time.
bool ProposesStart(const std::string& timeline) {
    try {
        return RecogniseImport(host::ReadDocumentFile(timeline)) != ImportKind::None;
    } catch (const std::runtime_error&) {
        return false;  // the export names the file and its fault
    }
}

/// The list the module writes of the timeline with that audio layout; none (after a message)
/// when it cannot be written.
std::optional<SonyList> ExpectedList(const VerifyOptions& options, const SonyList& list,
                                     const importing::SonyReadOptions& read, const char* audio,
                                     const fs::path& folder, const ModuleEntry& module,
                                     std::ostream& err) {
    // Each audio layout gets its own file name, such as follows.EDL, so the passes sharing this
    // folder do not write over one another's list.
    const fs::path expectedPath = folder / (std::string(audio) + ".EDL");
    ExportOptions write;
    write.timeline = options.timeline;
    write.import = options.import;
    write.output = expectedPath.string();
    write.broll = false;
    write.audio = audio;
    write.levelNotes = "audio-and-keys";
    write.wipeCodes = options.wipeCodes;
    write.reelMap = options.reelMap;
    write.yes = true;
    write.start = options.start;
    if (!write.start && !ProposesStart(options.timeline)) {
        // Stays unset when the list has no edit line to take a time from.
        write.start = FirstRecordTime(list);
    }
    // The drop-frame choice follows the list only at 30 frames per second; at other rates the
    // export option keeps its default.
    if (list.rate == 30) {
        write.dropFrame = list.dropFrame;
    }
    // The export's output is held back, as up to three exports run for one check. Its messages are
    // shown only when the export fails; a status of kExitShortened still counts as a written list.
    std::ostringstream written;
    std::ostringstream exportErrors;
    const int status = RunExport(write, module, written, exportErrors);
    if (status != kExitWritten && status != kExitShortened) {
        err << exportErrors.str();
        err << "ex-sony: " << options.timeline
            << ": the timeline could not be written as the list it should be\n";
        return std::nullopt;
    }
    std::vector<std::string> ignored;
    importing::SonyReadOptions expectedRead = read;
    // The expected list is read at the rate settled for the list under test, so that frame numbers
    // on both sides mean the same. Its warnings are dropped, since they concern a temporary file.
    expectedRead.rate = list.rate;
    SonyList expected = importing::ReadSonyList(host::ReadDocumentFile(expectedPath.string()),
                                                expectedPath.string(), expectedRead, ignored);
    return WithBrollResolved(std::move(expected), std::nullopt, ignored);
}

int Verify(const VerifyOptions& options, const ModuleEntry& module, std::ostream& out,
           std::ostream& err) {
    importing::SonyReadOptions read;
    read.rate = options.import.rate;
    if (options.wipeCodes) {
        try {
            read.wipeCodes = host::ReadWipeCodeFile(*options.wipeCodes);
        } catch (const std::runtime_error& error) {
            throw UsageError(std::string("ex-sony: ") + error.what());
        }
    }
    const SonyList list = ReadList(options.list, options.broll, read, err);

    // Made after the list has been read, so a fault there leaves no folder to clear, and before
    // the first export, so that every export finds its stored choices inside it. It has to outlive
    // the loop, which reads the lists back from it.
    ScratchFolder folder("verify", "the expected list");
    // The list does not say how its audio was laid out: the expected list is written in each
    // way, and the one closest to the list is compared.
    std::optional<std::vector<importing::SonyDifference>> differences;
    for (const char* audio : {"follows", "separately", "at-end"}) {
        std::optional<SonyList> expected =
            ExpectedList(options, list, read, audio, folder.path(), module, err);
        // One layout that cannot be written ends the check, even if an earlier one gave a result.
        if (!expected) {
            return kExitUsage;
        }
        std::vector<importing::SonyDifference> found = importing::CompareSonyLists(*expected, list);
        // Strictly fewer differences are needed to replace the best so far, so a tie keeps the
        // earlier layout: with 4, 2 and 2 the second is reported. The first pass always sets
        // differences, which makes the dereferences below valid.
        if (!differences || found.size() < differences->size()) {
            differences = std::move(found);
        }
        if (differences->empty()) {
            break;
        }
    }
    // Differences go to out and the summary to err, so out carries nothing but the differences.
    for (const importing::SonyDifference& difference : *differences) {
        out << importing::DifferenceText(difference, list) << "\n";
    }
    if (differences->empty()) {
        err << "ex-sony: " << options.list << " shows " << options.timeline << "\n";
        return 0;
    }
    err << "ex-sony: " << options.list << ": " << differences->size()
        << (differences->size() == 1 ? " difference" : " differences") << " from "
        << options.timeline << "\n";
    return 1;
}

}  // namespace

// The callbacks hold options by reference and run while the command line is parsed, so options
// must live until then. An option that is not given leaves its optional field unset.
void AddVerifyOptions(CLI::App& command, VerifyOptions& options) {
    command
        .add_option("TIMELINE", options.timeline,
                    "the timeline: a JSON document, a CMX 3600 list, a Sony BVE list or an "
                    "OpenTimelineIO timeline")
        ->required()
        ->type_name("FILE");
    command.add_option("LIST", options.list, "the Sony BVE list to check")
        ->required()
        ->type_name("LIST");
    command
        .add_option_function<std::string>(
            "--broll", [&options](const std::string& path) { options.broll = path; },
            "the list's B-roll list, in a file of its own")
        ->type_name("LIST.BREEL");
    command
        .add_option_function<std::string>(
            "--start", [&options](const std::string& text) { options.start = text; },
            "the record time code of the timeline's first frame (default: the timeline's own, "
            "else the list's first record time)")
        ->type_name("TIMECODE");
    command
        .add_option_function<std::string>(
            "--wipe-codes", [&options](const std::string& path) { options.wipeCodes = path; },
            "the file of 32 wipe codes the list was written with")
        ->type_name("FILE");
    command
        .add_option_function<std::string>(
            "--reel-map", [&options](const std::string& path) { options.reelMap = path; },
            "the reel renames the list was written with (as for export)")
        ->type_name("FILE");
    AddImportReadOptions(command, options.import);
}

// Turns the three expected kinds of error into a message and kExitUsage; other exceptions pass to
// the caller. A UsageError text already begins with the program's name, so only the other two get
// it added.
int RunVerify(const VerifyOptions& options, const ModuleEntry& module, std::ostream& out,
              std::ostream& err) {
    try {
        return Verify(options, module, out, err);
    } catch (const UsageError& error) {
        err << error.what() << "\n";
        return kExitUsage;
    } catch (const ImportError& error) {
        err << "ex-sony: " << error.what() << "\n";
        return kExitUsage;
    } catch (const host::DocumentError& error) {
        err << "ex-sony: " << error.what() << "\n";
        return kExitUsage;
    }
}

}  // namespace cli
