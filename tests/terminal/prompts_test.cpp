// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The alert, the save prompt and the wipe code table on a terminal, and the host's hooks
// that hand alerts and save dialogs to them.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/terminal/terminal_fixture.h"

namespace {

using Kind = Key::Kind;
using host::terminal::RunTerminalAlert;
using host::terminal::RunTerminalSavePrompt;

// Plays scripted keys to the alert, the save prompt and the wipe code table, then checks the
// answer, the beeps and the pictures drawn. A ScriptedTerminal supplies the keys and reports a
// closed terminal once they run out, so an empty list stands for a lost terminal and a run cannot
// hang waiting for input. The last test needs no terminal: it installs its own prompt hooks and
// checks that queued answers are used up before a hook is asked, and that a reset removes the
// hooks.
TEST(TerminalAlert, KeysChooseItsButton) {
    struct Case {
        std::vector<Key> keys;
        int16_t button;
        int beeps;
    };
    // Button 1 has the focus at first, so Enter or Space alone confirms. Escape and a lost
    // terminal both give 2. An unknown key beeps once and leaves the alert open for the Enter
    // after it.
    const std::vector<Case> cases = {
        {{Press(Kind::Enter)}, 1, 0},
        {{Char(U' ')}, 1, 0},
        {{Press(Kind::Tab), Press(Kind::Enter)}, 2, 0},
        {{Press(Kind::Right), Char(U' ')}, 2, 0},
        {{Press(Kind::BackTab), Press(Kind::Left), Press(Kind::Enter)}, 1, 0},
        {{Press(Kind::Escape)}, 2, 0},
        {{}, 2, 0},  // the terminal went away: nothing was confirmed
        {{Char(U'x'), Press(Kind::Enter)}, 1, 1},
    };
    for (const Case& c : cases) {
        ScriptedTerminal terminal(c.keys);
        EXPECT_EQ(RunTerminalAlert(terminal.io, "Go on?"), c.button);
        EXPECT_EQ(terminal.beeps, c.beeps);
        ASSERT_GE(terminal.shown.size(), 2u);
        EXPECT_NE(terminal.shown.front().Find("Go on?").first, -1);
    }
}

TEST(TerminalAlert, LongTextIsWrappedBetweenWordsInsideTheFrame) {
    ScriptedTerminal terminal({Press(Kind::Enter)});
    // This text is longer than the 80 columns of the terminal, so it has to wrap.
    const std::string text =
        "You have selected to place the B-Reel information in the main edit file. Many edit "
        "systems will not properly interpret a list formatted in this way.";
    RunTerminalAlert(terminal.io, text);
    const Canvas& alert = terminal.shown.front();
    std::string joined;
    for (const std::string& line : alert.Lines()) {
        const size_t left = line.find("│  ");
        if (left == std::string::npos || line.find("[ OK ]") != std::string::npos) {
            continue;
        }
        // Offsets count bytes, and the frame character takes three in UTF-8, hence strlen and not
        // 3. The text then ends at the first double space, which is padding. Joining the pieces
        // with single spaces restores the original only if no word was split, lost or repeated.
        std::string inside = line.substr(left + std::strlen("│  "));
        inside = inside.substr(0, inside.find("  "));
        if (!inside.empty() && inside != "│") {
            joined += (joined.empty() ? "" : " ") + inside;
        }
    }
    EXPECT_EQ(joined, text);
}

TEST(TerminalSavePrompt, TheProposalCanBeTakenEditedOrCancelled) {
    struct Case {
        std::vector<Key> keys;
        std::optional<std::string> chosen;
        int beeps;
    };
    // Typing at once replaces the proposal, while End or Home first keeps it for editing: End,
    // three Backspaces and "txt" turn DEMO.EDL into DEMO.txt. Backspace at once empties the field;
    // Enter on the empty field beeps and keeps the prompt open, so the Escape after it cancels.
    const std::vector<Case> cases = {
        {{Press(Kind::Enter)}, "DEMO.EDL", 0},
        {Keys({Typing(U"other.edl"), {Press(Kind::Enter)}}), "other.edl", 0},
        {Keys({{Press(Kind::End)},
               std::vector<Key>(3, Press(Kind::Backspace)),
               Typing(U"txt"),
               {Press(Kind::Enter)}}),
         "DEMO.txt", 0},
        {Keys({{Press(Kind::Home)}, Typing(U"out/"), {Press(Kind::Enter)}}), "out/DEMO.EDL", 0},
        {{Press(Kind::Escape)}, std::nullopt, 0},
        {{Press(Kind::Backspace), Press(Kind::Enter), Press(Kind::Escape)}, std::nullopt, 1},
        {{}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        ScriptedTerminal terminal(c.keys);
        EXPECT_EQ(RunTerminalSavePrompt(terminal.io, "Save EDL as:", "DEMO.EDL", "/work/here"),
                  c.chosen);
        EXPECT_EQ(terminal.beeps, c.beeps);
        ASSERT_FALSE(terminal.shown.empty());
        const Canvas& first = terminal.shown.front();
        EXPECT_NE(first.Find("Save EDL as:").first, -1);
        // The bracket opens the input field, and the blank after the name shows that the field is
        // wider than its text.
        EXPECT_NE(first.Find("[DEMO.EDL ").first, -1);
        EXPECT_NE(first.Find("In /work/here").first, -1);
    }
}

TEST(TerminalSavePrompt, PathsComeBackInUtf8AndAtMost259Bytes) {
    // The proposal arrives with one byte per character, here C9 for an accented E, and the answer
    // holds the same letter as the two bytes C3 89.
    ScriptedTerminal accented({Press(Kind::Enter)});
    EXPECT_EQ(RunTerminalSavePrompt(accented.io, "Save EDL as:", "CAF\xC9.EDL", "/"),
              "CAF\xC3\x89.EDL");

    // One byte below the limit: 'b' makes 259 and is taken, 'c' would make 260 and only beeps.
    // With the closing null, 259 bytes just fill a path buffer of 260.
    const std::string longest(258, 'a');
    ScriptedTerminal full({Press(Kind::End), Char(U'b'), Char(U'c'), Press(Kind::Enter)});
    EXPECT_EQ(RunTerminalSavePrompt(full.io, "Save EDL as:", longest, "/"), longest + "b");
    EXPECT_EQ(full.beeps, 1);

    // A character of two bytes does not fit where one byte is left.
    ScriptedTerminal wide({Press(Kind::End), Char(U'\u00E9'), Press(Kind::Enter)});
    EXPECT_EQ(RunTerminalSavePrompt(wide.io, "Save EDL as:", longest, "/"), longest);
    EXPECT_EQ(wide.beeps, 1);
}

TEST(TerminalWipeCodes, TheTableShowsEveryEntryUnderItsName) {
    std::array<std::string, 32> codes = host::DefaultWipeCodes();
    // Wipe n is entry n + 2, so the last entry, 31, belongs to Wipe 29. It gets a known code here
    // and is checked apart from the loop, which stops at Wipe 28.
    codes[31] = "ZZ  ";
    // With 24 rows the 32 entries cannot have a line each; 40 columns test a narrow window
    // instead. The first picture must hold them without scrolling.
    for (CellSize size : {CellSize{24, 80}, CellSize{40, 40}}) {
        ScriptedTerminal terminal({Press(Kind::Escape)}, size);
        host::terminal::ShowTerminalWipeCodes(terminal.io, codes);
        const Canvas& table = terminal.shown.front();
        EXPECT_NE(table.Find("Dissolve D").first, -1) << size.cols;
        EXPECT_NE(table.Find("Cut      C").first, -1) << size.cols;
        for (int n = 0; n < 29; ++n) {
            std::string name = "Wipe " + std::to_string(n);
            // Padding to nine characters lines the name up with its code and keep "Wipe 2" from
            // matching "Wipe 20".
            name.resize(9, ' ');
            EXPECT_NE(table.Find(name + codes[size_t(n) + 2]).first, -1) << name;
        }
        EXPECT_NE(table.Find("Wipe 29  ZZ").first, -1) << size.cols;
        // Every line of entries ends in the window's right edge.
        for (std::string line : table.Lines()) {
            if (line.find("Wipe ") == std::string::npos || line.find("Wipe Codes") != line.npos) {
                continue;
            }
            line.erase(line.find_last_not_of(' ') + 1);
            EXPECT_TRUE(line.ends_with("│")) << line;
        }
    }
}

TEST(TerminalWipeCodes, EnterSpaceOrEscapeClosesTheTable) {
    for (const std::vector<Key>& keys :
         {std::vector<Key>{Press(Kind::Enter)}, std::vector<Key>{Char(U' ')},
          std::vector<Key>{Char(U'x'), Press(Kind::Down), Press(Kind::Escape)},
          std::vector<Key>{}}) {
        ScriptedTerminal terminal(keys);
        host::terminal::ShowTerminalWipeCodes(terminal.io, host::DefaultWipeCodes());
        EXPECT_EQ(terminal.KeysLeft(), 0u);
        // One picture more than the keys read. The empty list still costs one read, the closed
        // terminal, and so gives two. The 'x' and Down must not close the table, or keys would be
        // left over.
        EXPECT_EQ(terminal.shown.size(), keys.empty() ? 2u : keys.size() + 1);
    }
}

TEST(TerminalHooks, QueuedAnswersComeBeforeThePerson) {
    TestHost h;
    std::vector<std::string> asked;
    host::SetSavePrompt([&asked](const std::string& prompt, const std::string& path) {
        asked.push_back(prompt + " " + path);
        return path == "B.EDL" ? std::nullopt : std::optional<std::string>("person.EDL");
    });
    host::QueueSaveAnswer("queued.EDL");
    const uint32_t type = 0x45444C45;
    char path[260];
    for (const char* proposal : {"A.EDL", "A.EDL", "B.EDL"}) {
        // The dialog writes its answer into the same buffer, so the proposal is copied in again
        // for each round.
        std::strcpy(path, proposal);
        const int16_t confirmed = HostPutFileDialog(1, &type, path, "Save EDL as:", 1218);
        EXPECT_EQ(confirmed, std::strcmp(proposal, "B.EDL") == 0 ? 0 : 1) << proposal;
        if (confirmed != 0) {
            // The first round takes the queued name and leaves the list empty; the second reaches
            // the hook, which has noted its call by now. The third is cancelled and has no path to
            // check.
            EXPECT_STREQ(path, asked.empty() ? "queued.EDL" : "person.EDL");
        }
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"Save EDL as: A.EDL", "Save EDL as: B.EDL"}));

    std::vector<std::string> alerts;
    host::SetAlertPrompt([&alerts](const std::string& text) {
        alerts.push_back(text);
        return int16_t(2);
    });
    // One queued answer serves one alert: the first call returns 1 without the hook, the second
    // asks the hook and returns 2.
    host::QueueAlertAnswer(1);
    EXPECT_EQ(HostAlert(0, 1, 3999, 10, 0, 0), 1);
    EXPECT_EQ(HostAlert(0, 1, 3999, 10, 0, 0), 2);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("You have selected to place the B-Reel information", 0), 0u);

    host::Reset();  // forgets both prompts
    std::strcpy(path, "C.EDL");
    // With no hook and no queued answer the dialog confirms the proposal unchanged, and the counts
    // below show that neither old hook ran.
    EXPECT_EQ(HostPutFileDialog(1, &type, path, "Save EDL as:", 1218), 1);
    EXPECT_STREQ(path, "C.EDL");
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(alerts.size(), 1u);
}

}  // namespace
