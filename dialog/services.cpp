// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// The dialog services the module calls: its data, its controls, ending it, its owner.
#include <algorithm>
#include <cstring>

#include "dialog/window.h"

namespace {

constexpr int kTextBuffer = 255;  // characters a control's text is read into, before the zero
// Longest text HostDerefTextHandle returns; its buffer has one more byte for the length in front.
constexpr int kCountedTextLength = 63;
constexpr int16_t kComboError = -1;

// Gives null both for a dialog that is not live and for an id it does not have, so the services
// below need one check for either case.
host::DialogControl* Control(HostWindow dialog, int16_t id) {
    host::DialogWindow* window = host::internal::LiveDialog(dialog);
    return window == nullptr ? nullptr : host::FindControl(*window, id);
}

}  // namespace

extern "C" {

// The record is built on the first call and shared by later ones, so the main window is looked up
// once.
HostAppRecord* HostGetAppRecord(void) {
    static HostAppRecord record{host::internal::MainWindow()};
    return &record;
}

// Only the main window is answered with the active dialog; any other window, or the main window
// with no dialog active, is its own popup.
HostWindow GetLastActivePopup(HostWindow window) {
    host::DialogWindow* active = host::internal::ActiveDialog();
    return active != nullptr && window == host::internal::MainWindow() ? active : window;
}

// Records that the call was made and the help id; the unnamed arguments have no effect here.
void HostInitDialog(HostWindow dialog, uint16_t, uint16_t, intptr_t, int16_t helpId) {
    if (host::DialogWindow* window = host::internal::LiveDialog(dialog)) {
        window->initialised = true;
        window->helpId = helpId;
    }
}

void HostAttachDialogData(HostWindow dialog, HostHandle data) {
    if (host::DialogWindow* window = host::internal::LiveDialog(dialog)) {
        window->attachedData = data;
    }
}

HostHandle HostGetDialogData(HostWindow dialog) {
    host::DialogWindow* window = host::internal::LiveDialog(dialog);
    return window == nullptr ? nullptr : window->attachedData;
}

// Drops the window's handle and does nothing to the data behind it, which remains the caller's
// concern.
void HostDetachDialogData(HostWindow dialog) {
    if (host::DialogWindow* window = host::internal::LiveDialog(dialog)) {
        window->attachedData = nullptr;
    }
}

void HostDialogDestroyed(HostWindow dialog, int32_t, int32_t, int32_t, int32_t) {
    if (host::DialogWindow* window = host::internal::LiveDialog(dialog)) {
        window->destroyedNotified = true;
    }
}

void HostPlaceDialog(HostWindow dialog) {
    if (host::DialogWindow* window = host::internal::LiveDialog(dialog)) {
        window->placed = true;
    }
}

// The buffer must have room for 256 bytes: up to 255 characters and the zero. Longer text is cut,
// and a missing control gives an empty string.
void HostGetDialogItemText(HostWindow dialog, int16_t id, char* buffer) {
    const host::DialogControl* control = Control(dialog, id);
    std::string text;
    if (control != nullptr) {
        // A drop-down with a choice answers with that item's text; with selection -1 it falls back
        // to its own text field.
        text = control->kind == host::ControlKind::DropDown && control->selection >= 0
                   ? control->items[size_t(control->selection)]
                   : control->text;
    }
    size_t length = std::min(text.size(), size_t(kTextBuffer));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

// Unlike DialogSession::TypeAt, this applies no text limit and sends no EN_CHANGE, so a procedure
// can set text while handling a change without being called again.
void HostSetDialogItemText(HostWindow dialog, int16_t id, const char* text) {
    if (host::DialogControl* control = Control(dialog, id)) {
        control->text = text == nullptr ? "" : text;
    }
}

// The meaning depends on the control: a drop-down gives the index of its choice, a check box its
// checked state, and other kinds 0. A missing control also gives 0, the same as an unticked box or
// a first item.
int16_t HostGetDialogItemValue(HostWindow dialog, int16_t id) {
    const host::DialogControl* control = Control(dialog, id);
    if (control == nullptr) {
        return 0;
    }
    if (control->kind == host::ControlKind::DropDown) {
        return int16_t(control->selection);
    }
    return control->kind == host::ControlKind::CheckBox ? control->checked : 0;
}

// Changes the state without notifying the procedure; DialogSession sends notifications for user
// actions only.
void HostSetDialogItemValue(HostWindow dialog, int16_t id, int16_t value) {
    host::DialogControl* control = Control(dialog, id);
    if (control == nullptr) {
        return;
    }
    if (control->kind == host::ControlKind::DropDown) {
        // An index outside the list leaves nothing chosen, as a list box does.
        bool inList = value >= 0 && size_t(value) < control->items.size();
        control->selection = inList ? value : -1;
    } else if (control->kind == host::ControlKind::CheckBox) {
        control->checked = value != 0 ? 1 : 0;
    }
}

void HostSelectDialogItemText(HostWindow dialog, int16_t id, int16_t first, int16_t last) {
    host::DialogControl* control = Control(dialog, id);
    if (control != nullptr && control->kind == host::ControlKind::Edit) {
        int length = int(control->text.size());
        control->selectedFirst = std::clamp(int(first), 0, length);
        // The end is clamped against the start already clamped above, which keeps the range in
        // order as std::clamp requires. For "abc", 0 and 32767 select 0 to 3, while 2 and -1 give
        // an empty selection at 2.
        control->selectedLast = std::clamp(int(last), control->selectedFirst, length);
    }
}

void HostEnableDialogItem(HostWindow dialog, int16_t id, int16_t flag) {
    if (host::DialogControl* control = Control(dialog, id)) {
        // The flag is inverted: 0 enables the control and any other value greys it.
        control->enabled = flag == 0;
    }
}

// Handles only adding a drop-down item and limiting an edit's text; other messages return 0 and
// change nothing.
intptr_t SendDlgItemMessage(HostWindow dialog, int16_t id, uint16_t message, uint16_t wParam,
                            intptr_t lParam) {
    host::DialogControl* control = Control(dialog, id);
    if (control == nullptr) {
        return 0;
    }
    if (message == CB_ADDSTRING) {
        if (control->kind != host::ControlKind::DropDown) {
            return kComboError;
        }
        // The text travels as a pointer in lParam and is copied into the list. The answer is the
        // new item's index, so the first one added gives 0.
        const char* text = reinterpret_cast<const char*>(lParam);
        control->items.emplace_back(text == nullptr ? "" : text);
        return intptr_t(control->items.size() - 1);
    }
    if (message == EM_LIMITTEXT && control->kind == host::ControlKind::Edit) {
        // A limit of 0 asks for the largest one, 65535. TypeAt cuts typed text to this limit.
        control->textLimit = wParam == 0 ? 65535 : wParam;
    }
    return 0;
}

// Only marks the window and stores the result; the window stays open until DialogSession::Finish
// takes it down. A second call replaces the result.
void EndDialog(HostWindow dialog, int16_t result) {
    if (host::DialogWindow* window = host::internal::LiveDialog(dialog)) {
        window->ended = true;
        window->result = result;
    }
}

// Builds a length byte followed by the characters, so "AB" becomes 2, 'A', 'B' with no closing
// zero. The buffer is static: the next call overwrites it, and a caller must copy what it wants to
// keep. Null gives length 0.
const unsigned char* HostDerefTextHandle(const char* text) {
    static unsigned char counted[kCountedTextLength + 1];
    size_t length = text == nullptr ? 0 : std::strlen(text);
    length = std::min(length, size_t(kCountedTextLength));
    counted[0] = uint8_t(length);
    if (length != 0) {
        std::memcpy(counted + 1, text, length);
    }
    return counted;
}

void HostPascalToCString(unsigned char* text) {
    // The length has to be read first, since the move overwrites byte 0. Source and target
    // overlap, hence memmove; 3, 'a', 'b', 'c' becomes 'a', 'b', 'c', 0 in the same four bytes.
    size_t length = text[0];
    std::memmove(text, text + 1, length);
    text[length] = 0;
}

}  // extern "C"
