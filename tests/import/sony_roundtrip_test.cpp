// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Sony lists written, read back and written again: the same bytes, and verify finds the list
// shows its timeline.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/import/sony_runs.h"

namespace {

/// Every example and every timeline of the end-to-end tests: one test each, so that they can
/// run side by side.
const char* const kTimelines[] = {
    "examples/audio.json",
    "examples/broll.json",
    "examples/demo.json",
    "examples/film.json",
    "examples/keys.json",
    "examples/pal.json",
    "examples/interview.edl",
    "examples/interview.otio",
    "tests/data/documents/demo.json",
    // The timelines of the audio and keys end-to-end tests.
    "tests/data/e2e/nine-cuts.json",
    "tests/data/e2e/key-pair.json",
    "tests/data/sony/check.json",
};

// Each parameter is a timeline's path relative to the source folder. The fixture holds no state; a
// fresh SonyRunFolder for each set of options keeps the files of one run away from the next.
class SonyRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(SonyRoundTrip, ExportImportExportGivesTheSameBytesAndVerifies) {
    const std::string file = GetParam();
    const std::string path = std::string(EXSONY_SOURCE_DIR "/") + file;
    // Three audio placements, two B-roll placements and two kinds of notes make 12 round trips for
    // each timeline. A failed ASSERT ends the test, so the remaining combinations are then not
    // run.
    for (const std::string audio : {"follows", "separately", "at-end"}) {
        for (const std::string placement : {"--broll-separate", "--broll-in-main"}) {
            for (const std::string notes : {"none", "audio-and-keys"}) {
                const std::string name = file + " " + audio + " " + placement + " " + notes;
                SonyRunFolder folder;
                const std::string options =
                    "--yes --broll " + placement + " --audio " + audio + " --level-notes " + notes;
                std::string err;
                ASSERT_EQ(
                    folder.Run("export '" + path + "' -o a.EDL --broll-output a.BREEL " + options,
                               nullptr, &err),
                    0)
                    << name << ": " << err;
                // Goes by the file and not by the option, since the later commands can name a
                // B-roll list only if one was written.
                const bool separate = folder.Has("a.BREEL");
                const std::string broll = separate ? " --broll a.BREEL" : "";
                EXPECT_EQ(folder.Run("import a.EDL -o a.json" + broll, nullptr, &err), 0)
                    << name << ": " << err;
                std::string out;
                EXPECT_EQ(folder.Run("verify '" + path + "' a.EDL" + broll, &out, &err), 0)
                    << name << ": " << out << err;
                // A match has to be silent on standard output as well as give exit status 0.
                EXPECT_EQ(out, "") << name;
                // The second export reads the list itself, not a.json, and with the same options,
                // so a difference in the bytes comes from reading the list back.
                ASSERT_EQ(folder.Run("export a.EDL -o b.EDL --broll-output b.BREEL " + options +
                                         (separate ? " --broll-list a.BREEL" : ""),
                                     nullptr, &err),
                          0)
                    << name << ": " << err;
                std::string first, second;
                // The decoded texts serve only the failure message below; the comparison is on the
                // raw bytes.
                folder.Run("decode a.EDL", &first);
                folder.Run("decode b.EDL", &second);
                // EXPECT_TRUE on == keeps the raw bytes of both lists out of the message, which
                // EXPECT_EQ would print.
                EXPECT_TRUE(folder.Read("a.EDL") == folder.Read("b.EDL")) << name << "\n"
                                                                          << first << "\n"
                                                                          << second;
                // If neither export wrote a B-roll list, both read as empty and match; a list with
                // content on one side only fails.
                EXPECT_TRUE(folder.Read("a.BREEL") == folder.Read("b.BREEL")) << name;
                // What comes back shows the timeline.
                EXPECT_EQ(folder.Run("verify a.json b.EDL" +
                                         std::string(separate ? " --broll b.BREEL" : ""),
                                     &out, &err),
                          0)
                    << name << ": " << out << err;
            }
        }
    }
}

/// "examples_audio_json": the file's path as a test name.
std::string TimelineName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name) {
        // googletest takes only letters, digits and underscores in these names, and they must
        // differ. Paths that differ only in punctuation would get the same name. The cast is
        // needed because isalnum is undefined for negative values.
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

// Without this line the TEST_P body would run for no timeline at all.
INSTANTIATE_TEST_SUITE_P(Timelines, SonyRoundTrip, ::testing::ValuesIn(kTimelines), TimelineName);

}  // namespace

namespace {

// Has a suite name of its own because googletest does not let a TEST share one with a TEST_P
// fixture.
TEST(SonyRoundTripDropFrame, RecordTimesComeBackTheSame) {
    SonyRunFolder folder;
    // The quotes keep the shell from ending the command at the semicolon of the drop-frame time.
    const std::string options = " --yes --drop-frame --start '01:00:00;00'";
    std::string out, err;
    ASSERT_EQ(folder.Run("export '" EXSONY_SOURCE_DIR "/examples/demo.json' -o a.EDL" + options,
                         nullptr, &err),
              0)
        << err;
    ASSERT_EQ(folder.Run("export a.EDL -o b.EDL" + options, nullptr, &err), 0) << err;
    EXPECT_TRUE(folder.Read("a.EDL") == folder.Read("b.EDL"));
    EXPECT_EQ(folder.Run("verify '" EXSONY_SOURCE_DIR "/examples/demo.json' a.EDL", &out, &err), 0)
        << out << err;
    // Run without the drop-frame options, so the start time in the message has to come from the
    // list.
    EXPECT_EQ(folder.Run("import a.EDL", nullptr, &err), 0);
    EXPECT_NE(err.find("the programme starts at 01:00:00;00"), std::string::npos) << err;
}

}  // namespace
