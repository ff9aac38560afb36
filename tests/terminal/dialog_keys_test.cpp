// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The EDL Output dialog on a terminal, driven with keys: the module's own procedure gets
// the messages and fills the settings.

#include <gtest/gtest.h>

#include "terminal/focus.h"
#include "terminal/keys.h"
#include "tests/settings/dialog_fixture.h"
#include "tests/terminal/terminal_fixture.h"

namespace {

using Kind = Key::Kind;

// Drives the dialog from scripted key presses and checks what the settings, the stored choices,
// the pictures and the module's messages end up as. Most tests give a ScriptedTerminal its keys,
// run the dialog to its end through RunOnTerminal and then inspect the results; two others feed
// keys straight to HandleDialogKey inside RunSettings, to look at the focus between keys.
// RunOnTerminal gives 0 when the dialog was confirmed and 1 when it was cancelled or a preset was
// refused. Each test or table case makes its own TestHost first, so stored choices do not carry
// over.
constexpr int32_t kTenHoursAt30 = 10 * 3600 * 30;

TEST(TerminalDialog, APersonFillsTheDialogInWithTheKeyboard) {
    TestHost h;
    ExportSettings settings = FreshSettings("Demo");
    // The title opens selected, so typing replaces it; Alt and a label's letter go to the
    // control it names.
    ScriptedTerminal terminal(Keys({Typing(U"My show"),
                                    {Alt(U's')},
                                    Typing(U"10000000"),
                                    {Alt(U'a'), Press(Kind::Down), Press(Kind::Down)},
                                    {Alt(U'b'), Press(Kind::Enter)}}));
    ASSERT_EQ(RunOnTerminal(settings, terminal), 0);
    // With no key left over, it was the last Enter that closed the dialog and not an earlier key.
    EXPECT_EQ(terminal.KeysLeft(), 0u);
    EXPECT_STREQ(settings.title, "MY SHOW");
    // The eight digits are read as 10:00:00:00, which is 1080000 frames at 30 a second.
    EXPECT_EQ(settings.startTimecode.frames, kTenHoursAt30);
    EXPECT_EQ(settings.audioMode, AUDIO_AT_END);
    EXPECT_EQ(settings.createBroll, 0);
    EXPECT_TRUE(SameChoices(StoredChoices(), ExportPreferences{3, 1, 0, 0, 0}));

    const std::vector<SentMessage>& sent = SentMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().message, WM_INITDIALOG);
    EXPECT_EQ(sent.back().message, WM_DESTROY);
    EXPECT_EQ(CountCommands(IDC_START_TYPED, EN_CHANGE), 8u);  // one per key typed there
    // Seven characters, the space included. The first replaces the selected title in one change,
    // with no extra one for the text it removes.
    EXPECT_EQ(CountCommands(IDC_TITLE, EN_CHANGE), 7u);
    EXPECT_EQ(CountCommands(IDC_CREATE_BROLL, 0), 1u);
    EXPECT_EQ(CountCommands(IDC_OK, 0), 1u);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, TheUnderstoodTimeCodeFollowsEveryKeystroke) {
    TestHost h;
    ExportSettings settings = FreshSettings("Live");
    // Digits enter from the right: after 1, 0, 0 the field means 00:00:01:00, and the seventh
    // digit makes it 01:00:00:00. Backspace shifts the digits back, giving 00:10:00:00.
    ScriptedTerminal terminal(
        Keys({{Alt(U's')}, Typing(U"1000000"), {Press(Kind::Backspace)}, {Press(Kind::Escape)}}));
    std::vector<std::string> understood;
    // Runs each time the dialog asks for a key. The script has ten keys (Alt+S, seven digits,
    // Backspace, Escape), so there are ten readings, and none follows the Escape that closes the
    // dialog.
    terminal.onRead = [&](const Canvas& picture) {
        understood.push_back(ShownAfter(picture, "Start Time Code:", "]"));
    };
    ASSERT_EQ(RunOnTerminal(settings, terminal), 1);
    // The first reading is of the dialog as it opened; the rest follow each key.
    const std::vector<std::string> expected = {
        "01:00:00:00", "01:00:00:00", "00:00:00:01", "00:00:00:10", "00:00:01:00",
        "00:00:10:00", "00:01:00:00", "00:10:00:00", "01:00:00:00", "00:10:00:00"};
    EXPECT_EQ(understood, expected);
    EXPECT_TRUE(HostBlocksReturned());
}

/// The index of a control among the dialog's controls.
int IndexOf(const host::DialogSession& s, int16_t id) {
    const auto& controls = s.State().controls;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id == id) {
            return int(i);
        }
    }
    return -1;
}

/// The ids of the controls the focus visits.
std::vector<int16_t> Visits(host::DialogSession& s, host::terminal::DialogFocus& focus, Kind key,
                            int steps) {
    std::vector<int16_t> ids;
    for (int i = 0; i < steps; ++i) {
        // The id is read after the key is handled, so the list holds where each step landed and
        // leaves out the control the walk started from.
        host::terminal::HandleDialogKey(s, focus, Press(key), nullptr);
        ids.push_back(s.State().controls[size_t(focus.control)].id);
    }
    return ids;
}

TEST(TerminalDialog, TabAndShiftTabSkipGreyedControls) {
    TestHost h;
    StoreChoices({1, 1, 0, 0, 1});  // Create B-roll off: the separate-file box is greyed
    ExportSettings settings = FreshSettings("Tabs", 0);  // 25 fps: Drop Frame is greyed
    RunSettings(settings, [](host::DialogSession& s) {
        host::terminal::DialogFocus focus;
        host::terminal::FocusControl(s, focus, host::terminal::FirstFocus(s.State()));
        EXPECT_EQ(s.State().controls[size_t(focus.control)].id, IDC_TITLE);
        // Eight Tabs make a full round: the last one lands on 10, the title, where the walk began.
        // The separate-file box, 18, is missing because it is greyed.
        EXPECT_EQ(Visits(s, focus, Kind::Tab, 8),
                  (std::vector<int16_t>{11, 15, 16, 17, 19, 1, 2, 10}));
        // The focus carries on from where the previous walk left it, so going back from 10 gives
        // 2, 1 and 19.
        EXPECT_EQ(Visits(s, focus, Kind::BackTab, 3), (std::vector<int16_t>{2, 1, 19}));
        // Ticking Create B-roll brings the separate-file box back into the round.
        Visits(s, focus, Kind::BackTab, 1);
        // One step back from 19 skipped the greyed 18 and landed on Create B-roll, so the space
        // ticks that box. The order matters: 18 joins the round only after this.
        host::terminal::HandleDialogKey(s, focus, Char(U' '), nullptr);
        EXPECT_EQ(s.Control(IDC_CREATE_BROLL).checked, 1);
        EXPECT_EQ(Visits(s, focus, Kind::Tab, 2), (std::vector<int16_t>{18, 19}));
        s.Click(IDC_CANCEL);
    });
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, GreyedControlsAreDrawnGreyed) {
    TestHost h;
    ExportSettings settings = FreshSettings("Grey", 0);
    ScriptedTerminal terminal({Alt(U'b'), Press(Kind::Escape)});
    ASSERT_EQ(RunOnTerminal(settings, terminal), 1);
    ASSERT_GE(terminal.shown.size(), 2u);
    auto greyed = [](const Canvas& picture, const std::string& text) {
        const auto [row, col] = picture.Find(text);
        EXPECT_GE(row, 0) << text;
        // Only the cell where the text begins is looked at, and the mask ignores any other style
        // bits set there.
        return (picture.At(row, col).style & host::terminal::kGreyed) != 0;
    };
    const Canvas& opened = terminal.shown[0];
    EXPECT_TRUE(greyed(opened, "Drop Frame"));
    EXPECT_FALSE(greyed(opened, "B-roll in separate file"));
    EXPECT_FALSE(greyed(opened, "Create B-roll"));
    // Picture 0 is the dialog as it opened and picture 1 follows Alt+B, which unticks Create
    // B-roll and so greys the box that depends on it. That is why at least two pictures are
    // required above.
    const Canvas& unticked = terminal.shown[1];
    EXPECT_TRUE(greyed(unticked, "B-roll in separate file"));
    EXPECT_NE(unticked.Find("[ ] Create B-roll").first, -1);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, AccessKeysGoToTheirControls) {
    struct Case {
        char32_t letter;
        int16_t focused;  // the control that has the focus after the key
        int16_t clicked;  // the control clicked, or 0
    };
    // The two t rows show that the letter's case does not matter. Edit fields and lists only take
    // the focus, while check boxes and the Wipe Codes button are clicked as well.
    const std::vector<Case> cases = {
        {U't', IDC_TITLE, 0},
        {U'T', IDC_TITLE, 0},
        {U's', IDC_START_TYPED, 0},
        {U'd', IDC_DROP_FRAME, IDC_DROP_FRAME},
        {U'a', IDC_AUDIO_MODE, 0},
        {U'l', IDC_LEVEL_NOTES, 0},
        {U'b', IDC_CREATE_BROLL, IDC_CREATE_BROLL},
        {U'r', IDC_BROLL_SEPARATE, IDC_BROLL_SEPARATE},
        {U'w', IDC_WIPE_CODES, IDC_WIPE_CODES},
    };
    for (const Case& c : cases) {
        TestHost h;
        ExportSettings settings = FreshSettings("Keys");
        RunSettings(settings, [&](host::DialogSession& s) {
            host::terminal::DialogFocus focus;
            host::terminal::FocusControl(s, focus, IndexOf(s, IDC_TITLE));
            // Drops the selection first. For Alt+T the focus is on the title already, so a
            // selection left from before would let the check for fully selected text pass without
            // the key doing anything.
            s.Select(IDC_TITLE, 0, 0);
            SentMessages().clear();
            const ExportPreferences before = ShownChoices(s);
            host::terminal::HandleDialogKey(s, focus, Alt(c.letter), nullptr);
            const host::DialogControl& now = s.State().controls[size_t(focus.control)];
            EXPECT_EQ(now.id, c.focused) << char(c.letter);
            // An edit field reached by its access key must have all its text selected, so that
            // typing replaces it.
            if (now.kind == host::ControlKind::Edit) {
                EXPECT_EQ(now.selectedFirst, 0) << char(c.letter);
                EXPECT_EQ(now.selectedLast, int(now.text.size())) << char(c.letter);
            }
            const bool choicesChanged = !SameChoices(before, ShownChoices(s));
            // A click on a check box changes the choices shown. Wipe Codes is clicked too but
            // holds no choice, so it must leave them alone and show up as one notice instead.
            EXPECT_EQ(choicesChanged, c.clicked != 0 && c.clicked != IDC_WIPE_CODES)
                << char(c.letter);
            EXPECT_EQ(host::Notices().size(), c.clicked == IDC_WIPE_CODES ? 1u : 0u);
            s.Click(IDC_CANCEL);
        });
        EXPECT_TRUE(HostBlocksReturned());
    }
}

TEST(TerminalDialog, AnUnknownAccessKeyOrAGreyedOneBeeps) {
    TestHost h;
    // Create B-roll is the fourth choice; storing it as 0 opens the dialog with the separate-file
    // box greyed.
    StoreChoices({1, 1, 0, 0, 0});
    ExportSettings settings = FreshSettings("Beep");
    // Alt+R names the greyed separate-file box; then the focus is on Create B-roll.
    ScriptedTerminal terminal({Alt(U'q'), Alt(U'r'), Alt(U'b'), Char(U'd'), Press(Kind::Escape)});
    ASSERT_EQ(RunOnTerminal(settings, terminal), 1);
    // Alt+Q names no control and Alt+R a greyed one, which makes two beeps; Alt+B and the plain d
    // are accepted silently.
    EXPECT_EQ(terminal.beeps, 2);
    // Out of an edit field a plain letter is an access key too: d ticked Drop Frame.
    EXPECT_EQ(CountCommands(IDC_DROP_FRAME, 0), 1u);
    EXPECT_EQ(CountCommands(IDC_START_TYPED, EN_CHANGE), 0u);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, EnterPressesTheFocusedPushButtonElseOk) {
    TestHost h;
    ExportSettings settings = FreshSettings("Enter");
    ScriptedTerminal terminal({Alt(U'w'), Press(Kind::Enter), Alt(U'l'), Press(Kind::Enter)});
    ASSERT_EQ(RunOnTerminal(settings, terminal), 0);
    // Alt+W clicks the button and leaves the focus on it, so the first Enter clicks it again.
    // Alt+L then moves the focus to a list, where Enter means OK.
    EXPECT_EQ(CountCommands(IDC_WIPE_CODES, 0), 2u);
    EXPECT_EQ(CountCommands(IDC_OK, 0), 1u);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, EscapeOrAVanishedTerminalCancels) {
    struct Case {
        std::vector<Key> keys;
        uint16_t ending;  // the message that ended the dialog
    };
    // Escape ends the dialog through a command. A Closed key and a script that has run out of keys
    // both count as the terminal going away and end it with WM_CLOSE.
    const std::vector<Case> cases = {
        {{Press(Kind::Escape)}, WM_COMMAND},
        {Keys({Typing(U"never"), {Press(Kind::Closed)}}), WM_CLOSE},
        {{}, WM_CLOSE},
    };
    for (const Case& c : cases) {
        TestHost h;
        ExportSettings settings = FreshSettings("Gone");
        ScriptedTerminal terminal(c.keys);
        EXPECT_EQ(RunOnTerminal(settings, terminal), 1);
        EXPECT_STREQ(settings.title, "");
        ExportPreferences stored = {};
        // The read has to fail, because a cancelled dialog stores no choices.
        EXPECT_NE(HostPreferences(kPreferencesOwner, kPreferencesRead, kPreferencesKind,
                                  kPreferencesId, &stored, sizeof stored),
                  0);
        const auto& sent = SentMessages();
        ASSERT_GE(sent.size(), 2u);
        // The last message is the WM_DESTROY of the closing dialog, so the one that caused the
        // ending is just before it; hence the minimum of two.
        EXPECT_EQ(sent[sent.size() - 2].message, c.ending);
        EXPECT_TRUE(HostBlocksReturned());
    }
}

TEST(TerminalDialog, TheDropDownListsChooseWithArrowsAndOpenWithF4) {
    TestHost h;
    ExportSettings settings = FreshSettings("Lists");
    ScriptedTerminal terminal({Alt(U'l'), Press(Kind::OpenList), Press(Kind::Down),
                               Press(Kind::Escape),  // closes the list, nothing chosen
                               Press(Kind::OpenList), Press(Kind::Down), Press(Kind::Down),
                               Press(Kind::Enter),  // chooses Keys Only
                               Alt(U'a'), Press(Kind::End), Press(Kind::Up), Press(Kind::Up),
                               Press(Kind::Up), Press(Kind::Enter)});
    ASSERT_EQ(RunOnTerminal(settings, terminal), 0);
    EXPECT_EQ(settings.levelNotes, LEVEL_NOTES_KEYS);
    EXPECT_EQ(settings.audioMode, AUDIO_FOLLOWS_VIDEO);  // Up stops at the first item
    // Audio and Keys is never the chosen item here, so a picture that holds it must show the list
    // opened out.
    const Canvas* open = terminal.LastShowing("Audio and Keys");
    ASSERT_NE(open, nullptr);
    for (const char* item : {"None", "Audio Only", "Keys Only"}) {
        EXPECT_NE(open->Find(item).first, -1) << item;
    }
    // The first opening was left with Escape and reports nothing. In the second, moving past Audio
    // Only to Keys Only is reported once, when Enter chooses.
    EXPECT_EQ(CountCommands(IDC_LEVEL_NOTES, 1), 1u);  // one change of selection
    // A closed list changes with each key: End goes to the last of three items, two Ups return to
    // the first, and the third Up has nowhere to go, so there are three changes and not four.
    EXPECT_EQ(CountCommands(IDC_AUDIO_MODE, 1), 3u);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, EditKeysWorkOnTheTitle) {
    struct Case {
        std::vector<Key> keys;  // after the title field opened with "Demo" selected
        std::string title;
        int beeps;
    };
    // In the first case two Lefts from the end put the caret between e and m, so Backspace removes
    // the e and Demo becomes DMO. With the whole text selected, Right and Left only drop the
    // selection, to its end or its start, so the next character is added there instead of
    // replacing the title.
    const std::vector<Case> cases = {
        {{Press(Kind::End), Press(Kind::Left), Press(Kind::Left), Press(Kind::Backspace)},
         "DMO",
         0},
        {{Press(Kind::Home), Press(Kind::Delete), Char(U'X')}, "XEMO", 0},
        {{Press(Kind::Right), Char(U'!')}, "DEMO!", 0},
        {{Press(Kind::Left), Char(U'!')}, "!DEMO", 0},
        {{Press(Kind::Backspace)}, "", 0},
        {{Char(U'\u65E5')}, "DEMO", 1},  // no byte for it in the code page
        {{Char(U'\u00E9')}, "\xC9", 0},  // é, upper-cased by the module
        // A control character would break the list's TITLE line: it is not typed, and beeps,
        // as --title and a document's name refuse it.
        {{Press(Kind::End), Char(U'\x01')}, "DEMO", 1},
        {{Press(Kind::End), Char(U'\x0A')}, "DEMO", 1},
        {{Press(Kind::End), Char(U'\x0D')}, "DEMO", 1},
        {{Press(Kind::End), Char(U'\x1B')}, "DEMO", 1},
        {{Press(Kind::End), Char(U'\x1F')}, "DEMO", 1},
        {{Press(Kind::End), Char(U'\x7F')}, "DEMO", 1},
        {{Press(Kind::End), Char(U'\u0085')}, "DEMO", 1},
    };
    for (const Case& c : cases) {
        TestHost h;
        ExportSettings settings = FreshSettings("Demo");
        std::vector<Key> keys = c.keys;
        // Enter confirms every case, since the title reaches the settings only through OK.
        keys.push_back(Press(Kind::Enter));
        ScriptedTerminal terminal(keys);
        ASSERT_EQ(RunOnTerminal(settings, terminal), 0);
        EXPECT_EQ(std::string(settings.title), c.title);
        EXPECT_EQ(terminal.beeps, c.beeps) << c.title;
        EXPECT_TRUE(HostBlocksReturned());
    }
}

TEST(TerminalDialog, AFullFieldRefusesOneMoreCharacter) {
    TestHost h;
    ExportSettings settings = FreshSettings("Full");
    host::DialogScript presets;
    // The preset fills the title to 255 characters before the first key, so the b would be the
    // 256th; it is dropped with a beep.
    presets.actions = {
        {host::DialogAction::Kind::Type, IDC_TITLE, std::string(255, 'a'), false, "--title"}};
    ScriptedTerminal terminal({Press(Kind::End), Char(U'b'), Press(Kind::Enter)});
    ASSERT_EQ(RunOnTerminal(settings, terminal, presets), 0);
    EXPECT_EQ(std::string(settings.title), std::string(255, 'A'));
    EXPECT_EQ(terminal.beeps, 1);
    // The field shows the end of the text, where the caret is, and room for one more.
    const Canvas* full = terminal.LastShowing("[aaaa");
    ASSERT_NE(full, nullptr);
    // Between the brackets are 56 cells: the last 55 of the 255 letters and a blank for the caret.
    EXPECT_NE(LineWith(*full, "[aaaa").find("[" + std::string(55, 'a') + " ]"), std::string::npos);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, TheBrollWarningIsATerminalAlertWithTwoButtons) {
    TestHost h;
    ExportSettings settings = FreshSettings("Warn");
    // Alt+R unticks the separate-file box while Create B-roll stays on, the combination that makes
    // OK ask first. The warning opens on its OK button, so one Tab reaches Cancel.
    ScriptedTerminal terminal({Alt(U'r'), Press(Kind::Enter),             // the warning
                               Press(Kind::Tab), Press(Kind::Enter),      // Cancel: stay
                               Press(Kind::Enter), Press(Kind::Enter)});  // OK: go on
    ASSERT_EQ(RunOnTerminal(settings, terminal), 0);
    EXPECT_EQ(settings.createBroll, 1);
    EXPECT_EQ(settings.brollSeparate, 0);
    // The dialog's own OK is pressed twice, and each press raises the warning, which makes the two
    // alerts counted below. The alert's buttons do not add to this count.
    EXPECT_EQ(CountCommands(IDC_OK, 0), 2u);
    const Canvas* alert = terminal.LastShowing("You have selected to place");
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(alert->Find("[ OK ]").first, -1);
    EXPECT_NE(alert->Find("[ Cancel ]").first, -1);
    EXPECT_NE(alert->Find("EDL Output").first, -1);  // over the dialog
    size_t alerts = 0;
    for (const host::ShownMessage& m : host::ShownMessages()) {
        alerts += m.kind == "alert";
    }
    EXPECT_EQ(alerts, 2u);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, WipeCodesShowTheHostTableAndLeaveTheDialogAsItWas) {
    TestHost h;
    std::array<std::string, 32> codes = host::DefaultWipeCodes();
    // Changing one code shows that the table is drawn from the host's current codes and not the
    // defaults. Entry 5 appears in it as Wipe 3.
    codes[5] = "W77 ";
    host::SetWipeCodes(codes);
    ExportSettings settings = FreshSettings("Wipes");
    // The first Escape closes the table and the second cancels the dialog, which gives the result
    // 1.
    ScriptedTerminal terminal(
        Keys({Typing(U"kept"), {Alt(U'w'), Press(Kind::Escape), Press(Kind::Escape)}}));
    // The handler draws on the same scripted terminal, so the table's pictures land in
    // terminal.shown among the dialog's. It holds the terminal by reference, so the terminal must
    // outlive the run.
    host::SetNoticeHandler([&terminal](const host::Notice& notice) {
        if (notice.code == 0x57495053) {
            host::terminal::ShowTerminalWipeCodes(terminal.io, host::WipeCodes());
        }
    });
    ASSERT_EQ(RunOnTerminal(settings, terminal), 1);
    const Canvas* table = terminal.LastShowing("Wipe Codes ");
    ASSERT_NE(table, nullptr);
    EXPECT_NE(LineWith(*table, "Wipe 3").find("Wipe 3   W77"), std::string::npos);
    // The pictures before Alt+W and after the table closed show the same dialog.
    std::vector<std::vector<std::string>> dialogs;
    for (const Canvas& picture : terminal.shown) {
        // Keeps the pictures that show the complete typed title and leaves out those with the
        // table, which is recognised by its Dissolve entry.
        if (picture.Find("[kept").first >= 0 && picture.Find("Dissolve").first < 0) {
            dialogs.push_back(picture.Lines());
        }
    }
    ASSERT_GE(dialogs.size(), 2u);
    EXPECT_EQ(dialogs.front(), dialogs.back());
    EXPECT_EQ(CountCommands(IDC_TITLE, EN_CHANGE), 4u);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, PresetsComeFirstAndARefusedOneShowsNothing) {
    TestHost h;
    ExportSettings settings = FreshSettings("Preset", 0);
    host::DialogScript presets;
    presets.actions = {{host::DialogAction::Kind::Type, IDC_TITLE, "preset", false, "--title"}};
    ScriptedTerminal confirmed({Press(Kind::Enter)});
    ASSERT_EQ(RunOnTerminal(settings, confirmed, presets), 0);
    EXPECT_STREQ(settings.title, "PRESET");

    // With the settings made for 25 fps, Drop Frame is greyed, so this added preset cannot be
    // carried out.
    presets.actions.push_back(
        {host::DialogAction::Kind::Check, IDC_DROP_FRAME, "", true, "--drop-frame"});
    auto outcome = std::make_shared<host::DialogOutcome>();
    ScriptedTerminal refused({Press(Kind::Enter)});
    EXPECT_EQ(RunOnTerminal(settings, refused, presets, outcome), 1);
    EXPECT_EQ(outcome->failure, host::DialogOutcome::Failure::ActionRefused);
    EXPECT_EQ(outcome->refusal, host::UserAction::Greyed);
    // The title preset still runs first and is accepted, so the origin shows which of the two
    // actions was refused.
    EXPECT_EQ(outcome->failedAction.origin, "--drop-frame");
    EXPECT_TRUE(refused.shown.empty());
    // The Enter is still waiting: the refusal ended the run before a picture was drawn or a key
    // was read.
    EXPECT_EQ(refused.KeysLeft(), 1u);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(TerminalDialog, ATerminalTooSmallSaysWhatItNeeds) {
    TestHost h;
    ExportSettings settings = FreshSettings("Small");
    // A size of 12 and 50 falls short of the 64 x 20 asked for. Keys are still read, so Escape
    // cancels as usual.
    ScriptedTerminal terminal({Press(Kind::Escape)}, {12, 50});
    ASSERT_EQ(RunOnTerminal(settings, terminal), 1);
    ASSERT_FALSE(terminal.shown.empty());
    EXPECT_NE(terminal.shown.front().Find("at least 64 x 20").first, -1);
    EXPECT_TRUE(HostBlocksReturned());
}

}  // namespace
