// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Alerts, message boxes and beeps: recorded, handed to the message sink, answered from a queue.

#include <cstdio>
#include <deque>
#include <utility>

#include "host/host.h"
#include "host/prompts.h"
#include "host/services_internal.h"

namespace {

/// Prints a message on standard error; a beep rings the terminal's bell.
void PrintOnStandardError(const host::ShownMessage& message) {
    if (message.kind == "beep") {
        std::fputc('\a', stderr);
    } else {
        std::fprintf(stderr, "%s\n", message.text.c_str());
    }
    std::fflush(stderr);
}

struct AlertState {
    std::deque<int16_t> answers;
    std::vector<host::ShownMessage> shown;
    std::function<void(const host::ShownMessage&)> sink = PrintOnStandardError;
    host::AlertPrompt prompt;
};

AlertState& State() {
    static AlertState state;
    return state;
}

constexpr int16_t kFirstButton = 1;

}  // namespace

namespace host {

void QueueAlertAnswer(int16_t button) {
    State().answers.push_back(button);
}

std::vector<ShownMessage> ShownMessages() {
    return State().shown;
}

void SetMessageSink(std::function<void(const ShownMessage&)> sink) {
    State().sink = std::move(sink);
}

std::function<void(const ShownMessage&)> CurrentMessageSink() {
    return State().sink;
}

void SetAlertPrompt(AlertPrompt prompt) {
    State().prompt = std::move(prompt);
}

namespace internal {

void ResetAlerts() {
    State() = AlertState{};
}

void Show(const std::string& kind, const std::string& text) {
    const ShownMessage message{kind, text};
    State().shown.push_back(message);
    if (State().sink) {
        State().sink(message);
    }
}

}  // namespace internal
}  // namespace host

extern "C" {

int16_t HostAlert(int16_t, int16_t, int16_t list, int16_t item, int32_t, int32_t) {
    const std::string text = host::internal::IndexedString(list, item);
    host::internal::Show("alert", text);
    AlertState& s = State();
    if (s.answers.empty()) {
        // The prompt may replace itself while it runs; keep this one alive until it returns.
        host::AlertPrompt prompt = s.prompt;
        return prompt ? prompt(text) : kFirstButton;
    }
    const int16_t answer = s.answers.front();
    s.answers.pop_front();
    return answer;
}

int16_t MessageBox(HostWindow, const char* text, const char*, uint16_t) {
    host::internal::Show("message box", text == nullptr ? "" : text);
    return kFirstButton;
}

void MessageBeep(uint16_t) {
    host::internal::Show("beep", "");
}

}  // extern "C"
