// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// A running dialog driven as a user drives it: typing, clicking, choosing, closing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "dialog/window.h"

namespace host {

/// What became of one user action.
enum class UserAction {
    Done,
    Greyed,         // the control is greyed and takes no input
    NoSuchControl,  // the dialog has no control with that id, or not of that kind
    NoSuchItem,     // the drop-down list has no such item
    Shortened,      // the text was longer than the control takes; the start was typed
    DialogEnded,    // the dialog has already ended
};

/// One dialog from its creation (WM_INITDIALOG) to its destruction (WM_DESTROY).
class DialogSession {
  public:
    /// Builds the controls of the template and sends WM_INITDIALOG with `data` as lParam.
    DialogSession(const ModuleDialog& dialogTemplate, HostDialogProc proc, HostHandle data);
    ~DialogSession();
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

    HostWindow Window() const { return window_.get(); }
    const DialogWindow& State() const { return *window_; }
    /// A control by id; throws std::out_of_range when the dialog has none.
    const DialogControl& Control(int16_t id) const;
    /// What the procedure returned for WM_INITDIALOG.
    int16_t InitResult() const { return initResult_; }

    /// Replaces the text of an edit control, as typed, and notifies EN_CHANGE.
    UserAction Type(int16_t id, std::string_view text);
    /// As Type, with the caret left at `caret` (clamped to the text) instead of the end.
    UserAction TypeAt(int16_t id, std::string_view text, int caret);
    /// Selects characters first to last of an edit control, as the user does; no message.
    UserAction Select(int16_t id, int first, int last);
    /// Clicks a push button or a check box (an auto check box toggles first).
    UserAction Click(int16_t id);
    /// Clicks a check box only when it does not show `on` already.
    UserAction SetChecked(int16_t id, bool on);
    /// Chooses the item with that text, or at that index, in a drop-down list.
    UserAction Choose(int16_t id, std::string_view item);
    UserAction Choose(int16_t id, int index);
    /// Closes the window (WM_CLOSE), as the system menu does.
    UserAction Close();

    bool Ended() const { return window_->ended; }
    int16_t Result() const { return window_->result; }
    /// Closes the dialog if it is still open, destroys it and returns the result; a dialog
    /// that will not end gives 0.
    int16_t Finish();

  private:
    void Command(int16_t id, uint16_t notification);
    DialogControl* Find(int16_t id);

    std::unique_ptr<DialogWindow> window_;
    int16_t initResult_ = 0;
    bool destroyed_ = false;
};

}  // namespace host
