// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A running dialog drawn on character cells: its frame and caption, its controls in their
// places, the focus, and a line of keys under it.
#pragma once

#include "dialog/window.h"
#include "terminal/canvas.h"
#include "terminal/focus.h"
#include "terminal/layout.h"

namespace host::terminal {

/// Where the dialog's frame begins on a terminal of that size: centred.
std::pair<int, int> DialogOrigin(CellSize terminal, const DialogLayout& layout);

/// The whole terminal with the dialog on it. A terminal too small for the dialog shows what
/// size it needs instead. Edit fields' scroll positions in `focus` follow their carets.
Canvas DrawDialog(CellSize terminal, const DialogWindow& window, const DialogLayout& layout,
                  DialogFocus& focus);

}  // namespace host::terminal
