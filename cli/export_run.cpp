// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The second step of `ex-sony export`: the module's export run with the dialogs answered.
#include "cli/export_run.h"

#include <memory>
#include <new>

#include "cli/written_lists.h"
#include "terminal/terminal_session.h"

namespace cli {

namespace {

constexpr const char* kBrollSavePrompt = "Save B-Reel EDL as:";  // the module's text 3999/3

constexpr uint32_t kWipeCodesNotice = 0x57495053;      // 'WIPS'
constexpr uint32_t kEventsLeftOutNotice = 0x45444C58;  // 'EDLX'
constexpr int16_t kMostLists = 99;                     // lists of 999 events for one document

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
        host::SetMostLists(1);
        host::SetDropEmptyFiles(false);
    }
};

}  // namespace

ExportRun RunPreparedExport(const PreparedExport& prepared, const ModuleEntry& module) {
    if (prepared.mainAnswer) {
        host::QueueSaveAnswer(*prepared.mainAnswer);
    }
    // Only the B-roll file's own dialog takes it, never a further list of the main document
    // (which asks when the B-roll goes in the main list and no B-roll dialog comes).
    if (prepared.brollAnswer) {
        host::QueueSaveAnswerFor(kBrollSavePrompt, *prepared.brollAnswer);
    }
    ExportRun run;
    HostHooks hooks;
    // A file nobody named (the B-roll file beside the main list, or a list whose export
    // stopped before a byte was written) is not made, nor put over a file of that name, when
    // it would be empty; a B-roll file the user named is made even without a dub.
    host::SetDropEmptyFiles(true);
    if (prepared.options.brollOutput) {
        host::KeepEmptyFile(*prepared.options.brollOutput);
    }
    auto outcome = std::make_shared<host::DialogOutcome>();
    std::optional<host::TerminalSession> terminal;
    if (prepared.atTheTerminal) {
        terminal.emplace(!prepared.options.yes);
        host::SetDialogRunner(terminal->Runner(prepared.script, outcome));
    } else {
        host::SetDialogRunner(host::ScriptedDialogRunner(prepared.script, outcome));
    }
    // A list past 999 events goes on in further lists unless --single-list keeps it to one.
    host::SetMostLists(prepared.options.singleList ? 1 : kMostLists);
    host::SetNoticeHandler([&run, &terminal](const host::Notice& notice) {
        // A file nobody named that was not made because it would be empty is not reported.
        if (TellsOfAFile(notice)) {
            if (!host::FileDropped(notice.path)) {
                run.files.push_back(notice);
            }
        } else if (notice.code == kEventsLeftOutNotice) {
            run.leftOut.push_back(notice);
        } else if (notice.code == kWipeCodesNotice && terminal) {
            terminal->ShowWipeCodes();
        }
    });

    run.result = CallModule(module, prepared.loaded.document);
    if (terminal) {
        run.terminalFailure = terminal->Failure();
        terminal.reset();
    }
    run.outcome = *outcome;
    return run;
}

}  // namespace cli
