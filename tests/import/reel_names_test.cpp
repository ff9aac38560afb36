// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Reel names as the list keeps them (15 characters up to the first space, upper case):
// different reels that become one name are warned of before the export, whatever the input,
// and --reel-map renames reels first.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cli/exit_status.h"
#include "cli/list_reels.h"
#include "cli/reel_map.h"
#include "tests/import/sony_list.h"

namespace {

namespace fs = std::filesystem;

TEST(ReelNames, TheListKeepsFifteenCharactersUpToTheFirstSpaceInUpperCase) {
    // The cut at the space comes first here, well before 15 characters are reached. A name that
    // starts with a space therefore becomes empty, as the last case shows.
    EXPECT_EQ(cli::ListReelName("CAM A"), "CAM");
    EXPECT_EQ(cli::ListReelName("A_VERY_LONG_REEL_NAME_1"), "A_VERY_LONG_REE");
    EXPECT_EQ(cli::ListReelName("tape7"), "TAPE7");
    EXPECT_EQ(cli::ListReelName("caf\xE9"), "CAF\xC9");  // Windows-1252 é in upper case
    EXPECT_EQ(cli::ListReelName(" LEAD"), "");
}

TEST(ReelNames, AReelMapIsReadLineByLine) {
    const std::vector<cli::ReelRename> renames =
        cli::ParseReelMap("# camera reels\nCAM A\tCAMA\r\n\nCaf\xC3\xA9 tape\tCAFE\n", "reels.txt");
    ASSERT_EQ(renames.size(), 2u);
    EXPECT_EQ(renames[0].line, 2u);
    EXPECT_EQ(renames[0].source, "CAM A");
    EXPECT_EQ(renames[0].list, "CAMA");
    EXPECT_EQ(renames[1].source, "Caf\xE9 tape");  // as the tree stores it (Windows-1252)

    struct Case {
        const char* name;
        std::string text;
        // A part of the expected message, not all of it; the line number in it is what lets the
        // user find the entry.
        const char* message;
    };
    // A list name must survive the list's own rule unchanged: CAMERA_A_LONG_NAME has 18 characters
    // and CAM 1 would end at its space, so both are refused rather than shortened. A source may
    // appear once, and the message names both lines.
    const Case kCases[] = {
        {"no tab", "OK\tFINE\nCAM A CAMA\n", "reels.txt: line 2: \"CAM A CAMA\" is not"},
        {"two tabs", "CAM A\tCAMA\tX\n", "reels.txt: line 1:"},
        {"no source", "\tCAMA\n", "reels.txt: line 1:"},
        {"no list name", "CAM A\t\n", "reels.txt: line 1:"},
        {"a list name the list would cut", "CAM A\tCAMERA_A_LONG_NAME\n",
         "reels.txt: line 1: the list reel name \"CAMERA_A_LONG_NAME\" would be cut"},
        {"a space in the list name", "CAM A\tCAM 1\n", "would be cut"},
        {"a source twice", "CAM A\tA\nCAM B\tB\nCAM A\tC\n",
         "reels.txt: line 3: the reel \"CAM A\" is renamed on line 1 already"},
        {"a character the code page lacks", "CAM A\t\xE4\xB8\xAD\n", "reels.txt: line 1:"},
    };
    for (const Case& c : kCases) {
        try {
            cli::ParseReelMap(c.text, "reels.txt");
            // Reached only if the map was accepted. An exception other than UsageError is not
            // caught here and fails the test as well.
            ADD_FAILURE() << c.name << ": read";
        } catch (const cli::UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

/// The same two reels, `first` and `second`, in each kind of input.
struct Input {
    const char* kind;
    const char* file;
    std::string text;
};

// Source in 108000 is one hour at 30 frames a second, the same as the tape start 01:00:00:00.
// Files 3 and 4 have clips but no record, and their reels would both become UNUSED, so a warning
// about them would show that unused files are looked at. The names go into the JSON as they are
// and must not need escaping.
std::string Document(const std::string& first, const std::string& second) {
    return R"({"name": "REELS", "frameRate": 30,
  "files": [{"key": 1, "reel": ")" +
           first + R"(", "tapeStart": "01:00:00:00"},
            {"key": 2, "reel": ")" +
           second + R"(", "tapeStart": "01:00:00:00"},
            {"key": 3, "reel": "UNUSED A", "tapeStart": "01:00:00:00"},
            {"key": 4, "reel": "UNUSED B", "tapeStart": "01:00:00:00"}],
  "clips": [{"key": 1, "file": 1, "sourceIn": 108000}, {"key": 2, "file": 2, "sourceIn": 108000},
            {"key": 3, "file": 3}, {"key": 4, "file": 4}],
  "tracks": [{"key": 0, "records": [{"clip": 1, "in": 0, "out": 30}, {"clip": 2, "in": 30, "out": 60}]}]})";
}

// Two cuts of one second each, back to back on the record side and both from 01:00:00:00 of their
// own reel. Reel names stand between spaces, so they cannot hold one themselves.
std::string List(const std::string& first, const std::string& second) {
    return "TITLE: REELS\nFCM: NON-DROP FRAME\n"
           "001  " +
           first +
           " V     C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
           "002  " +
           second + " V     C        01:00:00:00 01:00:01:00 01:00:01:00 01:00:02:00\n";
}

// The frame offset `at` moves the source start only: 30 gives 108030, which is 01:00:01:00 at 30
// frames a second. Where the clip falls on the record side comes from its place in the track.
std::string Clip(const std::string& reel, int at) {
    return R"({"OTIO_SCHEMA": "Clip.2", "name": "c", "metadata": {"cmx_3600": {"reel": ")" + reel +
           R"("}}, "source_range": {"OTIO_SCHEMA": "TimeRange.1",
      "start_time": {"OTIO_SCHEMA": "RationalTime.1", "value": )" +
           std::to_string(108000 + at) + R"(, "rate": 30},
      "duration": {"OTIO_SCHEMA": "RationalTime.1", "value": 30, "rate": 30}}})";
}

std::string Timeline(const std::string& first, const std::string& second) {
    return R"({"OTIO_SCHEMA": "Timeline.1", "name": "REELS",
  "tracks": {"OTIO_SCHEMA": "Stack.1", "children": [{"OTIO_SCHEMA": "Track.1", "kind": "Video",
    "children": [)" +
           Clip(first, 0) + ", " + Clip(second, 30) + "]}]}}";
}

// The file names matter as well as the texts, since the warnings are expected to start with them.
std::vector<Input> Inputs(const std::string& first, const std::string& second) {
    return {{"document", "reels.json", Document(first, second)},
            {"CMX list", "reels.edl", List(first, second)},
            {"timeline", "reels.otio", Timeline(first, second)}};
}

/// The text in a file of the test's own folder (ctest runs tests side by side).
fs::path Written(const std::string& name, const std::string& text) {
    // The folder is named after the running test, so two tests can write the same file name
    // without overwriting each other. This works only inside a test, as there is no current test
    // info outside one.
    const fs::path folder = fs::path(::testing::TempDir()) /
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder);
    const fs::path path = folder / name;
    // Binary mode keeps the line ends exactly as given. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before the path is handed to an export.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

/// The distinct reel names of the list's REEL notes, in order.
std::vector<std::string> ReelNotes(const std::string& decoded) {
    std::vector<std::string> reels;
    for (const std::string& line : LinesWithoutTitle(decoded)) {
        if (line.find("REEL ") != std::string::npos && line.find(" IS ") != std::string::npos) {
            // The 4 is the length of " IS ", so what remains is the rest of the line: a note
            // ending in "IS LONG1" gives LONG1.
            const std::string reel = line.substr(line.find(" IS ") + 4);
            // A reel noted more than once is kept at its first place, so the tests can compare the
            // result with an exact list.
            if (std::find(reels.begin(), reels.end(), reel) == reels.end()) {
                reels.push_back(reel);
            }
        }
    }
    return reels;
}

TEST(ReelNames, ReelsThatBecomeOneNameAreWarnedInEveryInput) {
    // A document keeps "CAM A" as it is; a CMX list cannot hold a space in a reel name.
    for (const Input& input : Inputs("A_VERY_LONG_REEL_NAME_1", "A_VERY_LONG_REEL_NAME_2")) {
        int status = 0;
        std::string err;
        const std::string decoded =
            ExportFile(Written(input.file, input.text).string(), "--no-broll", status, err);
        ASSERT_EQ(status, 0) << input.kind << ": " << err;
        // The warning must give the names as the input had them, since the shortened name alone
        // would not tell the user which reels to rename.
        EXPECT_NE(err.find(std::string(input.file) +
                           ": the reels \"A_VERY_LONG_REEL_NAME_1\" and "
                           "\"A_VERY_LONG_REEL_NAME_2\" both become reel A_VERY_LONG_REE"),
                  std::string::npos)
            << input.kind << ": " << err;
        // Both reels end as one name in the list itself, so the warning describes what was really
        // written.
        EXPECT_EQ(ReelNotes(decoded), std::vector<std::string>{"A_VERY_LONG_REE"})
            << input.kind << ": " << decoded;
    }
    int status = 0;
    std::string err;
    // Here the names meet at the space and not at 15 characters. Only the warning is of interest,
    // so the decoded list is not used.
    ExportFile(Written("cams.json", Document("CAM A", "CAM B")).string(), "--no-broll", status,
               err);
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(err.find("the reels \"CAM A\" and \"CAM B\" both become reel CAM"), std::string::npos)
        << err;
    // Files no record uses are not warned of.
    EXPECT_EQ(err.find("UNUSED"), std::string::npos) << err;
}

TEST(ReelNames, AReelMapRenamesReelsInEveryInput) {
    const fs::path map =
        Written("reels.map", "A_VERY_LONG_REEL_NAME_1\tLONG1\nA_VERY_LONG_REEL_NAME_2\tLONG2\n");
    // These list names differ only in case, and each is valid on its own. They meet once the list
    // puts them in upper case, so the check for equal names has to come after the renaming.
    const fs::path merging =
        Written("merging.map", "A_VERY_LONG_REEL_NAME_1\tOTHER\nA_VERY_LONG_REEL_NAME_2\tother\n");
    for (const Input& input : Inputs("A_VERY_LONG_REEL_NAME_1", "A_VERY_LONG_REEL_NAME_2")) {
        const std::string file = Written(input.file, input.text).string();
        int status = 0;
        std::string err;
        const std::string decoded =
            ExportFile(file, "--no-broll --reel-map " + map.string(), status, err);
        ASSERT_EQ(status, 0) << input.kind << ": " << err;
        EXPECT_EQ(err.find("both become"), std::string::npos) << input.kind << ": " << err;
        EXPECT_EQ(ReelNotes(decoded), (std::vector<std::string>{"LONG1", "LONG2"}))
            << input.kind << ": " << decoded;

        // Mapped names that still become one are warned of, with the names they had.
        ExportFile(file, "--no-broll --reel-map " + merging.string(), status, err);
        // Reels that become one name are a warning and not an error: the export still succeeds.
        ASSERT_EQ(status, 0) << input.kind << ": " << err;
        EXPECT_NE(err.find("the reels \"A_VERY_LONG_REEL_NAME_1\" (renamed OTHER) and "
                           "\"A_VERY_LONG_REEL_NAME_2\" (renamed other) both become reel OTHER"),
                  std::string::npos)
            << input.kind << ": " << err;
    }
    // An imported timeline writes "CAM A" as CAM_A: the map names it as the timeline does.
    int status = 0;
    std::string err;
    // The map spells one reel with a space, as the timeline has it, and the other as CAM_B, as the
    // import writes it. Both renames must take effect.
    const std::string decoded = ExportFile(
        Written("cams.otio", Timeline("CAM A", "CAM B")).string(),
        "--no-broll --reel-map " + Written("cams.map", "CAM A\tCAMA\nCAM_B\tCAMB\n").string(),
        status, err);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(ReelNotes(decoded), (std::vector<std::string>{"CAMA", "CAMB"})) << decoded;
}

TEST(ReelNames, ABadReelMapIsAnInputErrorNamingTheLine) {
    const std::string file = Written("reels.edl", List("TAPE1", "TAPE2")).string();
    int status = 0;
    std::string err;
    // The second line has a space where the tab should be, so the first line being good must not
    // let the export go on.
    const std::string decoded = ExportFile(
        file, "--no-broll --reel-map " + Written("bad.map", "TAPE1\tT1\nTAPE2 T2\n").string(),
        status, err);
    // A map that cannot be read stops the export with status 2 and no list, so no list with half
    // of the renames comes out.
    EXPECT_EQ(status, 2) << err;
    EXPECT_NE(err.find("bad.map: line 2:"), std::string::npos) << err;
    EXPECT_TRUE(decoded.empty());
    ExportFile(file, "--no-broll --reel-map " + Written("stale.map", "TAPE9\tT9\n").string(),
               status, err);
    // A rename that matches no reel is milder than a malformed line: the export succeeds, and a
    // warning names the line of the map.
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(err.find("stale.map: line 1: the timeline has no reel \"TAPE9\" to rename"),
              std::string::npos)
        << err;
}

}  // namespace
