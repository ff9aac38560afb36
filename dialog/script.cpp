// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// The scripted dialog runner: a list of user actions on the controls, then OK.
#include "dialog/script.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int16_t kOkButton = 1;

// Takes a running total over the messages shown so far. PlayScript compares it before and after
// OK, so a beep caused by an earlier action is not read as OK being refused.
size_t BeepCount() {
    auto shown = host::ShownMessages();
    return size_t(std::count_if(shown.begin(), shown.end(),
                                [](const host::ShownMessage& m) { return m.kind == "beep"; }));
}

// Plays the script on a live dialog; returns how it went (the dialog may still be open).
host::DialogOutcome PlayScript(host::DialogSession& session, const host::DialogScript& script) {
    host::DialogOutcome outcome;
    outcome.ran = true;
    for (const host::DialogAction& action : script.actions) {
        host::UserAction done = host::PlayAction(session, action);
        // Shortened also counts as a refusal, although the cut text is by then in the control and
        // the procedure has been told. Later actions are not played, and the dialog is left for
        // the caller to finish.
        if (done != host::UserAction::Done) {
            outcome.failure = host::DialogOutcome::Failure::ActionRefused;
            outcome.failedAction = action;
            outcome.refusal = done;
            return outcome;
        }
    }
    // An action may have ended the dialog itself, for example a click on a button; a further OK
    // would then report a failure that did not happen.
    if (!script.pressOk || session.Ended()) {
        return outcome;
    }
    size_t beepsBefore = BeepCount();
    // Success is judged by whether the dialog ended, not by what Click returns.
    session.Click(kOkButton);
    if (!session.Ended()) {
        outcome.failure = BeepCount() > beepsBefore ? host::DialogOutcome::Failure::OkRefused
                                                    : host::DialogOutcome::Failure::StayedOpen;
        outcome.failedAction = {host::DialogAction::Kind::Click, kOkButton, "", false, "OK"};
    }
    return outcome;
}

}  // namespace

namespace host {

UserAction PlayAction(DialogSession& session, const DialogAction& action) {
    using Kind = DialogAction::Kind;
    switch (action.kind) {
        case Kind::Type:
            return session.Type(action.control, action.text);
        case Kind::Check:
            return session.SetChecked(action.control, action.on);
        case Kind::Choose:
            return session.Choose(action.control, action.text);
        case Kind::Click:
            return session.Click(action.control);
        case Kind::Close:
            return session.Close();
    }
    // Reached only by a kind outside the enum, since each named kind returns above.
    return UserAction::NoSuchControl;
}

// The returned runner owns its copy of the script and shares the outcome, so the caller can read
// the outcome after the dialog is gone. Each run opens a new session and replaces the previous
// outcome.
DialogRunner ScriptedDialogRunner(DialogScript script, std::shared_ptr<DialogOutcome> outcome) {
    return [script = std::move(script), outcome](const ModuleDialog& dialogTemplate,
                                                 HostDialogProc proc, HostHandle data) {
        DialogSession session(dialogTemplate, proc, data);
        DialogOutcome played = PlayScript(session, script);
        // The controls are copied before Finish, which may send WM_CLOSE and does send WM_DESTROY;
        // the procedure could change them in answer.
        played.endedWith = session.State().controls;
        // Finish cancels a dialog that is still open, so a refused action or OK gives the result
        // of closing.
        played.result = session.Finish();
        if (outcome) {
            *outcome = played;
        }
        return played.result;
    };
}

}  // namespace host
