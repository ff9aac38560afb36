// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The dialog runner of the terminal: a person fills the dialog in with the keyboard.
#include "terminal/runner.h"

#include <utility>

#include "terminal/draw.h"
#include "terminal/keys.h"
#include "terminal/layout.h"

namespace host::terminal {

namespace {

/// Plays the presets; false (with the failure in `outcome`) when one is refused.
bool PlayPresets(DialogSession& session, const DialogScript& presets, DialogOutcome& outcome) {
    for (const DialogAction& action : presets.actions) {
        UserAction done = PlayAction(session, action);
        if (done != UserAction::Done) {
            outcome.failure = DialogOutcome::Failure::ActionRefused;
            outcome.failedAction = action;
            outcome.refusal = done;
            return false;
        }
    }
    return true;
}

void HandToKeyboard(TerminalIo& io, DialogSession& session, const ModuleDialog& dialogTemplate) {
    const DialogLayout layout = LayOutDialog(dialogTemplate);
    DialogFocus focus;
    FocusControl(session, focus, FirstFocus(session.State()));
    while (!session.Ended()) {
        Present(io, DrawDialog(io.size(), session.State(), layout, focus));
        HandleDialogKey(session, focus, io.read(), io.beep);
    }
    // The dialog is gone from the screen; what comes next is drawn on a clear terminal.
    Present(io, Canvas(io.size()));
}

}  // namespace

DialogRunner TerminalDialogRunner(TerminalIo& io, DialogScript presets,
                                  std::shared_ptr<DialogOutcome> outcome) {
    return [&io, presets = std::move(presets), outcome](const ModuleDialog& dialogTemplate,
                                                        HostDialogProc proc, HostHandle data) {
        DialogSession session(dialogTemplate, proc, data);
        DialogOutcome played;
        played.ran = true;
        if (PlayPresets(session, presets, played) && !session.Ended()) {
            HandToKeyboard(io, session, dialogTemplate);
        }
        played.endedWith = session.State().controls;
        played.result = session.Finish();
        if (outcome) {
            *outcome = played;
        }
        return played.result;
    };
}

}  // namespace host::terminal
