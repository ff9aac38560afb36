// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// A running dialog driven as a user drives it: typing, clicking, choosing, closing.
#include "dialog/session.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr uint16_t kClicked = 0;    // BN_CLICKED
constexpr uint16_t kSelChange = 1;  // CBN_SELCHANGE

}  // namespace

namespace host {

DialogSession::DialogSession(const ModuleDialog& dialogTemplate, HostDialogProc proc,
                             HostHandle data)
    : window_(BuildDialogWindow(dialogTemplate, proc)) {
    // The window is opened before WM_INITDIALOG because the procedure fills its controls through
    // services that look the dialog up among the live ones.
    internal::OpenDialogWindow(window_.get());
    initResult_ = proc(window_.get(), WM_INITDIALOG, 0, reinterpret_cast<intptr_t>(data));
}

// Ends a dialog the caller left open. After an explicit Finish this does nothing more, as
// destroyed_ is then set.
DialogSession::~DialogSession() {
    Finish();
}

// Throws for an unknown id, where Find returns null and lets the actions answer NoSuchControl.
const DialogControl& DialogSession::Control(int16_t id) const {
    const DialogControl* control = FindControl(*window_, id);
    if (control == nullptr) {
        throw std::out_of_range("the dialog has no control " + std::to_string(id));
    }
    return *control;
}

DialogControl* DialogSession::Find(int16_t id) {
    return FindControl(*window_, id);
}

void DialogSession::Command(int16_t id, uint16_t notification) {
    // The control id goes in wParam and the notification in the upper half of lParam: kSelChange,
    // 1, is sent as 0x10000. The cast before the shift widens the value on 64-bit builds.
    window_->proc(window_.get(), WM_COMMAND, uint16_t(id), intptr_t(notification) << 16);
}

UserAction DialogSession::Type(int16_t id, std::string_view text) {
    return TypeAt(id, text, int(text.size()));
}

// Replaces the whole text rather than inserting at the caret. An ended dialog is reported ahead of
// a wrong control, and a wrong control ahead of a greyed one.
UserAction DialogSession::TypeAt(int16_t id, std::string_view text, int caret) {
    DialogControl* control = Find(id);
    if (Ended()) {
        return UserAction::DialogEnded;
    }
    if (control == nullptr || control->kind != ControlKind::Edit) {
        return UserAction::NoSuchControl;
    }
    if (!control->enabled) {
        return UserAction::Greyed;
    }
    // With a limit of 4, "abcdef" is stored as "abcd" and reported as Shortened, and a caret of 6
    // is pulled back to 4.
    bool shortened = text.size() > size_t(control->textLimit);
    control->text = std::string(text.substr(0, size_t(control->textLimit)));
    control->selectedFirst = control->selectedLast =
        std::clamp(caret, 0, int(control->text.size()));
    // Sent after text and caret are stored, so a procedure that reads the control during EN_CHANGE
    // sees the new state.
    Command(id, EN_CHANGE);
    return shortened ? UserAction::Shortened : UserAction::Done;
}

// Moves the selection without telling the procedure; a start past the text becomes its end, and an
// end before the start becomes the start.
UserAction DialogSession::Select(int16_t id, int first, int last) {
    DialogControl* control = Find(id);
    if (Ended()) {
        return UserAction::DialogEnded;
    }
    if (control == nullptr || control->kind != ControlKind::Edit) {
        return UserAction::NoSuchControl;
    }
    if (!control->enabled) {
        return UserAction::Greyed;
    }
    const int length = int(control->text.size());
    control->selectedFirst = std::clamp(first, 0, length);
    control->selectedLast = std::clamp(last, control->selectedFirst, length);
    return UserAction::Done;
}

UserAction DialogSession::Click(int16_t id) {
    DialogControl* control = Find(id);
    if (Ended()) {
        return UserAction::DialogEnded;
    }
    if (control == nullptr ||
        (control->kind != ControlKind::PushButton && control->kind != ControlKind::CheckBox)) {
        return UserAction::NoSuchControl;
    }
    if (!control->enabled) {
        return UserAction::Greyed;
    }
    // The box flips before the command goes out, because the procedure reads the new state while
    // handling the click.
    if (control->kind == ControlKind::CheckBox) {
        control->checked = control->checked != 0 ? 0 : 1;
    }
    Command(id, kClicked);
    // Done means the click was delivered; the procedure may have ended the dialog in the meantime.
    return UserAction::Done;
}

// Reaches the wanted state by clicking only when the box differs from it, so a box already right
// sends no command.
UserAction DialogSession::SetChecked(int16_t id, bool on) {
    const DialogControl* control = Find(id);
    if (control != nullptr && control->kind == ControlKind::CheckBox && !Ended() &&
        (control->checked != 0) == on) {
        // Nothing to click; a greyed box can still not be asked to be ticked.
        return on && !control->enabled ? UserAction::Greyed : UserAction::Done;
    }
    // Without this check a push button's id would reach Click and be pressed. A missing control
    // passes on to Click, which reports it.
    if (control != nullptr && control->kind != ControlKind::CheckBox) {
        return UserAction::NoSuchControl;
    }
    return Click(id);
}

// Matches the item's full text exactly, and the first of several equal items wins. The overload by
// index then checks for an ended dialog or a greyed control.
UserAction DialogSession::Choose(int16_t id, std::string_view item) {
    const DialogControl* control = Find(id);
    if (control == nullptr || control->kind != ControlKind::DropDown) {
        return Ended() ? UserAction::DialogEnded : UserAction::NoSuchControl;
    }
    for (size_t i = 0; i < control->items.size(); ++i) {
        if (control->items[i] == item) {
            return Choose(id, int(i));
        }
    }
    return Ended() ? UserAction::DialogEnded : UserAction::NoSuchItem;
}

UserAction DialogSession::Choose(int16_t id, int index) {
    DialogControl* control = Find(id);
    if (Ended()) {
        return UserAction::DialogEnded;
    }
    if (control == nullptr || control->kind != ControlKind::DropDown) {
        return UserAction::NoSuchControl;
    }
    if (!control->enabled) {
        return UserAction::Greyed;
    }
    if (index < 0 || size_t(index) >= control->items.size()) {
        return UserAction::NoSuchItem;
    }
    // The selection is stored before the notification so that the procedure reads the new index.
    // Choosing the current item again still notifies it.
    control->selection = index;
    Command(id, kSelChange);
    return UserAction::Done;
}

UserAction DialogSession::Close() {
    if (Ended()) {
        return UserAction::DialogEnded;
    }
    // Only asks: the procedure may leave the dialog open, and Done is returned all the same.
    // Finish therefore tests Ended again after calling this.
    window_->proc(window_.get(), WM_CLOSE, 0, 0);
    return UserAction::Done;
}

// Can be called repeatedly: the first call closes and destroys the dialog, later ones just return
// the result. A dialog that has already ended gets no WM_CLOSE, so its result stands.
int16_t DialogSession::Finish() {
    if (destroyed_) {
        return Result();
    }
    if (!Ended()) {
        Close();
    }
    if (!Ended()) {
        // A procedure that ignores WM_CLOSE is ended by the host: nothing was confirmed.
        window_->ended = true;
        window_->result = 0;
    }
    // WM_DESTROY goes out while the window is still open, so the procedure can still use the
    // dialog services, such as detaching its data; only then is the window closed.
    window_->proc(window_.get(), WM_DESTROY, 0, 0);
    internal::CloseDialogWindow(window_.get());
    destroyed_ = true;
    return Result();
}

}  // namespace host
