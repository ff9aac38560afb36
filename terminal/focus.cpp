// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Which control of a terminal dialog has the keyboard, and where the keyboard goes next.
#include "terminal/focus.h"

namespace host::terminal {

// Keeps the keyboard on a control that can use it, recorded as an index in DialogFocus with -1 for
// none. CanFocus is the test the searches share, and FocusControl sets the index, closes any open
// list and selects an edit field's text. KeepFocusUsable belongs after any action that may grey a
// control. ShownText reads the "&" markers for both drawing and AccessKey, so the underlined
// letter is the one that answers.
bool TakesFocus(const DialogControl& control) {
    return control.kind != ControlKind::Label;
}

bool CanFocus(const DialogWindow& window, int index) {
    if (index < 0 || size_t(index) >= window.controls.size()) {
        return false;
    }
    const DialogControl& control = window.controls[size_t(index)];
    return TakesFocus(control) && control.enabled;
}

int FirstFocus(const DialogWindow& window) {
    for (size_t i = 0; i < window.controls.size(); ++i) {
        if (CanFocus(window, int(i))) {
            return int(i);
        }
    }
    return -1;
}

int NextFocus(const DialogWindow& window, int from, int step) {
    const int count = int(window.controls.size());
    if (count == 0) {
        return -1;
    }
    // With no focus, a forward search starts at control 0 and a backward one at the last.
    int index = from < 0 ? (step > 0 ? -1 : 0) : from;
    for (int tried = 0; tried < count; ++tried) {
        // In C++ the remainder of -1 by 5 is -1; adding count turns it into 4. After count steps
        // `from` itself is tried, so a lone usable control keeps the focus.
        index = ((index + step) % count + count) % count;
        if (CanFocus(window, index)) {
            return index;
        }
    }
    return -1;
}

void FocusControl(DialogSession& session, DialogFocus& focus, int index) {
    focus.control = index;
    focus.listOpen = false;
    // The index is stored even if it is -1 or cannot take the focus; only the selection is
    // skipped.
    if (!CanFocus(session.State(), index)) {
        return;
    }
    const DialogControl& control = session.State().controls[size_t(index)];
    if (control.kind == ControlKind::Edit) {
        session.Select(control.id, 0, int(control.text.size()));
    }
}

void KeepFocusUsable(DialogSession& session, DialogFocus& focus) {
    if (session.Ended() || CanFocus(session.State(), focus.control)) {
        return;
    }
    FocusControl(session, focus, NextFocus(session.State(), focus.control, 1));
}

std::u32string ShownText(const std::u32string& text, int* accessAt) {
    std::u32string shown;
    int at = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone "&" at the end is shown as it is. "Save &As && go" gives "Save As & go" with the
        // access key at 5.
        if (text[i] == U'&' && i + 1 < text.size()) {
            ++i;  // "&&" stands for one "&", which is no access key
            if (text[i] != U'&' && at < 0) {
                at = int(shown.size());
            }
        }
        shown.push_back(text[i]);
    }
    if (accessAt != nullptr) {
        *accessAt = at;
    }
    return shown;
}

char32_t AccessKey(const std::u32string& text) {
    int at = -1;
    std::u32string shown = ShownText(text, &at);
    if (at < 0) {
        return 0;
    }
    char32_t key = shown[size_t(at)];
    return key >= U'a' && key <= U'z' ? key - U'a' + U'A' : key;
}

}  // namespace host::terminal
