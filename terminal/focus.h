// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Which control of a terminal dialog has the keyboard, and where the keyboard goes next.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dialog/session.h"

namespace host::terminal {

/// The keyboard's place in a running dialog.
struct DialogFocus {
    int control = -1;  // index into the dialog's controls; -1 = none
    bool listOpen = false;
    int listItem = 0;            // the highlighted item of the open drop-down list
    std::vector<size_t> scroll;  // per control: the first character an edit field shows
};

/// Controls the keyboard can reach: edit fields, check boxes, lists and push buttons.
bool TakesFocus(const DialogControl& control);
/// Whether the keyboard can reach the control now (it takes focus and is not greyed).
bool CanFocus(const DialogWindow& window, int index);

/// The first control that can take the focus, in template order; -1 when none can.
int FirstFocus(const DialogWindow& window);
/// The next (step 1) or previous (step -1) control that can take the focus, around the end.
int NextFocus(const DialogWindow& window, int from, int step);

/// Gives a control the focus; an edit field reached with the keyboard selects all its text.
void FocusControl(DialogSession& session, DialogFocus& focus, int index);
/// Moves the focus on when its control is greyed or gone.
void KeepFocusUsable(DialogSession& session, DialogFocus& focus);

/// The access key of a control's text ("&Title" gives T), upper case; 0 when none.
char32_t AccessKey(const std::u32string& text);
/// The text as shown, without its access-key markers, and where the access key stands
/// (-1 when none).
std::u32string ShownText(const std::u32string& text, int* accessAt);

}  // namespace host::terminal
