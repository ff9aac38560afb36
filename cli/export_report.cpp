// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The last step of `ex-sony export`: what the run did, told to the user, and the exit status.
#include "cli/export_report.h"

#include "cli/dialog_actions.h"
#include "cli/dialog_outcome_message.h"
#include "cli/exit_status.h"
#include "cli/record_time_wrap.h"
#include "cli/written_lists.h"
#include "settings/preferences.h"

namespace cli {

namespace {

/// The path the last save dialog ended with (the program's answer, the person's, or the
/// proposal taken); nullopt when no save dialog was shown or the last one was cancelled.
std::optional<std::string> LastChosenPath() {
    const std::vector<std::optional<std::string>> chosen = host::SaveDialogAnswers();
    return chosen.empty() ? std::nullopt : chosen.back();
}

/// Whether the list was written with drop-frame labels: as the option said, or as the dialog
/// stored its confirmed choices.
bool WrittenDropFrame(const ExportOptions& options) {
    if (options.dropFrame) {
        return *options.dropFrame;
    }
    ExportPreferences stored = {};
    return HostPreferences(kPreferencesOwner, kPreferencesRead, kPreferencesKind, kPreferencesId,
                           &stored, sizeof stored) == 0 &&
           stored.dropFrame != 0;
}

/// The start time code the dialog ended with: typed by a person or by --start, or proposed.
std::string StartText(const PreparedExport& prepared, const host::DialogOutcome& outcome) {
    for (const host::DialogControl& control : outcome.endedWith) {
        if (control.id == kStartControl) {
            return control.text;
        }
    }
    return prepared.options.start.value_or("01:00:00:00");
}

bool FileErrorShown() {
    for (const host::ShownMessage& message : host::ShownMessages()) {
        if (message.kind == "file error") {
            return true;
        }
    }
    return false;
}

/// "; no list after it was started; the lists already complete stay: A B" after a failure,
/// when there are any.
std::string KeptLists(const std::vector<std::string>& complete) {
    if (complete.empty()) {
        return "";
    }
    std::string text = "; no list after it was started; the lists already complete stay:";
    for (const std::string& path : complete) {
        text += " " + path;
    }
    return text;
}

}  // namespace

int ReportExport(const PreparedExport& prepared, const ExportRun& run, std::ostream& out,
                 std::ostream& err) {
    if (!run.terminalFailure.empty()) {
        err << "ex-sony: the dialog could not be shown: " << run.terminalFailure << "\n";
        return kExitUsage;
    }
    const host::DialogOutcome& outcome = run.outcome;
    if (outcome.failure != host::DialogOutcome::Failure::None || !outcome.ran) {
        err << DialogFailureMessage(outcome, prepared.options, prepared.loaded.document.frameRate)
            << "\n";
        bool usage = outcome.failure == host::DialogOutcome::Failure::ActionRefused ||
                     outcome.failure == host::DialogOutcome::Failure::OkRefused;
        return usage ? kExitUsage : kExitRefused;
    }
    if (run.result != 0) {
        // A file the host could not create was already reported with its reason.
        if (!FileErrorShown()) {
            std::optional<std::string> path = LastChosenPath();
            const std::string failure = host::OpenFailure();
            const std::string reason =
                path && failure.starts_with(*path + ": ") ? failure.substr(path->size()) : "";
            err << (path ? "ex-sony: \"" + *path + "\" could not be opened for writing" + reason
                         : std::string("ex-sony: the export was cancelled"))
                << "\n";
        }
        return kExitRefused;
    }
    const WrittenLists written = SortWrittenLists(run.files);
    if (std::string failure = host::WriteFailure(); !failure.empty() || FileErrorShown()) {
        // A further list that could not be created was reported with its reason as it failed.
        // Where further lists were started, the message says which lists are whole.
        const bool furtherLists =
            failure.empty() || written.main.lists.size() > 1 || written.broll.lists.size() > 1;
        err << (failure.empty() ? "ex-sony: a further list could not be created"
                                : "ex-sony: the EDL was not written completely: " + failure)
            << (furtherLists ? KeptLists(CompleteLists(written, failure)) : "") << "\n";
        return kExitRefused;
    }
    if (prepared.options.brollOutput && written.broll.lists.empty()) {
        err << "ex-sony: --broll-output was not used: no separate B-roll file was made\n";
    }
    for (const std::string& path : WrittenPaths(written)) {
        out << path << "\n";
    }
    for (const auto& [document, what] :
         {std::pair{&written.main, "events"}, std::pair{&written.broll, "B-roll events"}}) {
        if (std::string summary = ListSummary(*document, what); !summary.empty()) {
            err << "ex-sony: " << summary << "\n";
        }
    }
    // A Sony BVE list holds 999 events: the module wrote the first 999 and said what it left.
    for (const host::Notice& notice : run.leftOut) {
        err << "ex-sony: warning: " << (notice.document == 0 ? "the EDL" : "the B-roll EDL")
            << " holds at most 999 events: " << notice.count
            << (notice.count == 1 ? " event" : " events") << " from record time " << notice.path
            << " on " << (notice.count == 1 ? "was" : "were") << " left out\n";
    }
    const std::string warning = RecordTimeWrapWarning(
        StartText(prepared, outcome), LastRecordTime(prepared.loaded.document.root),
        WrittenDropFrame(prepared.options), prepared.loaded.document.frameRate);
    if (!warning.empty()) {
        err << "ex-sony: warning: " << warning << "\n";
    }
    return run.leftOut.empty() ? kExitWritten : kExitShortened;
}

}  // namespace cli
