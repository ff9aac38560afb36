// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Dialogs, alerts and save dialogs answered by a person at the terminal.
#include "terminal/terminal_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "host/prompts.h"
#include "terminal/curses_screen.h"
#include "terminal/prompts.h"
#include "terminal/runner.h"

namespace host {

// Routes the host's messages, alerts and save questions to one terminal screen for as long as a
// session lives. The constructor installs callbacks that share this state, and Receive decides for
// each message whether it goes to the earlier sink, rings, is dropped or is held. The destructor
// undoes this in order: stop the screen, remove the callbacks, then replay what was held.
struct TerminalSession::State {
    terminal::CursesScreen screen;
    bool askAlerts = true;
    std::function<void(const ShownMessage&)> outerSink;
    std::vector<ShownMessage> held;

    void Receive(const ShownMessage& message) {
        if (!screen.Active()) {
            if (outerSink) {
                outerSink(message);
            }
        } else if (message.kind == "beep") {
            screen.Io().beep();
        } else if (!(message.kind == "alert" && askAlerts)) {
            // An alert the terminal shows needs no second showing; the rest waits until the
            // terminal can print it.
            held.push_back(message);
        }
    }
};

bool TerminalCanShowDialogs(std::string* why) {
    return terminal::TerminalAtHand(why);
}

TerminalSession::TerminalSession(bool askAlerts) : state_(std::make_unique<State>()) {
    // The callbacks capture this raw pointer, so they must be unset before state_ is freed.
    State* state = state_.get();
    state->askAlerts = askAlerts;
    // Read before the sink is replaced; afterwards it would return Receive's own wrapper, and
    // forwarding would call itself.
    state->outerSink = CurrentMessageSink();
    SetMessageSink([state](const ShownMessage& message) { state->Receive(message); });
    if (askAlerts) {
        SetAlertPrompt([state](const std::string& text) {
            return terminal::RunTerminalAlert(state->screen.Io(), text);
        });
    }
    SetSavePrompt([state](const std::string& prompt, const std::string& path) {
        // With an error code the lookup does not throw; a failure leaves the folder empty.
        std::error_code error;
        const std::string folder = std::filesystem::current_path(error).string();
        return terminal::RunTerminalSavePrompt(state->screen.Io(), prompt, path, folder);
    });
}

TerminalSession::~TerminalSession() {
    // Comes first so that the replayed messages reach a restored terminal.
    state_->screen.Stop();
    SetAlertPrompt(nullptr);
    SetSavePrompt(nullptr);
    SetMessageSink(state_->outerSink);
    for (const ShownMessage& message : state_->held) {
        if (state_->outerSink) {
            state_->outerSink(message);
        }
    }
}

// The runner keeps a reference to this session's screen, so it must not run after the session is
// gone.
DialogRunner TerminalSession::Runner(DialogScript presets, std::shared_ptr<DialogOutcome> outcome) {
    return terminal::TerminalDialogRunner(state_->screen.Io(), std::move(presets),
                                          std::move(outcome));
}

void TerminalSession::ShowWipeCodes() {
    terminal::ShowTerminalWipeCodes(state_->screen.Io(), WipeCodes());
}

std::string TerminalSession::Failure() const {
    return state_->screen.Failure();
}

}  // namespace host
