// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The host's scripted dialog runner on the EDL Output dialog: actions, OK, Cancel, Close.

#include <gtest/gtest.h>

#include <memory>

#include "dialog/script.h"
#include "tests/settings/dialog_fixture.h"

namespace {

using Kind = host::DialogAction::Kind;
using Failure = host::DialogOutcome::Failure;

// Plays lists of user actions on the settings dialog and checks two views of the end: the result
// of RunSettingsDialog and the outcome the runner fills in. After the last action the runner
// presses OK itself, unless an action has already ended the dialog or was refused. The two results
// run opposite ways: a confirmed dialog gives 0 from RunSettingsDialog and 1 in the outcome. The
// last tests cover a host without a runner and a module without the dialog template.
struct Played {
    int16_t result;  // of RunSettingsDialog
    host::DialogOutcome outcome;
};

// The outcome is shared with the runner, which the host keeps and which fills it in while the
// dialog runs. It is copied only after RunSettingsDialog has returned.
Played Play(host::DialogScript script, ExportSettings& settings) {
    auto outcome = std::make_shared<host::DialogOutcome>();
    host::SetDialogRunner(host::ScriptedDialogRunner(std::move(script), outcome));
    int16_t result = RunSettingsDialog(&settings, kTestInstance);
    return {result, *outcome};
}

TEST(ScriptedDialog, ActionsThenOkConfirmTheDialog) {
    TestHost h;
    ExportSettings settings = FreshSettings("Script");
    host::DialogScript script;
    // The last field of an action is its origin, a label that is handed back if the action is
    // refused.
    script.actions = {{Kind::Type, IDC_TITLE, "scripted", false, "--title"},
                      {Kind::Check, IDC_CREATE_BROLL, "", false, "--no-broll"},
                      {Kind::Choose, IDC_AUDIO_MODE, "Audio Separately", false, "--audio"}};
    Played played = Play(script, settings);
    EXPECT_EQ(played.result, 0);
    EXPECT_TRUE(played.outcome.ran);
    EXPECT_EQ(played.outcome.failure, Failure::None);
    EXPECT_EQ(played.outcome.result, 1);
    // The title was typed in small letters and is stored in capitals.
    EXPECT_STREQ(settings.title, "SCRIPTED");
    EXPECT_EQ(settings.createBroll, 0);
    EXPECT_EQ(settings.audioMode, AUDIO_SEPARATELY);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(ScriptedDialog, CancelAndCloseEndTheDialogWithoutPressingOk) {
    for (host::DialogAction ending : {host::DialogAction{Kind::Click, IDC_CANCEL, "", false, ""},
                                      host::DialogAction{Kind::Close, 0, "", false, ""}}) {
        TestHost h;
        ExportSettings settings = FreshSettings("Ending");
        host::DialogScript script;
        script.actions = {{Kind::Type, IDC_TITLE, "never", false, ""}, ending};
        Played played = Play(script, settings);
        EXPECT_EQ(played.result, 1);
        EXPECT_EQ(played.outcome.failure, Failure::None);
        EXPECT_EQ(played.outcome.result, 0);
        // The text typed before the ending is discarded: settings are written only when the dialog
        // is confirmed.
        EXPECT_STREQ(settings.title, "");
        EXPECT_TRUE(HostBlocksReturned());
    }
}

TEST(ScriptedDialog, ARefusedActionClosesTheDialogAndSaysWhich) {
    struct Case {
        host::DialogAction action;
        host::UserAction refusal;
    };
    // One case for each kind of refusal: a greyed control, an item missing from the list, text
    // that does not fit whole, and a control that cannot be typed into. A title of 256 characters
    // is refused rather than silently cut.
    for (const Case& c :
         {Case{{Kind::Check, IDC_DROP_FRAME, "", true, "--drop-frame"}, host::UserAction::Greyed},
          Case{{Kind::Choose, IDC_LEVEL_NOTES, "Everything", false, "--level-notes"},
               host::UserAction::NoSuchItem},
          Case{{Kind::Type, IDC_TITLE, std::string(256, 'x'), false, "--title"},
               host::UserAction::Shortened},
          Case{{Kind::Type, IDC_FRAME_RATE, "60fps", false, "x"},
               host::UserAction::NoSuchControl}}) {
        TestHost h;
        ExportSettings settings = FreshSettings("Refused", 0);  // 25 fps: Drop Frame greyed
        host::DialogScript script;
        script.actions = {c.action};
        Played played = Play(script, settings);
        EXPECT_EQ(played.result, 1) << c.action.origin;
        EXPECT_EQ(played.outcome.failure, Failure::ActionRefused) << c.action.origin;
        EXPECT_EQ(played.outcome.refusal, c.refusal) << c.action.origin;
        // The origin tells the caller which of its actions failed.
        EXPECT_EQ(played.outcome.failedAction.origin, c.action.origin);
    }
}

TEST(ScriptedDialog, OkThatDoesNotEndTheDialogIsReported) {
    TestHost h;
    ExportSettings settings = FreshSettings("Open");
    host::DialogScript script;
    script.actions = {{Kind::Check, IDC_BROLL_SEPARATE, "", false, "--broll-in-main"}};
    // Putting B-roll into the main file makes OK raise an alert. The answer 2 declines it, so the
    // dialog stays open and the runner reports StayedOpen.
    host::QueueAlertAnswer(2);
    Played declined = Play(script, settings);
    EXPECT_EQ(declined.result, 1);
    EXPECT_EQ(declined.outcome.failure, Failure::StayedOpen);

    host::SetCodePage(932);
    // With code page 932 these two bytes form one double-byte character. The dialog takes it while
    // typing but refuses it at OK, hence OkRefused and not ActionRefused.
    script.actions = {{Kind::Type, IDC_TITLE, "\x82\xA0", false, "--title"}};
    Played refused = Play(script, settings);
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(refused.outcome.failure, Failure::OkRefused);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(ScriptedDialog, WithoutARunnerTheHostConfirmsTheDialogAsItOpened) {
    TestHost h;
    host::SetDialogRunner(nullptr);
    ExportSettings settings = FreshSettings("Plain");
    EXPECT_EQ(RunSettingsDialog(&settings, kTestInstance), 0);
    // Nothing was typed, so the title is the project name in capitals, and the default choices are
    // stored.
    EXPECT_STREQ(settings.title, "PLAIN");
    EXPECT_TRUE(SameChoices(StoredChoices(), ExportPreferences{1, 1, 0, 1, 1}));
}

TEST(ScriptedDialog, AModuleWithoutTheTemplateGetsNoDialog) {
    TestHost h;
    ExportSettings settings = FreshSettings("Missing");
    auto outcome = std::make_shared<host::DialogOutcome>();
    host::SetDialogRunner(host::ScriptedDialogRunner({}, outcome));
    // The template belongs to kTestInstance, so the next instance number finds none. The call
    // reports 1, as for a cancel, and the runner never starts.
    EXPECT_EQ(RunSettingsDialog(&settings, int16_t(kTestInstance + 1)), 1);
    EXPECT_FALSE(outcome->ran);
    EXPECT_TRUE(HostBlocksReturned());
}

}  // namespace
