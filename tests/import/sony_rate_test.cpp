// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The rate a Sony list is read at without --rate: the one at which its own source and record
// lengths agree (with its B-roll list's), said in the import's notes; --rate always wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/sony_reader.h"
#include "tests/import/sony_runs.h"

namespace {

/// A decoded list of cuts from reel 001, one edit line per "SI SO RI RO" text.
std::string List(const std::vector<std::string>& times) {
    std::string text =
        "          TITLE: RATE\n"
        "          REEL 001 IS TAPE1\n"
        "EDT REL MODE  TYP P S   T     P-VTR IN     P-VTR OUT    R-VTR IN     R-VTR OUT\n"
        "\n"
        "BLOCK 001\n";
    int number = 1;
    for (const std::string& line : times) {
        const std::string digits = std::to_string(1000 + number++).substr(1);
        // The four time codes with two spaces between them, from column 29.
        std::string fields;
        for (size_t at = 0; at < line.size(); at += 12) {
            fields += line.substr(at, 11) + (at + 12 < line.size() ? "  " : " ");
        }
        text += digits + " 001 V     C              " + fields + "\n";
    }
    return text;
}

bool AnyContains(const std::vector<std::string>& notes, const std::string& part) {
    for (const std::string& note : notes) {
        if (note.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string Notes(const cli::ImportResult& result) {
    std::string all;
    for (const std::string& note : result.notes) {
        all += note + "\n";
    }
    return all;
}

TEST(SonyRate, TheListsOwnLengthsChooseTheRate) {
    struct Case {
        const char* name;
        std::string list;
        int rate;
        const char* note;
        int given;  // a --rate the list can be read at
    };
    const Case kCases[] = {
        // 20 to 2:04 and 0 to 1:08 are both 32 frames at 24 only; no frame number above 20.
        {"a 24 fps list",
         List({"01:00:00:20 01:00:02:04 01:00:00:00 01:00:01:08",
               "02:00:10:00 02:00:10:22 01:00:01:08 01:00:02:06"}),
         24,
         "the list is read at 24 frames per second: source and record lengths agree at 24 in 2 "
         "of 2 edits",
         30},
        // 15 to 1:05 and 0 to 15 are both 15 frames at 25 only.
        {"a 25 fps list without a frame number 24",
         List({"10:00:00:15 10:00:01:05 01:00:00:00 01:00:00:15",
               "10:00:20:00 10:00:24:00 01:00:00:15 01:00:04:15"}),
         25, "read at 25 frames per second: source and record lengths agree at 25 in 2 of 2", 24},
        // Whole seconds agree at every rate: nothing tells, and the note says to give --rate.
        {"a list on whole seconds",
         List({"10:00:10:00 10:00:15:00 01:00:00:00 01:00:05:00",
               "11:01:00:00 11:01:07:00 01:00:05:00 01:00:12:00"}),
         30,
         "the list is read at 30 frames per second: no rate fits the list better than another "
         "(source and record lengths agree in 2 of 2 edits at each); give --rate if the list is "
         "at another",
         25},
        // The same with a frame number 24, which 24 does not count and 30 would pass by.
        {"lengths that do not tell, and a frame number 24",
         List({"10:00:10:24 10:00:15:24 01:00:00:00 01:00:05:00"}), 25,
         "read at 25 frames per second: line 6 has frame number 24 and no frame number is above "
         "it",
         30},
        {"a frame number above 24",
         List({"01:00:00:20 01:00:02:04 01:00:00:00 01:00:01:08",
               "02:00:00:27 02:00:01:00 01:00:01:08 01:00:01:11"}),
         30, "read at 30 frames per second: line 7 has frame number 27", 30},
        {"drop-frame time codes", List({"01:00:00;20 01:00:02;04 01:00:00;00 01:00:01;08"}), 30,
         "read at 30 frames per second: line 6 has drop-frame time code", 30},
    };
    for (const Case& c : kCases) {
        const cli::ImportResult result = cli::ImportSony(c.list, "rate.EDL", {});
        EXPECT_EQ(result.document.value("frameRate", 0), c.rate) << c.name << "\n" << Notes(result);
        EXPECT_TRUE(AnyContains(result.notes, c.note)) << c.name << "\n" << Notes(result);

        // --rate wins, and then nothing is said about the rate.
        cli::SonyImportOptions given;
        given.read.rate = c.given;
        const cli::ImportResult read = cli::ImportSony(c.list, "rate.EDL", given);
        EXPECT_EQ(read.document.value("frameRate", 0), c.given) << c.name;
        EXPECT_FALSE(AnyContains(read.notes, "read at")) << c.name << "\n" << Notes(read);
    }
}

// A 25 fps programme on whole seconds whose dissolve joins two clips of one reel: the main
// list agrees at every rate, but the dub on the B reel, padded by ten frames each side, is of
// the same length in source and record only at 25. Read with its B-roll list, in the same
// file or in its own, the list is at 25; verify needs no --rate either.
const char* kNews = R"({"name": "News", "frameRate": 25,
 "files": [{"key": 1, "reel": "NEWS1", "tapeStart": "10:00:00:00"},
           {"key": 9, "module": "XFADE.FX"}],
 "modules": {"XFADE.FX": "Cross Dissolve"},
 "clips": [{"key": 1, "file": 1, "sourceIn": 250}, {"key": 2, "file": 1, "sourceIn": 1500},
           {"key": 9, "file": 9}],
 "tracks": [
  {"key": 0, "records": [{"clip": 1, "in": 0, "out": 125}]},
  {"key": 1, "records": [{"clip": 2, "in": 100, "out": 250}]},
  {"key": 3, "records": [{"clip": 9, "in": 100, "out": 125,
                          "effect": {"code": "DISS", "direction": 0}}]}]})";

TEST(SonyRate, AListOnWholeSecondsIsReadAtTheRateItsBrollDubsShow) {
    SonyRunFolder folder;
    folder.Write("news.json", kNews);
    std::string out, err;
    ASSERT_EQ(
        folder.Run("export news.json -o in-main.EDL --yes --broll --broll-in-main", nullptr, &err),
        0)
        << err;
    ASSERT_EQ(folder.Run("export news.json -o own.EDL --broll-output own.BREEL --yes --broll "
                         "--broll-separate",
                         nullptr, &err),
              0)
        << err;

    const cli::ImportResult inMain = cli::ImportSony(folder.Read("in-main.EDL"), "in-main.EDL", {});
    EXPECT_EQ(inMain.document.value("frameRate", 0), 25) << Notes(inMain);
    EXPECT_TRUE(AnyContains(inMain.notes,
                            "the list is read at 25 frames per second: source and "
                            "record lengths agree at 25 in 3 of 3 edits"))
        << Notes(inMain);

    cli::SonyImportOptions withBroll;
    withBroll.broll = folder.Read("own.BREEL");
    withBroll.brollName = "own.BREEL";
    const cli::ImportResult own = cli::ImportSony(folder.Read("own.EDL"), "own.EDL", withBroll);
    EXPECT_EQ(own.document.value("frameRate", 0), 25) << Notes(own);
    EXPECT_TRUE(AnyContains(own.notes,
                            "the list and its B-roll list are read at 25 frames per "
                            "second: source and record lengths agree at 25 in 3 of 3"))
        << Notes(own);

    // The main list alone does not tell.
    const cli::ImportResult alone = cli::ImportSony(folder.Read("own.EDL"), "own.EDL", {});
    EXPECT_EQ(alone.document.value("frameRate", 0), 30) << Notes(alone);
    EXPECT_TRUE(AnyContains(alone.notes, "no rate fits the list better than another"))
        << Notes(alone);

    EXPECT_EQ(folder.Run("verify news.json own.EDL --broll own.BREEL", &out, &err), 0)
        << out << err;
    EXPECT_EQ(folder.Run("verify news.json in-main.EDL", &out, &err), 0) << out << err;
    // Exported again as read, the list comes back the same.
    ASSERT_EQ(folder.Run("export own.EDL --broll-list own.BREEL -o again.EDL --broll-output "
                         "again.BREEL --yes --broll --broll-separate",
                         nullptr, &err),
              0)
        << err;
    EXPECT_TRUE(folder.Read("again.EDL") == folder.Read("own.EDL"));
    EXPECT_TRUE(folder.Read("again.BREEL") == folder.Read("own.BREEL"));
}

}  // namespace
