// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A key pressed in a terminal dialog, turned into what a person does to its controls.
#include "terminal/keys.h"

#include <algorithm>

#include "terminal/line_edit.h"
#include "terminal/text.h"

namespace host::terminal {

namespace {

// Turns one key at a time into calls on the dialog session. HandleDialogKey gives an open
// drop-down list the first claim on a key, then deals with the keys that mean the same everywhere,
// such as Tab, Enter and Escape. The rest go to an access key or, through FocusedKey, to the
// handler for the focused control's kind. Texts and choices live in the session and are read
// afresh for each key; the focus index and the open list's highlight live in DialogFocus. Each key
// handled ends with KeepFocusUsable, since its effects may have greyed the focused control.
constexpr int16_t kCancelButton = 2;

using Beep = std::function<void()>;

// Calling an empty std::function throws, so a caller may pass no beep at all.
void Sound(const Beep& beep) {
    if (beep) {
        beep();
    }
}

char32_t Upper(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

// Null when nothing has the focus or the index lies beyond the controls; callers test for it
// before using the control.
const DialogControl* Focused(const DialogSession& session, const DialogFocus& focus) {
    const auto& controls = session.State().controls;
    return focus.control >= 0 && size_t(focus.control) < controls.size()
               ? &controls[size_t(focus.control)]
               : nullptr;
}

/// Alt and a letter: the control whose text has that access key.
void GoToAccessKey(DialogSession& session, DialogFocus& focus, char32_t key, const Beep& beep) {
    const DialogWindow& window = session.State();
    for (size_t i = 0; i < window.controls.size(); ++i) {
        const DialogControl& control = window.controls[i];
        // Both sides are upper case, so Alt+n finds "&Name". AccessKey gives 0 for a text without
        // a marker, which no letter equals.
        if (AccessKey(FromHostText(control.text)) != Upper(key)) {
            continue;
        }
        if (control.kind == ControlKind::Label) {
            // A label names the control after it: the next one the keyboard can reach.
            for (size_t next = i + 1; next < window.controls.size(); ++next) {
                if (CanFocus(window, int(next))) {
                    FocusControl(session, focus, int(next));
                    return;
                }
            }
            // The first control with the key decides. If it is greyed, or a label with nothing
            // reachable after it, the key beeps and later controls with the same access key are
            // not tried.
            break;
        }
        if (!CanFocus(window, int(i))) {
            break;
        }
        // The focus moves before the click, so the session acts on the click with the focus
        // already on this control.
        FocusControl(session, focus, int(i));
        if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::PushButton) {
            session.Click(control.id);
        }
        return;
    }
    Sound(beep);
}

// A focused push button wins over the default one. With neither, Enter does nothing and makes no
// sound.
void PressEnter(DialogSession& session, const DialogFocus& focus) {
    const DialogControl* focused = Focused(session, focus);
    if (focused != nullptr && focused->kind == ControlKind::PushButton) {
        session.Click(focused->id);
        return;
    }
    for (const DialogControl& control : session.State().controls) {
        if (control.isDefault && control.kind == ControlKind::PushButton) {
            session.Click(control.id);
            return;
        }
    }
}

// The session is closed directly when the cancel button is absent, greyed or not a push button, so
// Escape has an effect in any dialog.
void PressEscape(DialogSession& session) {
    const DialogControl* cancel = FindControl(session.State(), kCancelButton);
    if (cancel != nullptr && cancel->kind == ControlKind::PushButton && cancel->enabled) {
        session.Click(kCancelButton);
    } else {
        session.Close();
    }
}

// Edits a copy of the control's text and selection, then reports the outcome to the session: a new
// text through TypeAt, a caret move through Select. A refused key leaves the session untouched.
void EditKey(DialogSession& session, const DialogControl& control, const Key& key,
             const Beep& beep) {
    LineEdit edit{FromHostText(control.text), size_t(control.selectedFirst),
                  size_t(control.selectedLast)};
    const size_t limit = size_t(control.textLimit);
    // The limit is tested on the text after the edit. With a limit of 5, typing into "abcde" is
    // refused, but with "bc" selected the result has 4 characters and fits.
    EditRules rules{[](char32_t c) { return ToHostByte(c).has_value(); },
                    [limit](const std::u32string& text) { return text.size() <= limit; }};
    switch (ApplyEditKey(edit, key, rules)) {
        case EditOutcome::Changed:
            // After a change the selection is empty, so the caret alone describes it.
            session.TypeAt(control.id, ToHostText(edit.text).value_or(""), int(edit.last));
            break;
        case EditOutcome::Moved:
            session.Select(control.id, int(edit.first), int(edit.last));
            break;
        case EditOutcome::Refused:
            Sound(beep);
            break;
        case EditOutcome::NotAnEditKey:
            // Keys such as Up and Down mean nothing in an edit field and pass silently; a control
            // character beeps.
            if (key.kind == Key::Kind::Character && key.character != U' ') {
                Sound(beep);
            }
            break;
    }
}

// Drops an index out of range or equal to the present choice, so callers can pass "one before" or
// "one after" unchecked. Up on item 0 gives -1 and Down on the last item gives the count; neither
// reaches the session.
void ChooseItem(DialogSession& session, const DialogControl& control, int index) {
    if (index >= 0 && size_t(index) < control.items.size() && index != control.selection) {
        session.Choose(control.id, index);
    }
}

/// The next item after the chosen one that begins with the letter, around the end.
int ItemByLetter(const DialogControl& control, char32_t letter) {
    const int count = int(control.items.size());
    for (int step = 1; step <= count; ++step) {
        // Starts after the chosen item and ends with it. With 5 items and item 3 chosen the order
        // is 4, 0, 1, 2, 3, so repeating a letter steps through the items that begin with it. With
        // no choice the search starts at 0.
        const int index = ((control.selection < 0 ? -1 : control.selection) + step) % count;
        std::u32string item = FromHostText(control.items[size_t(index)]);
        if (!item.empty() && Upper(item[0]) == Upper(letter)) {
            return index;
        }
    }
    return -1;
}

// Keys on a closed list change the choice at once, unlike those on an open one, where the
// highlight moves first.
void ListKey(DialogSession& session, DialogFocus& focus, const DialogControl& control,
             const Key& key, const Beep& beep) {
    const int last = int(control.items.size()) - 1;
    const int chosen = control.selection;
    switch (key.kind) {
        case Key::Kind::Up:
            ChooseItem(session, control, chosen < 0 ? 0 : chosen - 1);
            break;
        case Key::Kind::Down:
            ChooseItem(session, control, chosen + 1);
            break;
        case Key::Kind::Home:
            ChooseItem(session, control, 0);
            break;
        case Key::Kind::End:
            // In an empty list `last` is -1, which ChooseItem ignores.
            ChooseItem(session, control, last);
            break;
        case Key::Kind::OpenList:
            // An empty list does not open, as there would be no item to highlight. Otherwise the
            // highlight starts on the chosen item, or on the first when there is none.
            if (last >= 0) {
                focus.listOpen = true;
                focus.listItem = chosen < 0 ? 0 : chosen;
            }
            break;
        case Key::Kind::Character:
            // If the chosen item is the only one with the letter, it is found again and ChooseItem
            // ignores it, so there is no beep.
            if (int index = ItemByLetter(control, key.character); index >= 0) {
                ChooseItem(session, control, index);
            } else {
                Sound(beep);
            }
            break;
        default:
            break;
    }
}

/// Keys while a drop-down list is open: the highlight moves; Enter chooses, Escape does not.
void OpenListKey(DialogSession& session, DialogFocus& focus, const DialogControl& control,
                 const Key& key) {
    const int last = int(control.items.size()) - 1;
    switch (key.kind) {
        case Key::Kind::Up:
            // The highlight stops at both ends instead of going round. The control's selection
            // stays as it was until the list is closed with a choice, which is why Escape has
            // nothing to undo.
            focus.listItem = std::max(focus.listItem - 1, 0);
            break;
        case Key::Kind::Down:
            focus.listItem = std::min(focus.listItem + 1, last);
            break;
        case Key::Kind::Home:
            focus.listItem = 0;
            break;
        case Key::Kind::End:
            focus.listItem = last;
            break;
        case Key::Kind::Enter:
        case Key::Kind::OpenList:
        case Key::Kind::Tab:
        case Key::Kind::BackTab:
            focus.listOpen = false;
            ChooseItem(session, control, focus.listItem);
            // Tab and Shift+Tab accept the highlighted item first and then move on, so leaving an
            // open list keeps the choice.
            if (key.kind == Key::Kind::Tab || key.kind == Key::Kind::BackTab) {
                int step = key.kind == Key::Kind::Tab ? 1 : -1;
                FocusControl(session, focus, NextFocus(session.State(), focus.control, step));
            }
            break;
        case Key::Kind::Escape:
            focus.listOpen = false;
            break;
        case Key::Kind::Closed:
            focus.listOpen = false;
            session.Close();
            break;
        default:
            break;
    }
}

void FocusedKey(DialogSession& session, DialogFocus& focus, const Key& key, const Beep& beep) {
    const DialogControl* control = Focused(session, focus);
    if (control == nullptr) {
        return;
    }
    const bool space = key.kind == Key::Kind::Character && !key.alt && key.character == U' ';
    // Everything above the space counts, digits and punctuation included, as an access key can be
    // any character.
    const bool letter = key.kind == Key::Kind::Character && !key.alt && key.character > U' ';
    switch (control->kind) {
        case ControlKind::Edit:
            EditKey(session, *control, key, beep);
            break;
        case ControlKind::DropDown:
            ListKey(session, focus, *control, key, beep);
            break;
        case ControlKind::CheckBox:
        case ControlKind::PushButton:
            // Without an edit field to take them, letters are access keys.
            if (space) {
                session.Click(control->id);
            } else if (letter) {
                GoToAccessKey(session, focus, key.character, beep);
            }
            break;
        case ControlKind::Label:
            break;
    }
}

}  // namespace

void HandleDialogKey(DialogSession& session, DialogFocus& focus, const Key& key, const Beep& beep) {
    if (session.Ended()) {
        return;
    }
    // Tested before the common keys, so that Escape closes the list and not the dialog, and Enter
    // chooses an item and does not press a button.
    if (focus.listOpen) {
        if (const DialogControl* list = Focused(session, focus);
            list != nullptr && list->kind == ControlKind::DropDown) {
            OpenListKey(session, focus, *list, key);
            KeepFocusUsable(session, focus);
            return;
        }
        // The list's control is no longer the focused one, so the flag is dropped and the key is
        // handled as usual.
        focus.listOpen = false;
    }
    switch (key.kind) {
        case Key::Kind::Tab:
        case Key::Kind::BackTab:
            FocusControl(
                session, focus,
                NextFocus(session.State(), focus.control, key.kind == Key::Kind::Tab ? 1 : -1));
            break;
        case Key::Kind::Enter:
            PressEnter(session, focus);
            break;
        case Key::Kind::Escape:
            PressEscape(session);
            break;
        case Key::Kind::Closed:
            session.Close();
            break;
        case Key::Kind::Resize:
            break;
        default:
            if (key.kind == Key::Kind::Character && key.alt) {
                GoToAccessKey(session, focus, key.character, beep);
            } else {
                FocusedKey(session, focus, key, beep);
            }
            break;
    }
    // A click or a changed text may have greyed the focused control; the next key needs one that
    // can take it.
    KeepFocusUsable(session, focus);
}

}  // namespace host::terminal
