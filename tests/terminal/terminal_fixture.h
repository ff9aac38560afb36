// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A terminal that plays keys from a list and keeps every picture, and the EDL Output dialog
// run on it through the module's own settings dialog run.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/script.h"
#include "host/prompts.h"
#include "settings/edl_output_dialog.h"
#include "settings/preferences.h"
#include "terminal/prompts.h"
#include "terminal/runner.h"
#include "terminal/terminal_io.h"
#include "tests/support/test_host.h"

using host::terminal::Canvas;
using host::terminal::CellSize;
using host::terminal::Key;

inline Key Press(Key::Kind kind) {
    return Key{kind};
}
inline Key Alt(char32_t letter) {
    return Key{Key::Kind::Character, letter, true};
}
inline Key Char(char32_t c) {
    return Key{Key::Kind::Character, c, false};
}
/// One key for each character of the text.
inline std::vector<Key> Typing(std::u32string_view text) {
    std::vector<Key> keys;
    for (char32_t c : text) {
        keys.push_back(Char(c));
    }
    return keys;
}
/// Keys and lists of keys, one after the other.
inline std::vector<Key> Keys(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> keys;
    for (const auto& part : parts) {
        keys.insert(keys.end(), part.begin(), part.end());
    }
    return keys;
}

/// A terminal whose keys come from a list (then: the terminal is gone) and whose pictures
/// are kept.
class ScriptedTerminal {
  public:
    explicit ScriptedTerminal(std::vector<Key> keys, CellSize size = {24, 80})
        : keys_(keys.begin(), keys.end()), size_(size) {
        io.read = [this] {
            if (onRead && !shown.empty()) {
                onRead(shown.back());
            }
            if (keys_.empty()) {
                return Key{Key::Kind::Closed};
            }
            Key key = keys_.front();
            keys_.pop_front();
            return key;
        };
        io.show = [this](const Canvas& canvas) { shown.push_back(canvas); };
        io.beep = [this] { ++beeps; };
        io.size = [this] { return size_; };
    }
    ScriptedTerminal(const ScriptedTerminal&) = delete;
    ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;

    size_t KeysLeft() const { return keys_.size(); }
    /// The last picture that holds `text`, or null.
    const Canvas* LastShowing(const std::string& text) const {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (it->Find(text).first >= 0) {
                return &*it;
            }
        }
        return nullptr;
    }

    host::terminal::TerminalIo io;
    std::vector<Canvas> shown;
    int beeps = 0;
    /// Called with the picture shown last, each time a key is asked for.
    std::function<void(const Canvas&)> onRead;

  private:
    std::deque<Key> keys_;
    CellSize size_;
};

/// A message the dialog procedure received.
struct SentMessage {
    uint16_t message;
    int16_t id;             // WM_COMMAND: the control
    uint16_t notification;  // WM_COMMAND: the notification code
};

inline std::vector<SentMessage>& SentMessages() {
    static std::vector<SentMessage> messages;
    return messages;
}

/// The module's dialog procedure, with each message noted first.
inline int16_t NotingProc(HostWindow dialog, uint16_t message, uint16_t wParam, intptr_t lParam) {
    SentMessages().push_back({message, int16_t(wParam), uint16_t(uint32_t(lParam) >> 16)});
    return EdlOutputDialogProc(dialog, message, wParam, lParam);
}

inline size_t CountCommands(int16_t id, uint16_t notification) {
    size_t count = 0;
    for (const SentMessage& m : SentMessages()) {
        count += m.message == WM_COMMAND && m.id == id && m.notification == notification;
    }
    return count;
}

/// Runs the module's settings dialog on the terminal: the dialog with its presets, the
/// B-roll warning as a terminal alert. Returns what RunSettingsDialog returned.
inline int16_t RunOnTerminal(ExportSettings& settings, ScriptedTerminal& terminal,
                             host::DialogScript presets = {},
                             std::shared_ptr<host::DialogOutcome> outcome = nullptr) {
    SentMessages().clear();
    host::DialogRunner runner =
        host::terminal::TerminalDialogRunner(terminal.io, std::move(presets), std::move(outcome));
    host::SetDialogRunner(
        [runner](const ModuleDialog& dialogTemplate, HostDialogProc, HostHandle data) {
            return runner(dialogTemplate, NotingProc, data);
        });
    host::SetAlertPrompt([&terminal](const std::string& text) {
        return host::terminal::RunTerminalAlert(terminal.io, text);
    });
    return RunSettingsDialog(&settings, kTestInstance);
}

/// The line of a picture that holds `text`; empty when none does.
inline std::string LineWith(const Canvas& canvas, const std::string& text) {
    const int row = canvas.Find(text).first;
    return row < 0 ? std::string() : canvas.Lines()[size_t(row)];
}

/// The text a picture shows after `after` on the line that holds `line`, up to two spaces.
inline std::string ShownAfter(const Canvas& canvas, const std::string& line,
                              const std::string& after) {
    const std::string text = LineWith(canvas, line);
    size_t at = text.find(after, text.find(line));
    if (at == std::string::npos) {
        return "";
    }
    at += after.size();
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    const size_t end = text.find("  ", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}
