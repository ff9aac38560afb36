// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The dialog runner of the terminal: a person fills the dialog in with the keyboard.
#pragma once

#include <memory>

#include "dialog/script.h"
#include "terminal/terminal_io.h"

namespace host::terminal {

/// A runner that first plays `presets` as the scripted runner does (a refused action closes
/// the dialog before it is shown and says so in `outcome`), then shows the dialog on `io` and
/// hands it to the keyboard until it ends. The messages the procedure gets are those of a
/// scripted run: WM_INITDIALOG, WM_COMMAND (EN_CHANGE after every change of an edit field),
/// WM_CLOSE, WM_DESTROY. `io` must outlive the runner.
DialogRunner TerminalDialogRunner(TerminalIo& io, DialogScript presets,
                                  std::shared_ptr<DialogOutcome> outcome = nullptr);

}  // namespace host::terminal
