// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A pseudo-terminal for the real program: a tmux server of the test's own, its keys and its
// screen.
#include "tests/terminal/tmux_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Drives a program inside a private tmux server by running the tmux client once for each action.
// Every request goes through Tmux, which adds the program path and the session's socket name, and
// Capture, which starts the process and collects its output. Since tmux draws on its own time, the
// wait methods read the screen again at this interval until a condition holds or the time is up.
// They leave the last screen read in last_, so a failed test can show it.
constexpr auto kPoll = std::chrono::milliseconds(50);

/// Runs a program with arguments (no shell) and returns what it printed on standard output.
std::string Capture(const std::vector<std::string>& argv) {
    // Close-on-exec, so that no program started from here (the tmux server above all, which
    // lives on) keeps the pipe open and the read below waiting.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (child == 0) {
        close(out[0]);
        // The copy on descriptor 1 does not inherit close-on-exec, so standard output survives
        // execv while both original pipe ends close.
        dup2(out[1], 1);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        // execv does not search PATH, so the first argument must be a full path, as Program
        // returns it.
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process; the caller just sees empty output.
        _exit(127);
    }
    // While the parent held this write end, the read loop would never see the end of the output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    // Waiting comes after reading, since a child with more output than the pipe holds would
    // otherwise block forever. It also reaps the child.
    waitpid(child, &status, 0);
    return text;
}

// The process id separates test programs running side by side, the counter the sessions within
// one.
std::string UniqueSocket() {
    static std::atomic<int> count{0};
    return "ex-sony-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

}  // namespace

std::string TmuxSession::Program() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/tmux";
        // Empty PATH entries are skipped and not taken as the current folder.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows) : socket_(UniqueSocket()) {
    // No configuration file, so that the window is the same on every machine.
    Tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols), "-y",
          std::to_string(rows), command});
}

TmuxSession::~TmuxSession() {
    // Reaches only the server on this session's socket, so other tmux servers keep running.
    Tmux({"kill-server"});
}

std::string TmuxSession::Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {Program(), "-L", socket_});
    return Capture(args);
}

void TmuxSession::Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
}

void TmuxSession::Text(const std::string& text) {
    // With -l tmux types the characters themselves: "Enter" becomes five letters, not the key.
    Tmux({"send-keys", "-t", "0", "-l", text});
}

std::string TmuxSession::Screen(bool styles) {
    return styles ? Tmux({"capture-pane", "-p", "-e", "-t", "0"})
                  : Tmux({"capture-pane", "-p", "-t", "0"});
}

std::string TmuxSession::Format(const std::string& format) {
    std::string value = Tmux({"display-message", "-p", "-t", "0", format});
    // tmux ends its answer with a newline, which would spoil comparisons such as the one with the
    // process id in CommandPid.
    while (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

bool TmuxSession::WaitFor(const std::string& text, double seconds) {
    return WaitForAll({text}, seconds);
}

bool TmuxSession::WaitForAll(const std::vector<std::string>& texts, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // The texts are looked for in one and the same screen. The deadline is checked after the
        // reading, so even a wait of 0 seconds reads once.
        last_ = Screen();
        const bool all = std::all_of(texts.begin(), texts.end(), [this](const std::string& text) {
            return last_.find(text) != std::string::npos;
        });
        if (all) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

bool TmuxSession::WaitForGone(const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        last_ = Screen();
        // A text that has not appeared yet counts as gone, so wait for it to appear first.
        if (last_.find(text) == std::string::npos) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

int TmuxSession::CommandPid() {
    const std::string shell = Format("#{pane_pid}");
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries of /proc that are no processes, or processes that have just ended, give no line.
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        std::string parent;
        rest >> state >> parent;
        // For "4243 (my prog) S 4242" the parent is 4242; if that is the shell, 4243 is returned.
        // The first child found wins.
        if (parent == shell) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}
