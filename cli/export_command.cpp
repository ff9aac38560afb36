// ex-sony program
// `ex-sony export`: one scripted export of a timeline document through the module.
#include "cli/export_command.h"

#include <memory>
#include <optional>
#include <vector>

#include "cli/dialog_outcome_message.h"
#include "cli/exit_status.h"
#include "cli/dialog_actions.h"
#include "import/load_timeline.h"
#include "dialog/script.h"
#include "document/loader.h"
#include "host/host.h"
#include "terminal/terminal_session.h"

namespace cli {

namespace {

constexpr uint32_t kEdlFileNotice = 0x45444C45;        // 'EDLE'
constexpr uint32_t kWipeCodesNotice = 0x57495053;      // 'WIPS'
constexpr uint32_t kEventsLeftOutNotice = 0x45444C58;  // 'EDLX'
constexpr size_t kLongestPath = 259;                   // the save dialog's buffer, less its zero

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

/// The answers the program gives the save dialogs, in order.
std::vector<std::string> SaveAnswers(const ExportOptions& options) {
    std::vector<std::string> answers;
    if (options.output) {
        answers.push_back(*options.output);
    }
    if (options.brollOutput) {
        answers.push_back(*options.brollOutput);
    }
    return answers;
}

/// The path of the last save dialog: the program's answer, then the person's, or the proposal
/// taken; nullopt when no save dialog was shown or the last one was cancelled.
std::optional<std::string> LastChosenPath(
    const std::vector<std::string>& answers,
    const std::vector<std::optional<std::string>>& personAnswers) {
    std::vector<std::string> proposed = host::ProposedSaveNames();
    if (proposed.empty()) {
        return std::nullopt;
    }
    size_t last = proposed.size() - 1;
    if (last < answers.size()) {
        return answers[last];
    }
    if (last - answers.size() < personAnswers.size()) {
        return personAnswers[last - answers.size()];
    }
    return proposed[last];
}

bool FileErrorShown() {
    for (const host::ShownMessage& message : host::ShownMessages()) {
        if (message.kind == "file error") {
            return true;
        }
    }
    return false;
}

int16_t CallModule(const ModuleEntry& module, const host::Document& document) {
    HostHandle timeline = HostNewHandle(sizeof(ChunkHandle));
    if (timeline == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<ChunkHandle*>(*timeline) = document.root;
    ExportRequest request{timeline, document.frameRate, document.name.c_str()};
    ExportRequest* handle = &request;
    int16_t result = module.xexport(0, &handle);
    HostDisposeHandle(timeline);
    return result;
}

// Leaves the host as the program found it for the next export in the same process.
struct HostHooks {
    ~HostHooks() {
        host::SetDialogRunner(nullptr);
        host::SetNoticeHandler(nullptr);
    }
};

int Export(const ExportOptions& given, const ModuleEntry& module, std::ostream& out,
           std::ostream& err) {
    ExportOptions options = given;
    CheckOptions(options);
    if (options.wipeCodes) {
        try {
            host::SetWipeCodes(host::ReadWipeCodeFile(*options.wipeCodes));
        } catch (const std::runtime_error& error) {
            throw UsageError(std::string("ex-sony: ") + error.what());
        }
    }
    // A CMX list or an OpenTimelineIO timeline is imported on the way; its first record time
    // is proposed as the start time code in place of the dialog's own proposal.
    LoadedTimeline loaded = LoadTimeline(options.timeline, options.import, err);
    host::Document& document = loaded.document;
    if (!options.start && loaded.proposedStart) {
        options.start = *loaded.proposedStart;
        if (options.start->find(';') != std::string::npos && !options.dropFrame) {
            options.dropFrame = true;
        }
    }
    host::SetFrameRate(document.frameRate);
    host::SetEffectModules(document.modules);
    CheckStart(options);
    host::DialogScript script = DialogScriptFor(options);
    const bool atTheTerminal = AtTheTerminal(options);

    std::vector<std::string> answers = SaveAnswers(options);
    for (const std::string& answer : answers) {
        host::QueueSaveAnswer(answer);
    }
    HostHooks hooks;
    auto outcome = std::make_shared<host::DialogOutcome>();
    // The terminal is back as it was before anything below is printed.
    std::optional<host::TerminalSession> terminal;
    if (atTheTerminal) {
        terminal.emplace(!options.yes);
        host::SetDialogRunner(terminal->Runner(script, outcome));
    } else {
        host::SetDialogRunner(host::ScriptedDialogRunner(script, outcome));
    }
    std::vector<std::string> written;
    std::vector<host::Notice> leftOut;
    host::SetNoticeHandler([&written, &leftOut, &terminal](const host::Notice& notice) {
        if (notice.code == kEdlFileNotice) {
            written.push_back(notice.path);
        } else if (notice.code == kEventsLeftOutNotice) {
            leftOut.push_back(notice);
        } else if (notice.code == kWipeCodesNotice && terminal) {
            terminal->ShowWipeCodes();
        }
    });

    int16_t result = CallModule(module, document);
    std::vector<std::optional<std::string>> personAnswers;
    if (terminal) {
        personAnswers = terminal->SaveAnswers();
        const std::string failure = terminal->Failure();
        terminal.reset();
        if (!failure.empty()) {
            err << "ex-sony: the dialog could not be shown: " << failure << "\n";
            return kExitUsage;
        }
    }

    if (outcome->failure != host::DialogOutcome::Failure::None || !outcome->ran) {
        err << DialogFailureMessage(*outcome, options, document.frameRate) << "\n";
        bool usage = outcome->failure == host::DialogOutcome::Failure::ActionRefused ||
                     outcome->failure == host::DialogOutcome::Failure::OkRefused;
        return usage ? kExitUsage : kExitRefused;
    }
    if (result != 0) {
        // A file the host could not create was already reported with its reason.
        if (!FileErrorShown()) {
            std::optional<std::string> path = LastChosenPath(answers, personAnswers);
            err << (path ? "ex-sony: \"" + *path + "\" could not be opened for writing"
                         : std::string("ex-sony: the export was cancelled"))
                << "\n";
        }
        return kExitRefused;
    }
    if (std::string failure = host::WriteFailure(); !failure.empty()) {
        err << "ex-sony: the EDL was not written completely: " << failure << "\n";
        return kExitRefused;
    }
    if (options.brollOutput && host::ProposedSaveNames().size() < 2) {
        err << "ex-sony: --broll-output was not used: no separate B-roll file was made\n";
    }
    for (const std::string& path : written) {
        out << path << "\n";
    }
    // A Sony BVE list holds 999 events: the module wrote the first 999 and said what it left.
    for (const host::Notice& notice : leftOut) {
        err << "ex-sony: warning: " << (notice.document == 0 ? "the EDL" : "the B-roll EDL")
            << " holds at most 999 events: " << notice.count
            << (notice.count == 1 ? " event" : " events") << " from record time " << notice.path
            << " on " << (notice.count == 1 ? "was" : "were") << " left out\n";
    }
    return leftOut.empty() ? kExitWritten : kExitShortened;
}

}  // namespace

int RunExport(const ExportOptions& options, const ModuleEntry& module, std::ostream& out,
              std::ostream& err) {
    try {
        return Export(options, module, out, err);
    } catch (const UsageError& error) {
        err << error.what() << "\n";
        return kExitUsage;
    } catch (const host::DocumentError& error) {
        err << "ex-sony: " << error.what() << "\n";
        return kExitUsage;
    } catch (const ImportError& error) {
        err << "ex-sony: " << error.what() << "\n";
        return kExitUsage;
    }
}

}  // namespace cli
