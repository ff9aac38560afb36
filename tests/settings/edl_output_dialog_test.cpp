// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The EDL Output dialog: what it shows, what OK takes into the settings, what it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/settings/dialog_fixture.h"

namespace {

// Plays a user in the EDL Output dialog and checks what the controls show, what reaches the
// settings record and which choices are stored. Each test makes a TestHost, sets up host state or
// stored choices, and hands RunSettings a lambda that acts on the open session; the record is
// checked after the run. A run returns 0 when the settings were taken and 1 when the dialog was
// left without OK. Within a test the stored choices carry over to the next run, while title and
// start time are proposed afresh.
const char* const kBrollWarning =
    "You have selected to place the B-Reel information in the main edit file. Many edit "
    "systems will not properly interpret a list formatted in this way.";

// Counts over all the messages the host has listed so far, so in a test with several clicks or
// runs the numbers add up.
int CountShown(const std::string& kind) {
    int count = 0;
    for (const host::ShownMessage& m : host::ShownMessages()) {
        count += m.kind == kind ? 1 : 0;
    }
    return count;
}

/// Every control's visible state, to see that an action left the dialog as it was.
std::vector<std::string> Snapshot(const host::DialogSession& s) {
    // One line per control with its text, check mark, selection and enabled state. The selected
    // range inside a text is not part of it, so a change there goes unnoticed.
    std::vector<std::string> lines;
    for (const host::DialogControl& c : s.State().controls) {
        lines.push_back(std::to_string(c.id) + " " + c.text + " " + std::to_string(c.checked) +
                        " " + std::to_string(c.selection) + " " + (c.enabled ? "on" : "grey"));
    }
    return lines;
}

TEST(EdlOutputDialog, FirstRunOpensWithTheDefaultsAndProposals) {
    TestHost h;
    // Nothing has been stored on this host, so the choices shown below are the dialog's defaults.
    ExportSettings settings = FreshSettings("Demo");
    int16_t result = RunSettings(settings, [](host::DialogSession& s) {
        EXPECT_EQ(s.InitResult(), 1);
        EXPECT_TRUE(s.State().initialised);
        EXPECT_EQ(s.State().helpId, 1218);
        EXPECT_TRUE(s.State().placed);
        // ShownChoices adds 1 to a list's selection, so the leading 1, 1 stand for the first line
        // of both lists.
        EXPECT_TRUE(SameChoices(ShownChoices(s), ExportPreferences{1, 1, 0, 1, 1}));
        EXPECT_TRUE(s.Control(IDC_BROLL_SEPARATE).enabled);
        EXPECT_TRUE(s.Control(IDC_DROP_FRAME).enabled);
        EXPECT_EQ(
            s.Control(IDC_AUDIO_MODE).items,
            (std::vector<std::string>{"Audio Follows Video", "Audio Separately", "Audio At End"}));
        EXPECT_EQ(s.Control(IDC_LEVEL_NOTES).items,
                  (std::vector<std::string>{"None", "Audio Only", "Keys Only", "Audio and Keys"}));
        const host::DialogControl& title = s.Control(IDC_TITLE);
        EXPECT_EQ(title.text, "Demo");
        EXPECT_EQ(title.textLimit, 255);
        // The range 0 to 4 covers all of "Demo", so typing replaces the proposal.
        EXPECT_EQ(title.selectedFirst, 0);
        EXPECT_EQ(title.selectedLast, 4);
        EXPECT_EQ(s.Control(IDC_START_TYPED).textLimit, 255);
        EXPECT_EQ(s.Control(IDC_START_TYPED).text, "01:00:00:00");
        EXPECT_EQ(s.Control(IDC_START_UNDERSTOOD).text, "01:00:00:00");
        EXPECT_EQ(s.Control(IDC_FRAME_RATE).text, "30fps");
        s.Click(IDC_OK);
        EXPECT_TRUE(s.Ended());
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(settings.title, "DEMO");
    // One hour without drop frame: 3600 seconds times 30 frames.
    EXPECT_EQ(settings.startTimecode.frames, 108000);
    EXPECT_EQ(settings.startTimecode.dropFrame, 0);
    EXPECT_EQ(settings.startTimecode.rateCode, 1);
    EXPECT_EQ(settings.audioMode, AUDIO_FOLLOWS_VIDEO);
    EXPECT_EQ(settings.levelNotes, LEVEL_NOTES_NONE);
    EXPECT_EQ(settings.createBroll, 1);
    EXPECT_EQ(settings.brollSeparate, 1);
    EXPECT_TRUE(SameChoices(StoredChoices(), ExportPreferences{1, 1, 0, 1, 1}));
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(EdlOutputDialog, TheProposedTitleIsTheFirst63CharactersOfTheName) {
    TestHost h;
    const std::string name(80, 'n');
    ExportSettings settings = FreshSettings(name.c_str());
    // Filled from inside the lambda, because the session and its controls are gone once
    // RunSettings returns.
    std::string proposed;
    RunSettings(settings, [&](host::DialogSession& s) {
        proposed = s.Control(IDC_TITLE).text;
        s.Click(IDC_OK);
    });
    EXPECT_EQ(proposed, name.substr(0, 63));
    EXPECT_EQ(std::string(settings.title), std::string(63, 'N'));
}

TEST(EdlOutputDialog, FrameRateTextAndTheDropFrameBoxFollowTheRateCode) {
    struct Case {
        int16_t rateCode;
        const char* text;
        bool dropFrameEnabled;
    };
    for (const Case& c : {Case{1, "30fps", true}, Case{0, "25fps", false}, Case{2, "24fps", false},
                          Case{-1, "Unknown", false}}) {
        TestHost h;
        // The host's rate agrees with none of the texts expected here, so the text has to follow
        // the record's rateCode.
        host::SetFrameRate(50);
        // Drop frame is stored as 1 so that the box has a state to show even where it is greyed.
        StoreChoices({1, 1, 1, 1, 1});
        ExportSettings settings = FreshSettings("Rates", c.rateCode);
        RunSettings(settings, [&](host::DialogSession& s) {
            EXPECT_EQ(s.Control(IDC_FRAME_RATE).text, c.text) << c.rateCode;
            EXPECT_EQ(s.Control(IDC_DROP_FRAME).enabled, c.dropFrameEnabled) << c.rateCode;
            // A greyed box still shows the stored state.
            EXPECT_EQ(s.Control(IDC_DROP_FRAME).checked, 1) << c.rateCode;
        });
    }
}

TEST(EdlOutputDialog, StartTimeCodeIsDropFrameOnlyAtThirtyFramesPerSecond) {
    struct Case {
        int16_t rateCode;
        int16_t dropFrameBox;
        uint8_t startIsDropFrame;
        int32_t startFrames;  // 01:00:00:00
    };
    // At 30 frames drop frame skips two numbers a minute except in each tenth minute, so an hour
    // is 54 * 2 = 108 short of 108000, which is 107892. The other rates give 25 * 3600 = 90000 and
    // 24 * 3600 = 86400, whatever the box says.
    for (const Case& c : {Case{1, 1, 1, 107892}, Case{1, 0, 0, 108000}, Case{0, 1, 0, 90000},
                          Case{2, 1, 0, 86400}, Case{0, 0, 0, 90000}}) {
        TestHost h;
        // The box is set through the stored choices, since it is greyed at the other rates and
        // could not be clicked there.
        StoreChoices({1, 1, c.dropFrameBox, 1, 1});
        ExportSettings settings = FreshSettings("Drop", c.rateCode);
        ASSERT_EQ(RunSettings(settings, [](host::DialogSession& s) { s.Click(IDC_OK); }), 0);
        EXPECT_EQ(settings.startTimecode.dropFrame, c.startIsDropFrame) << c.rateCode;
        EXPECT_EQ(settings.startTimecode.rateCode, c.rateCode);
        EXPECT_EQ(settings.startTimecode.frames, c.startFrames) << c.rateCode;
        // The stored choice keeps the box's state, greyed or not.
        EXPECT_EQ(StoredChoices().dropFrame, c.dropFrameBox) << c.rateCode;
    }
}

TEST(EdlOutputDialog, TheStartTimeCodeTakesEffectOnlyAsControl12UnderstoodIt) {
    TestHost h;
    ExportSettings settings = FreshSettings("Start");
    RunSettings(settings, [](host::DialogSession& s) {
        // Digits without separators are read in pairs from the right, so the 2 in front becomes
        // the hours.
        ASSERT_EQ(s.Type(IDC_START_TYPED, "2000000"), host::UserAction::Done);
        EXPECT_EQ(s.Control(IDC_START_UNDERSTOOD).text, "02:00:00:00");
        ASSERT_EQ(s.Type(IDC_START_TYPED, "0:0:10:5"), host::UserAction::Done);
        EXPECT_EQ(s.Control(IDC_START_UNDERSTOOD).text, "00:00:10:05");
        // Text that reaches control 11 without a change notice is not read by OK.
        HostSetDialogItemText(s.Window(), IDC_START_TYPED, "05:00:00:00");
        s.Click(IDC_OK);
    });
    // The start is still 00:00:10:05 as control 12 showed it, 305 frames, and not the five hours
    // put into control 11 afterwards.
    EXPECT_EQ(settings.startTimecode.frames, 10 * 30 + 5);

    RunSettings(settings, [](host::DialogSession& s) {
        // Text that cannot be read counts as zero. The record still holds 305 from the run before,
        // so the 0 below can only come from this run.
        s.Type(IDC_START_TYPED, "not a time");
        EXPECT_EQ(s.Control(IDC_START_UNDERSTOOD).text, "00:00:00:00");
        s.Click(IDC_OK);
    });
    EXPECT_EQ(settings.startTimecode.frames, 0);
}

TEST(EdlOutputDialog, TitleIsStoredUpperCasedAndAnEmptyTitleStaysEmpty) {
    TestHost h;
    ExportSettings settings = FreshSettings("Project");
    RunSettings(settings, [](host::DialogSession& s) {
        s.Type(IDC_TITLE, "my show, take 2");
        s.Click(IDC_OK);
    });
    EXPECT_STREQ(settings.title, "MY SHOW, TAKE 2");

    // The same record is used again and still holds the first title, so an empty result shows that
    // OK overwrote it.
    RunSettings(settings, [](host::DialogSession& s) {
        s.Type(IDC_TITLE, "");
        s.Click(IDC_OK);
    });
    EXPECT_STREQ(settings.title, "");
}

TEST(EdlOutputDialog, ChoicesAreKeptAfterOkAndTitleAndStartAreProposedAfresh) {
    TestHost h;
    ExportSettings settings = FreshSettings("Kept");
    RunSettings(settings, [](host::DialogSession& s) {
        s.Type(IDC_TITLE, "Other");
        s.Type(IDC_START_TYPED, "10:00:00:00");
        s.Choose(IDC_AUDIO_MODE, "Audio At End");
        s.Choose(IDC_LEVEL_NOTES, "Keys Only");
        s.Click(IDC_DROP_FRAME);
        s.Click(IDC_OK);
    });
    EXPECT_EQ(settings.audioMode, AUDIO_AT_END);
    EXPECT_EQ(settings.levelNotes, LEVEL_NOTES_KEYS);
    EXPECT_TRUE(SameChoices(StoredChoices(), ExportPreferences{3, 3, 1, 1, 1}));

    // A new record, so the choices seen in the second run can come only from the stored block.
    ExportSettings next = FreshSettings("Kept");
    RunSettings(next, [](host::DialogSession& s) {
        EXPECT_TRUE(SameChoices(ShownChoices(s), ExportPreferences{3, 3, 1, 1, 1}));
        EXPECT_EQ(s.Control(IDC_TITLE).text, "Kept");
        EXPECT_EQ(s.Control(IDC_START_TYPED).text, "01:00:00:00");
        EXPECT_EQ(s.Control(IDC_START_UNDERSTOOD).text, "01:00:00:00");
    });
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(EdlOutputDialog, StoredBlockIsTenLittleEndianWords) {
    TestHost h;
    ExportSettings settings = FreshSettings("Bytes");
    RunSettings(settings, [](host::DialogSession& s) {
        // Here the lines are chosen by index from 0, while the stored values count from 1: index 1
        // is stored as 2 and index 3 as 4.
        s.Choose(IDC_AUDIO_MODE, 1);
        s.Choose(IDC_LEVEL_NOTES, 3);
        s.Click(IDC_DROP_FRAME);
        // Clears the separate-file box as well, which is why the last two stored values are both
        // 0.
        s.Click(IDC_CREATE_BROLL);
        s.Click(IDC_OK);
    });
    uint8_t bytes[10] = {};
    // Read with plain numbers instead of the named constants, so a changed constant shows up as a
    // failure here.
    ASSERT_EQ(HostPreferences(0x48494445, 114, 0x45444C47, 1000, bytes, 10), 0);
    // Five 16-bit values in ten bytes, low byte first: 2, 4, 1, 0, 0.
    const uint8_t expected[10] = {2, 0, 4, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 10), 0);
    EXPECT_EQ(settings.createBroll, 0);
    EXPECT_EQ(settings.brollSeparate, 0);
}

TEST(EdlOutputDialog, CancelAndCloseChangeNeitherTheRecordNorTheStoredChoices) {
    for (bool viaClose : {false, true}) {
        TestHost h;
        // These values differ from the defaults, so a cancel that stored the defaults would be
        // noticed as well.
        StoreChoices({2, 2, 0, 1, 1});
        ExportSettings settings = FreshSettings("Cancel");
        const ExportSettings before = settings;
        bool destroyed = false;
        int16_t result = RunSettings(settings, [&](host::DialogSession& s) {
            s.Type(IDC_TITLE, "changed");
            s.Type(IDC_START_TYPED, "02:00:00:00");
            s.Click(IDC_DROP_FRAME);
            s.Choose(IDC_AUDIO_MODE, 2);
            s.Choose(IDC_LEVEL_NOTES, 3);
            // Comes before the click on Create B-roll, which unticks that box and greys this one;
            // in the other order this click would be refused.
            s.Click(IDC_BROLL_SEPARATE);
            s.Click(IDC_CREATE_BROLL);
            viaClose ? s.Close() : s.Click(IDC_CANCEL);
            EXPECT_TRUE(s.Ended());
            EXPECT_EQ(s.Result(), 0);
            // Finishes the session early so that its destroyed state can still be read through s.
            // The dialog runner calls Finish again after the lambda, so a second call has to be
            // harmless.
            s.Finish();
            destroyed = s.State().destroyedNotified && s.State().attachedData == nullptr;
        });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
        EXPECT_TRUE(SameChoices(StoredChoices(), ExportPreferences{2, 2, 0, 1, 1}));
        EXPECT_TRUE(HostBlocksReturned());
    }
}

TEST(EdlOutputDialog, BrollInTheMainFileWarnsAndTheSecondButtonKeepsTheDialogOpen) {
    TestHost h;
    ExportSettings settings = FreshSettings("Warn");
    int16_t result = RunSettings(settings, [](host::DialogSession& s) {
        // Leaves Create B-roll ticked and the separate file unticked, the combination that brings
        // up the warning.
        s.Click(IDC_BROLL_SEPARATE);
        const std::vector<std::string> before = Snapshot(s);
        // Queued before the click, because the alert is shown and answered while OK is being
        // handled.
        host::QueueAlertAnswer(2);
        s.Click(IDC_OK);
        EXPECT_FALSE(s.Ended());
        EXPECT_EQ(Snapshot(s), before);
        ASSERT_EQ(CountShown("alert"), 1);
        EXPECT_EQ(host::ShownMessages().back().text, kBrollWarning);

        s.Click(IDC_OK);  // answered with the first button
        EXPECT_EQ(CountShown("alert"), 2);
        EXPECT_TRUE(s.Ended());
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(settings.createBroll, 1);
    EXPECT_EQ(settings.brollSeparate, 0);
}

TEST(EdlOutputDialog, NoWarningWithoutBrollOrWithASeparateFile) {
    TestHost h;
    ExportSettings settings = FreshSettings("Quiet");
    RunSettings(settings, [](host::DialogSession& s) { s.Click(IDC_OK); });
    RunSettings(settings, [](host::DialogSession& s) {
        // The run before stored Create B-roll as ticked, so this click turns it off. The count at
        // the end covers both runs.
        s.Click(IDC_CREATE_BROLL);
        s.Click(IDC_OK);
        EXPECT_TRUE(s.Ended());
    });
    EXPECT_EQ(CountShown("alert"), 0);
}

TEST(EdlOutputDialog, CreateBrollGreysAndUnchecksTheSeparateFileBox) {
    TestHost h;
    ExportSettings settings = FreshSettings("Broll");
    RunSettings(settings, [](host::DialogSession& s) {
        // The steps below depend on this starting state, since each click toggles.
        ASSERT_EQ(s.Control(IDC_BROLL_SEPARATE).checked, 1);
        s.Click(IDC_CREATE_BROLL);
        EXPECT_EQ(s.Control(IDC_BROLL_SEPARATE).checked, 0);
        EXPECT_FALSE(s.Control(IDC_BROLL_SEPARATE).enabled);
        EXPECT_EQ(s.Click(IDC_BROLL_SEPARATE), host::UserAction::Greyed);
        // Ticking Create B-roll again enables the other box but does not bring its tick back; the
        // user has to set it anew.
        s.Click(IDC_CREATE_BROLL);
        EXPECT_TRUE(s.Control(IDC_BROLL_SEPARATE).enabled);
        EXPECT_EQ(s.Control(IDC_BROLL_SEPARATE).checked, 0);
    });
}

TEST(EdlOutputDialog, StoredChoicesOpenTheBrollBoxesAsKept) {
    struct Case {
        ExportPreferences stored;
        int16_t separateChecked;
        bool separateEnabled;
    };
    // The second case stores a separate file without B-roll: the box opens unticked and greyed
    // although its stored value is 1.
    for (const Case& c : {Case{{1, 1, 0, 1, 0}, 0, true}, Case{{1, 1, 0, 0, 1}, 0, false},
                          Case{{1, 1, 0, 1, 1}, 1, true}}) {
        TestHost h;
        StoreChoices(c.stored);
        ExportSettings settings = FreshSettings("Boxes");
        RunSettings(settings, [&](host::DialogSession& s) {
            EXPECT_EQ(s.Control(IDC_CREATE_BROLL).checked, c.stored.createBroll);
            EXPECT_EQ(s.Control(IDC_BROLL_SEPARATE).checked, c.separateChecked);
            EXPECT_EQ(s.Control(IDC_BROLL_SEPARATE).enabled, c.separateEnabled);
        });
    }
}

TEST(EdlOutputDialog, TitleWithALeadByteIsRefusedWithABeep) {
    TestHost h;
    // In code page 932 the byte 0x82 is the first half of a two-byte character, which is what
    // makes the title below unacceptable.
    host::SetCodePage(932);
    ExportSettings settings = FreshSettings("Kanji");
    const ExportSettings before = settings;
    int16_t result = RunSettings(settings, [](host::DialogSession& s) {
        s.Type(IDC_TITLE, "ab\x82\xA0");
        s.Click(IDC_OK);
        EXPECT_FALSE(s.Ended());
        EXPECT_EQ(CountShown("beep"), 1);
        EXPECT_EQ(CountShown("alert"), 0);
        EXPECT_EQ(s.Control(IDC_TITLE).selectedFirst, 0);
        // The refused title is selected as a whole, counted in bytes: a, b and the two bytes of
        // the last character.
        EXPECT_EQ(s.Control(IDC_TITLE).selectedLast, 4);
        // The refusal kept the dialog open, so it is left by Cancel, and the result is 1 with the
        // record untouched.
        s.Click(IDC_CANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);

    // The same bytes are ordinary characters in the default code page.
    host::SetCodePage(1252);
    RunSettings(settings, [](host::DialogSession& s) {
        s.Type(IDC_TITLE, "ab\x82\xA0");
        s.Click(IDC_OK);
        EXPECT_TRUE(s.Ended());
    });
    // Upper-casing changes the letters and leaves the two high bytes as they are.
    EXPECT_STREQ(settings.title, "AB\x82\xA0");
}

TEST(EdlOutputDialog, WipeCodesNotifiesTheHostAndLeavesEveryControl) {
    TestHost h;
    ExportSettings settings = FreshSettings("Wipes");
    RunSettings(settings, [](host::DialogSession& s) {
        // Typed first so that the snapshot differs from the opening state; a handler that refilled
        // the controls would then be caught.
        s.Type(IDC_TITLE, "typed");
        const std::vector<std::string> before = Snapshot(s);
        s.Click(IDC_WIPE_CODES);
        EXPECT_FALSE(s.Ended());
        EXPECT_EQ(Snapshot(s), before);
        ASSERT_EQ(host::Notices().size(), 1u);
        EXPECT_EQ(host::Notices()[0].code, 0x57495053u);
    });
}

TEST(EdlOutputDialog, CommandsDoNothingWithoutAttachedData) {
    TestHost h;
    ExportSettings settings = FreshSettings("Detached");
    int16_t result = RunSettings(settings, [](host::DialogSession& s) {
        // Takes the data away while the window stays open, so each command below has to find
        // nothing attached and return without effect.
        HostDetachDialogData(s.Window());
        s.Click(IDC_OK);
        s.Click(IDC_CANCEL);
        s.Type(IDC_START_TYPED, "02:00:00:00");
        s.Click(IDC_CREATE_BROLL);
        EXPECT_FALSE(s.Ended());
        EXPECT_EQ(s.Control(IDC_START_UNDERSTOOD).text, "01:00:00:00");
        // Still enabled, although a handled click on Create B-roll would have greyed it.
        EXPECT_TRUE(s.Control(IDC_BROLL_SEPARATE).enabled);
    });
    EXPECT_EQ(result, 1);  // closing the window ends it with 0
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(EdlOutputDialog, OkFillsTheBlockBothInTheChoicesAndTheSettingsCopy) {
    TestHost h;
    ExportSettings settings = FreshSettings("Block");
    RunSettings(settings, [](host::DialogSession& s) {
        s.Choose(IDC_AUDIO_MODE, "Audio Separately");
        s.Choose(IDC_LEVEL_NOTES, "Audio and Keys");
        s.Click(IDC_OK);
        // Read inside the lambda, after OK but before the session is finished, while the block is
        // still attached to the dialog.
        const SettingsDialogBlock& block = BlockOf(s);
        // The second line of the audio list is kept as 2 and the fourth line of the level list as
        // 4; the remaining three are the defaults.
        EXPECT_TRUE(SameChoices(block.preferences, ExportPreferences{2, 4, 0, 1, 1}));
        EXPECT_EQ(block.settings.audioMode, AUDIO_SEPARATELY);
        EXPECT_EQ(block.settings.levelNotes, LEVEL_NOTES_AUDIO_AND_KEYS);
    });
}

TEST(EdlOutputDialog, WithoutABlockTheRunTakesStoredChoicesAnEmptyTitleAndTheDefaultStart) {
    struct Case {
        int16_t rateCode;
        uint8_t dropFrame;
        int32_t frames;
    };
    for (const Case& c : {Case{1, 1, 107892}, Case{0, 0, 90000}}) {
        TestHost h;
        StoreChoices({2, 3, 1, 1, 0});
        bool dialogRan = false;
        ExportSettings settings = FreshSettings("NoBlock", c.rateCode);
        // Comes right before the run and after StoreChoices, so that the refused request is one
        // that the run itself makes.
        host::RefuseRequest(1);
        // The result is 0 even though no dialog was shown: the export goes on with the stored
        // choices instead of counting as cancelled.
        EXPECT_EQ(RunSettings(settings, [&](host::DialogSession&) { dialogRan = true; }), 0);
        EXPECT_FALSE(dialogRan);
        EXPECT_STREQ(settings.title, "");
        // The stored drop frame choice still applies by rate: 107892 at rate code 1, but a plain
        // 90000 at rate code 0.
        EXPECT_EQ(settings.startTimecode.frames, c.frames);
        EXPECT_EQ(settings.startTimecode.dropFrame, c.dropFrame);
        EXPECT_EQ(settings.startTimecode.rateCode, c.rateCode);
        EXPECT_EQ(settings.audioMode, AUDIO_SEPARATELY);
        EXPECT_EQ(settings.levelNotes, LEVEL_NOTES_KEYS);
        EXPECT_EQ(settings.createBroll, 1);
        EXPECT_EQ(settings.brollSeparate, 0);
        EXPECT_EQ(HostGetResourceModule(), kTestInstance);
        EXPECT_TRUE(HostBlocksReturned());
    }
}

}  // namespace
