// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// The save dialog: proposes the module's default name and answers from the program's choices.

#include <algorithm>
#include <cstring>
#include <deque>

#include "host/host.h"
#include "host/prompts.h"
#include "host/services_internal.h"

namespace {

/// The path buffer holds 260 characters: at most 259 and the terminating zero.
constexpr size_t kLongestPath = 259;

struct SaveDialogState {
    struct Answer {
        std::optional<std::string> path;
        std::string prompt;  // empty: for any save dialog; else only for one with this prompt
    };
    std::deque<Answer> answers;
    std::vector<std::string> proposed;
    std::vector<std::optional<std::string>> chosen;
    host::SavePrompt prompt;
};

SaveDialogState& State() {
    static SaveDialogState state;
    return state;
}

}  // namespace

namespace host {

void QueueSaveAnswer(std::optional<std::string> path) {
    State().answers.push_back({std::move(path), {}});
}

void QueueSaveAnswerFor(std::string prompt, std::string path) {
    State().answers.push_back({std::move(path), std::move(prompt)});
}

std::vector<std::string> ProposedSaveNames() {
    return State().proposed;
}

std::vector<std::optional<std::string>> SaveDialogAnswers() {
    return State().chosen;
}

void SetSavePrompt(SavePrompt prompt) {
    State().prompt = std::move(prompt);
}

namespace internal {

void ResetSaveDialog() {
    State() = SaveDialogState{};
}

}  // namespace internal
}  // namespace host

extern "C" int16_t HostPutFileDialog(int16_t, const uint32_t*, char* path, const char* prompt,
                                     int16_t) {
    if (path == nullptr) {
        return 0;
    }
    SaveDialogState& s = State();
    s.proposed.emplace_back(path, strnlen(path, kLongestPath));
    std::optional<std::string> answer;
    const std::string asked = prompt == nullptr ? "" : prompt;
    const auto queued = std::find_if(s.answers.begin(), s.answers.end(), [&](const auto& a) {
        return a.prompt.empty() || a.prompt == asked;
    });
    if (queued != s.answers.end()) {
        answer = std::move(queued->path);
        s.answers.erase(queued);
    } else if (s.prompt) {
        host::SavePrompt ask = s.prompt;
        answer = ask(prompt == nullptr ? "" : prompt, s.proposed.back());
        if (answer) {
            // A person named this file: it is made even when nothing is written to it.
            host::KeepEmptyFile(answer->substr(0, kLongestPath));
        }
    } else {
        path[s.proposed.back().size()] = '\0';
        s.chosen.push_back(s.proposed.back());
        return 1;  // the proposal is taken as it stands
    }
    if (!answer) {
        s.chosen.push_back(std::nullopt);
        return 0;  // Cancel
    }
    const size_t length = std::min(answer->size(), kLongestPath);
    std::memcpy(path, answer->data(), length);
    path[length] = '\0';
    s.chosen.push_back(std::string(path, length));
    return 1;
}
