// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// The scripted dialog runner: a list of user actions on the controls, then OK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialog/session.h"
#include "host/host.h"

namespace host {

/// One thing a user does in a dialog.
struct DialogAction {
    enum class Kind { Type, Check, Choose, Click, Close };
    Kind kind = Kind::Click;
    int16_t control = 0;
    std::string text;    // Type: the text; Choose: the item
    bool on = false;     // Check: the state wanted
    std::string origin;  // who asked for it (a command-line option), for messages
};

/// What the runner does: the actions in order, then OK unless the dialog has ended.
struct DialogScript {
    std::vector<DialogAction> actions;
    bool pressOk = true;
};

/// How a scripted dialog went.
struct DialogOutcome {
    enum class Failure {
        None,
        ActionRefused,  // `failedAction` could not be done: `refusal` says why
        OkRefused,      // OK beeped and the dialog stayed open (the title was refused)
        StayedOpen,     // OK neither ended the dialog nor beeped (a warning was declined)
    };
    bool ran = false;  // the dialog was created
    Failure failure = Failure::None;
    DialogAction failedAction;
    UserAction refusal = UserAction::Done;
    int16_t result = 0;  // what the dialog ended with
    /// The controls as the dialog ended: what the module read of them when OK took them.
    std::vector<DialogControl> endedWith;
};

/// Does one action on a live dialog, as the scripted runner does.
UserAction PlayAction(DialogSession& session, const DialogAction& action);

/// A runner that plays the script. When an action cannot be done, or OK does not end the
/// dialog, it closes the dialog (which cancels it) and says so in `outcome`.
DialogRunner ScriptedDialogRunner(DialogScript script,
                                  std::shared_ptr<DialogOutcome> outcome = nullptr);

}  // namespace host
