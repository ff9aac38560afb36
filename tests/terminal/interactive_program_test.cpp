// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// build/ex-sony in a pseudo-terminal: a person fills the EDL Output dialog in with keys,
// answers the save prompt, cancels, and the terminal comes back as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cli/decode_command.h"
#include "settings/preferences.h"
#include "tests/support/test_host.h"
#include "tests/terminal/tmux_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDocument = R"({"name": "Demo", "frameRate": 30,
  "files": [{"key": 1, "reel": "TAPE1", "tapeStart": "01:00:00:00"}],
  "clips": [{"key": 1, "file": 1, "sourceIn": 0}],
  "tracks": [{"key": 0, "records": [{"clip": 1, "in": 0, "out": 60}]}]})";

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

/// Whether a pseudo-terminal can be had here; a chroot without /dev/pts has none.
bool CanOpenPseudoTerminal() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        return false;
    }
    const bool usable = grantpt(master) == 0 && unlockpt(master) == 0 &&
                        ptsname(master) != nullptr && access(ptsname(master), F_OK) == 0;
    close(master);
    return usable;
}

class InteractiveProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (TmuxSession::Program().empty()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        if (!CanOpenPseudoTerminal()) {
            GTEST_SKIP() << "this machine gives out no pseudo-terminals (no /dev/pts)";
        }
        fs::create_directories(work());
        std::ofstream(host_.dir() / "demo.json") << kDocument;
        host::SetPreferencesDir((host_.dir() / "config" / "ex-sony").string());
    }

    fs::path work() const { return host_.dir() / "work"; }

    /// Starts ex-sony export with `args` in a terminal of its own. When it ends, the shell
    /// shows its exit status and the terminal's line modes, and waits.
    std::unique_ptr<TmuxSession> Start(const std::string& args) {
        const std::string command =
            "cd " + Quoted(work().string()) + " && env -u TMUX -u EXSONY_MODULE LANG=C.UTF-8 " +
            "XDG_CONFIG_HOME=" + Quoted((host_.dir() / "config").string()) + " " +
            Quoted(std::string(EXSONY_BINARY_DIR) + "/ex-sony") + " export " +
            Quoted((host_.dir() / "demo.json").string()) + " " + args +
            "; echo \"EXIT=$?\"; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo "
            "-e -echo | tr '\\n' ' ' | sed 's/^/MODES=/'; echo; exec sleep 600";
        auto session = std::make_unique<TmuxSession>(command);
        // The dialog is drawn row by row: its last row, the keys' help, ends it.
        EXPECT_TRUE(session->WaitForAll({"EDL Output", "Esc: Cancel"})) << session->LastScreen();
        return session;
    }

    /// The EDL's lines as `ex-sony decode` shows them.
    static std::vector<std::string> Decoded(const fs::path& path) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::RunDecode(path.string(), out, err), 0) << err.str();
        std::vector<std::string> lines;
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    static bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    ExportPreferences Stored() {
        ExportPreferences stored = {};
        EXPECT_EQ(HostPreferences(kPreferencesOwner, kPreferencesRead, kPreferencesKind,
                                  kPreferencesId, &stored, sizeof stored),
                  0);
        return stored;
    }

    /// The files the program left in its working folder.
    std::vector<std::string> WrittenFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TestHost host_;
};

/// The screen's line that holds `text`.
std::string LineOf(const std::string& screen, const std::string& text) {
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos) {
            return line;
        }
    }
    return "";
}

TEST_F(InteractiveProgram, APersonFillsTheDialogInAndTheNextRunOpensWithTheChoices) {
    // At a terminal, an export without options shows the dialog.
    {
        auto t = Start("");
        t->Text("My show");
        ASSERT_TRUE(t->WaitFor("[My show ")) << t->LastScreen();
        t->Keys({"M-s"});
        t->Text("1");
        // The time code as understood follows the keys.
        ASSERT_TRUE(t->WaitFor("]  00:00:00:01")) << t->LastScreen();
        t->Text("0000000");
        ASSERT_TRUE(t->WaitFor("]  10:00:00:00")) << t->LastScreen();
        t->Keys({"M-a", "Down", "Down"});
        ASSERT_TRUE(t->WaitFor("[Audio At End ")) << t->LastScreen();
        t->Keys({"M-b"});
        ASSERT_TRUE(t->WaitFor("[ ] Create B-roll")) << t->LastScreen();
        t->Keys({"Enter"});
        // What is checked is waited for: a screen read while it is being drawn is read again.
        ASSERT_TRUE(t->WaitForAll({"Save EDL as:", "[DEMO.EDL "})) << t->LastScreen();
        t->Keys({"Enter"});
        EXPECT_TRUE(t->WaitForAll({"DEMO.EDL\nEXIT=0", "MODES=icanon echo"})) << t->LastScreen();
        EXPECT_EQ(t->Format("#{alternate_on}"), "0");
    }
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"DEMO.EDL"});
    const std::vector<std::string> first = Decoded(work() / "DEMO.EDL");
    EXPECT_TRUE(HasLine(first, "          TITLE: MY SHOW"));
    EXPECT_TRUE(HasLine(first,
                        "001 001 V     C              01:00:00:00  01:00:02:00  "
                        "10:00:00:00  10:00:02:00 "));
    const ExportPreferences stored = Stored();
    EXPECT_EQ(stored.audioMode, 3);
    EXPECT_EQ(stored.levelNotes, 1);
    EXPECT_EQ(stored.dropFrame, 0);
    EXPECT_EQ(stored.createBroll, 0);
    EXPECT_EQ(stored.brollSeparate, 0);

    // The choices come back; the title and the start time code are proposed afresh.
    {
        auto t = Start("--interactive");
        EXPECT_TRUE(t->WaitForAll({"[Audio At End ", "[None ",
                                   "[ ] Create B-roll        [ ] B-roll in separate file", "[Demo ",
                                   "[01:00:00:00 "}))
            << t->LastScreen();
        // The separate-file box is greyed (dim) while Create B-roll is off.
        EXPECT_NE(LineOf(t->Screen(true), "oll in separate file").find("\x1b[2m[ ] B-"),
                  std::string::npos);
        t->Keys({"Enter"});
        ASSERT_TRUE(t->WaitFor("Save EDL as:")) << t->LastScreen();
        t->Text("second.edl");
        ASSERT_TRUE(t->WaitFor("[second.edl ")) << t->LastScreen();
        t->Keys({"Enter"});
        EXPECT_TRUE(t->WaitForAll({"second.edl\nEXIT=0", "MODES="})) << t->LastScreen();
    }
    EXPECT_TRUE(HasLine(Decoded(work() / "second.edl"), "          TITLE: DEMO"));
}

TEST_F(InteractiveProgram, AStartTypedAtTheTerminalThatRunsPastMidnightIsWarnedOf) {
    // The two seconds of the document, from 23:59:59:00, end in the next day.
    auto t = Start("--interactive --no-broll");
    t->Keys({"M-s"});
    t->Text("23595900");
    ASSERT_TRUE(t->WaitFor("]  23:59:59:00")) << t->LastScreen();
    t->Keys({"Enter"});
    ASSERT_TRUE(t->WaitForAll({"Save EDL as:", "[DEMO.EDL "})) << t->LastScreen();
    t->Keys({"Enter"});
    EXPECT_TRUE(
        t->WaitForAll({"ex-sony: warning: the record times pass 24 hours", "EXIT=0", "MODES="}))
        << t->LastScreen();
    EXPECT_TRUE(HasLine(Decoded(work() / "DEMO.EDL"),
                        "001 001 V     C              01:00:00:00  01:00:02:00  "
                        "23:59:59:00  00:00:01:00 "));
}

TEST_F(InteractiveProgram, EscapeInTheDialogCancelsAndWritesNothing) {
    auto t = Start("--interactive");
    t->Text("Never");
    ASSERT_TRUE(t->WaitFor("[Never ")) << t->LastScreen();
    t->Keys({"Escape"});
    ASSERT_TRUE(t->WaitFor("MODES=")) << t->LastScreen();
    const std::string screen = t->LastScreen();
    EXPECT_NE(screen.find("ex-sony: the export was cancelled\nEXIT=1"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("MODES=icanon echo"), std::string::npos) << screen;
    EXPECT_TRUE(WrittenFiles().empty());
    EXPECT_FALSE(fs::exists(host_.dir() / "config" / "ex-sony"));  // no choices stored
}

TEST_F(InteractiveProgram, EscapeAtTheSavePromptCancelsAndWritesNothing) {
    auto t = Start("--interactive --no-broll");
    t->Keys({"Enter"});
    ASSERT_TRUE(t->WaitFor("Save EDL as:")) << t->LastScreen();
    t->Keys({"Escape"});
    ASSERT_TRUE(t->WaitFor("MODES=")) << t->LastScreen();
    EXPECT_NE(t->LastScreen().find("ex-sony: the export was cancelled\nEXIT=1"), std::string::npos)
        << t->LastScreen();
    EXPECT_TRUE(WrittenFiles().empty());
}

TEST_F(InteractiveProgram, WipeCodesAndTheBrollWarningOpenOverTheDialogAndGoBack) {
    // Options set their controls before the person takes over.
    auto t = Start("--interactive --title Preset");
    EXPECT_NE(t->LastScreen().find("[Preset "), std::string::npos) << t->LastScreen();
    t->Keys({"M-w"});
    ASSERT_TRUE(t->WaitFor("Wipe 29  W029")) << t->LastScreen();
    t->Keys({"Escape"});
    ASSERT_TRUE(t->WaitForGone("Wipe 29")) << t->LastScreen();
    EXPECT_NE(t->LastScreen().find("[Preset "), std::string::npos) << t->LastScreen();
    // Unticking the separate-file box asks for the warning on OK.
    t->Keys({"M-r"});
    ASSERT_TRUE(t->WaitFor("[ ] B-roll in separate file")) << t->LastScreen();
    t->Keys({"Enter"});
    ASSERT_TRUE(t->WaitFor("You have selected to place")) << t->LastScreen();
    t->Keys({"Tab", "Enter"});  // Cancel: back to the dialog
    ASSERT_TRUE(t->WaitForGone("You have selected to place")) << t->LastScreen();
    EXPECT_NE(t->LastScreen().find("EDL Output"), std::string::npos);
    t->Keys({"Enter"});
    ASSERT_TRUE(t->WaitFor("You have selected to place")) << t->LastScreen();
    t->Keys({"Enter"});  // OK: on with the export
    ASSERT_TRUE(t->WaitFor("Save EDL as:")) << t->LastScreen();
    t->Keys({"Enter"});
    ASSERT_TRUE(t->WaitFor("MODES=")) << t->LastScreen();
    EXPECT_NE(t->LastScreen().find("DEMO.EDL\nEXIT=0"), std::string::npos) << t->LastScreen();
    // The warning was answered in the terminal, so it is not printed again.
    EXPECT_EQ(t->LastScreen().find("You have selected"), std::string::npos) << t->LastScreen();
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"DEMO.EDL"});
    EXPECT_TRUE(HasLine(Decoded(work() / "DEMO.EDL"), "          TITLE: PRESET"));
}

TEST_F(InteractiveProgram, AFileThatCannotBeCreatedIsReportedOnceTheTerminalIsBack) {
    auto t = Start("--interactive --no-broll");
    t->Keys({"Enter"});
    ASSERT_TRUE(t->WaitFor("Save EDL as:")) << t->LastScreen();
    t->Text("missing/x.EDL");
    t->Keys({"Enter"});
    ASSERT_TRUE(t->WaitFor("MODES=")) << t->LastScreen();
    EXPECT_NE(t->LastScreen().find("The file \"missing/x.EDL\" could not be created: No such "
                                   "file or directory.\nEXIT=1"),
              std::string::npos)
        << t->LastScreen();
    EXPECT_TRUE(WrittenFiles().empty());
}

TEST_F(InteractiveProgram, ASignalThatEndsTheProgramPutsTheTerminalBack) {
    auto t = Start("--interactive");
    EXPECT_EQ(t->Format("#{alternate_on}"), "1");
    const int pid = t->CommandPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(t->WaitFor("MODES=")) << t->LastScreen();
    EXPECT_NE(t->LastScreen().find("EXIT=143"), std::string::npos) << t->LastScreen();
    EXPECT_NE(t->LastScreen().find("MODES=icanon echo"), std::string::npos) << t->LastScreen();
    EXPECT_EQ(t->LastScreen().find("EDL Output"), std::string::npos) << t->LastScreen();
    EXPECT_EQ(t->Format("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
    EXPECT_TRUE(WrittenFiles().empty());
}

}  // namespace
