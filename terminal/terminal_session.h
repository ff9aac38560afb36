// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Dialogs, alerts and save dialogs answered by a person at the terminal.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog/script.h"
#include "host/host.h"

namespace host {

/// Whether standard input and output are a terminal that can show the dialogs; when not,
/// `why` (if given) says what is missing.
bool TerminalCanShowDialogs(std::string* why = nullptr);

/// While it lives, the host asks the person at the terminal: the dialog runner it gives
/// shows the dialog there, alerts show as alerts there (unless `askAlerts` is false, when
/// they take their first button), and save dialogs as prompts there (a queued answer is
/// still taken first). Messages shown meanwhile are held and handed to the message sink once
/// the terminal is back as it was; a beep rings at once. The terminal is put back when the
/// session ends, and also when a signal ends the program.
class TerminalSession {
  public:
    explicit TerminalSession(bool askAlerts = true);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    /// A dialog runner on this terminal, which plays `presets` before the person takes over.
    DialogRunner Runner(DialogScript presets, std::shared_ptr<DialogOutcome> outcome);
    /// Shows the host's wipe code table in a window of its own, until the person closes it.
    void ShowWipeCodes();
    /// Why the terminal could not show the dialogs; empty when it could.
    std::string Failure() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace host
