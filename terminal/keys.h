// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A key pressed in a terminal dialog, turned into what a person does to its controls.
#pragma once

#include <functional>

#include "dialog/session.h"
#include "terminal/focus.h"
#include "terminal/terminal_io.h"

namespace host::terminal {

/// Tab and Shift+Tab move between the controls that are not greyed; Alt and a control's
/// access key go to it (a label's to the control after it; a check box or a push button is
/// also clicked); Space ticks a check box or presses a push button; Up, Down, Home and End
/// choose in a drop-down list, F4 opens it; typing edits the focused field, with EN_CHANGE
/// after every change; Enter presses the focused push button or else the default one;
/// Escape presses Cancel; a terminal that is gone closes the dialog. `beep` sounds for a key
/// that does nothing here.
void HandleDialogKey(DialogSession& session, DialogFocus& focus, const Key& key,
                     const std::function<void()>& beep);

}  // namespace host::terminal
