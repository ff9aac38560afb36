// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The export command run in-process against the statically linked module: the dialog's
// refusals as the program reports them, and the options as the dialog takes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/export_command.h"
#include "shell/export_request.h"
#include "tests/cli/program_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the export command inside the test process and checks its status, its messages, the files
// it leaves and the preferences it stores. The fixture writes a one-clip document and fills in the
// options; a test then changes options or host state, calls Run, and reads out_, err_ or Stored.
// Options and stored preferences last across the runs of one test, so a second Run starts from
// what the first one left.
class ExportCommand : public ::testing::Test {
  protected:
    ExportCommand() {
        document_ = (host_.dir() / "demo.json").string();
        // The unnamed stream closes at the end of this statement, so the document is complete on
        // disk before a run reads it.
        std::ofstream(document_) << OneClipDocument(30);
        options_.timeline = document_;
        // Both save dialogs are answered, so that nothing lands in the working folder.
        options_.output = (host_.dir() / "out.EDL").string();
        options_.brollOutput = (host_.dir() / "out.BREEL").string();
    }

    int Run() {
        // Both streams are emptied first, so they hold the output of the latest run alone.
        out_.str("");
        err_.str("");
        return cli::RunExport(options_, {&XEXPORT, kTestInstance, &XRESOURCES}, out_, err_);
    }

    ExportPreferences Stored() {
        // Zeroed because a failed read does not stop the test: the caller still compares these
        // fields.
        ExportPreferences stored = {};
        EXPECT_EQ(HostPreferences(kPreferencesOwner, kPreferencesRead, kPreferencesKind,
                                  kPreferencesId, &stored, sizeof stored),
                  0);
        return stored;
    }

    TestHost host_;
    std::string document_;
    cli::ExportOptions options_;
    std::ostringstream out_, err_;
};

TEST_F(ExportCommand, ATitleTheDialogRefusesIsAnInputErrorNamingIt) {
    host::SetCodePage(932);  // é is 0xE9, a lead byte there
    options_.title = "Caf\xC3\xA9";
    EXPECT_EQ(Run(), 2);
    EXPECT_NE(err_.str().find("--title \"Caf\xC3\xA9\""), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("double-byte"), std::string::npos) << err_.str();
    EXPECT_TRUE(host::ProposedSaveNames().empty());
    EXPECT_FALSE(fs::exists(*options_.output));
    EXPECT_TRUE(HostBlocksReturned());

    // The same title under another code page goes through, which pins the refusal on the code
    // page.
    host::SetCodePage(1252);
    EXPECT_EQ(Run(), 0) << err_.str();
}

TEST_F(ExportCommand, ADeclinedWarningLeavesTheDialogUnconfirmed) {
    options_.broll = true;
    options_.brollSeparate = false;
    // Queued before the run that will ask; 2 is the answer that declines.
    host::QueueAlertAnswer(2);
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err_.str().find("not confirmed"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(*options_.output));
    EXPECT_TRUE(HostBlocksReturned());
}

TEST_F(ExportCommand, EachOptionValueChoosesItsListItem) {
    struct Case {
        const char* audio;
        int16_t audioMode;
        const char* levelNotes;
        int16_t levelNotesValue;
    };
    // The expected numbers count list items from 1. Four level-note values meet three audio
    // values, so "follows" appears twice.
    for (const Case& c : {Case{"follows", 1, "none", 1}, Case{"separately", 2, "audio", 2},
                          Case{"at-end", 3, "keys", 3}, Case{"follows", 1, "audio-and-keys", 4}}) {
        options_.audio = c.audio;
        options_.levelNotes = c.levelNotes;
        ASSERT_EQ(Run(), 0) << err_.str();
        EXPECT_EQ(Stored().audioMode, c.audioMode) << c.audio;
        EXPECT_EQ(Stored().levelNotes, c.levelNotesValue) << c.levelNotes;
    }
}

TEST_F(ExportCommand, OptionsNotGivenLeaveTheStoredChoices) {
    options_.dropFrame = true;
    options_.levelNotes = "keys";
    ASSERT_EQ(Run(), 0) << err_.str();
    // An option that is reset counts as not given, which differs from false: the 1 and the 3
    // stored by the first run must survive the second.
    options_.dropFrame.reset();
    options_.levelNotes.reset();
    options_.audio = "separately";
    ASSERT_EQ(Run(), 0) << err_.str();
    ExportPreferences stored = Stored();
    EXPECT_EQ(stored.dropFrame, 1);
    EXPECT_EQ(stored.levelNotes, 3);
    EXPECT_EQ(stored.audioMode, 2);
    // Holds the second run's report alone, the B-roll path before the main one.
    EXPECT_EQ(out_.str(), *options_.brollOutput + "\n" + *options_.output + "\n");
}

TEST_F(ExportCommand, AnUnusedBrollOutputIsPointedOut) {
    options_.broll = false;
    EXPECT_EQ(Run(), 0) << err_.str();
    EXPECT_NE(err_.str().find("--broll-output was not used"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(*options_.brollOutput));
}

}  // namespace
