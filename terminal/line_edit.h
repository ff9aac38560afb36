// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Editing one line of text with the keyboard, as an edit control does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "terminal/canvas.h"
#include "terminal/terminal_io.h"

namespace host::terminal {

/// A line of text with its selection: characters first up to last; the caret is at `last`
/// (first == last: no selection).
struct LineEdit {
    std::u32string text;
    size_t first = 0;
    size_t last = 0;
};

enum class EditOutcome {
    NotAnEditKey,  // the key is not for the edit field
    Moved,         // the caret or the selection moved
    Changed,       // the text changed
    Refused,       // the field cannot take it: the terminal beeps
};

/// What a field takes: a character it can hold, and a whole text it can hold.
struct EditRules {
    std::function<bool(char32_t)> accepts;
    std::function<bool(const std::u32string&)> fits;
};

/// Applies a key: typing replaces the selection, Backspace and Delete remove it or one
/// character, Left, Right, Home and End move the caret and clear the selection.
EditOutcome ApplyEditKey(LineEdit& edit, const Key& key, const EditRules& rules);

/// Draws a field `width` cells wide, brackets included: "[text   ]". `scroll` is the first
/// character shown; it is moved so that the caret stays in view. With `focused` the
/// selection is shown reversed and the cursor placed at the caret.
void DrawEditField(Canvas& canvas, int row, int col, int width, const LineEdit& edit, bool focused,
                   bool greyed, size_t& scroll);

}  // namespace host::terminal
