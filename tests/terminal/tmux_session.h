// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A pseudo-terminal for the real program: a tmux server of the test's own, its keys and its
// screen.
#pragma once

#include <string>
#include <vector>

/// One tmux server (on a socket name no other test uses) with one window running a command.
/// The server is killed when the session ends.
class TmuxSession {
  public:
    /// The tmux program, or empty when the machine has none.
    static std::string Program();

    /// Runs `command` with sh in a window of `cols` x `rows` cells.
    TmuxSession(const std::string& command, int cols = 80, int rows = 24);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    /// Keys by tmux's names: "Enter", "Escape", "Tab", "BTab", "Down", "M-t" (Alt+T).
    void Keys(const std::vector<std::string>& keys);
    /// Text typed as it stands.
    void Text(const std::string& text);
    /// The screen as text; with `styles` the escape sequences of its attributes too.
    std::string Screen(bool styles = false);
    /// A tmux format of the window ("#{alternate_on}").
    std::string Format(const std::string& format);
    /// Reads the screen until it holds `text`, for at most `seconds`; false if it never did.
    bool WaitFor(const std::string& text, double seconds = 20);
    /// Reads the screen until it holds every one of `texts`, for at most `seconds`: a screen
    /// the program is still drawing is read again, never judged half drawn.
    bool WaitForAll(const std::vector<std::string>& texts, double seconds = 20);
    /// Reads the screen until it no longer holds `text`, for at most `seconds`.
    bool WaitForGone(const std::string& text, double seconds = 20);
    /// The screen as the last wait read it.
    const std::string& LastScreen() const { return last_; }
    /// The process id of the command the window's shell runs; -1 when there is none.
    int CommandPid();

  private:
    std::string Tmux(std::vector<std::string> args);

    std::string socket_;
    std::string last_;
};
