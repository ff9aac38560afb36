// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The rate a CMX 3600 list is read at when --rate is not given: worked out from its time
// codes, said in one line, and --rate always wins.

#include <gtest/gtest.h>

#include <sstream>

#include "import/cmx_rate.h"
#include "tests/import/sony_list.h"

namespace {

// Checks how a list's frame rate is found, first on made-up lists and then through the whole
// program. Event() writes one cut on reel TAPE from four time codes, and the first test hands such
// lists to ChooseCmxRate and looks at the rate and the reason. The second test exports sample
// files with ExportFile and reads the chosen rate from standard error, then exports them again
// with --rate 30, where no choice is reported.
std::string Event(int number, const std::string& times) {
    // Adding 1000 and dropping the first digit pads the number to three digits: 1 gives 1001, then
    // 001. This holds for 0 to 999.
    std::string text = std::to_string(1000 + number).substr(1);
    return text + "  TAPE     V     C        " + times + "\n";
}

TEST(CmxRate, TheListsTimeCodesChooseTheRate) {
    struct Case {
        const char* name;
        std::string list;
        int rate;
        const char* reason;
    };
    // The first edit is 1:12 long on both sides at any rate. The second one decides: 00:20 to
    // 01:02 is 6 frames at 24, like its record side, but 7 at 25 and 12 at 30.
    const std::string agree24 = Event(1, "01:00:00:00 01:00:01:12 01:00:00:00 01:00:01:12") +
                                Event(2, "02:00:00:20 02:00:01:02 01:00:01:12 01:00:01:18");
    // Here the second source runs from 00:20 to 01:03, which is 8 frames at 25, like 01:12 to
    // 01:20 on the record side, but only 7 at 24.
    const std::string agree25 = Event(1, "01:00:00:00 01:00:01:12 01:00:00:00 01:00:01:12") +
                                Event(2, "02:00:00:20 02:00:01:03 01:00:01:12 01:00:01:20");
    const Case kCases[] = {
        {"lengths agree at 24", agree24, 24,
         "read at 24 frames per second: source and record lengths agree at 24 in 2 of 2 edits"},
        {"lengths agree at 25", agree25, 25, "agree at 25 in 2 of 2 edits"},
        {"a frame number of 25",
         agree24 + Event(3, "03:00:00:25 03:00:01:00 01:00:01:18 01:00:01:23"), 30,
         "read at 30 frames per second: line 3 has frame number 25"},
        {"a frame number of 24 rules 24 out",
         Event(1, "01:00:00:00 01:00:01:12 01:00:00:00 01:00:01:12") +
             Event(2, "02:00:00:20 02:00:01:03 01:00:01:12 01:00:01:20") +
             Event(3, "02:00:00:24 02:00:01:00 01:00:01:20 01:00:01:21"),
         25, "agree at 25 in 3 of 3 edits"},
        {"drop-frame time code", Event(1, "01:00:00;00 01:00:01;12 01:00:00;00 01:00:01;12"), 30,
         "line 1 has drop-frame time code"},
        {"a drop-frame FCM", "FCM: DROP FRAME\n" + agree24, 30, "line 1 says drop-frame"},
        {"lengths that agree at every rate",
         Event(1, "01:00:00:00 01:00:00:10 01:00:00:00 01:00:00:10"), 30,
         "no rate fits the list better than another (source and record lengths agree in 1 of "
         "1 edit at each)"},
        {"lengths that do not tell, and a frame number of 24",
         Event(1, "01:00:00:24 01:00:01:24 01:00:00:00 01:00:01:00"), 25,
         "read at 25 frames per second: line 1 has frame number 24 and no frame number is above "
         "it"},
        // An edit with a speed runs its source at another length: it does not count.
        {"an edit with a speed",
         agree24 + Event(3, "03:00:00:00 03:00:03:00 01:00:01:18 01:00:02:18") +
             "M2   TAPE       048.0                03:00:00:00\n",
         24, "agree at 24 in 2 of 2 edits"},
        {"no edit", "TITLE: EMPTY\n", 30, "no edit whose lengths tell its rate"},
    };
    for (const Case& c : kCases) {
        const cli::ListRateChoice choice = cli::ChooseCmxRate(c.list);
        EXPECT_EQ(choice.rate, c.rate) << c.name << ": " << choice.reason;
        // The reason is searched for a part, so a case may give just the words that matter to it.
        EXPECT_NE(choice.reason.find(c.reason), std::string::npos)
            << c.name << ": " << choice.reason;
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end of the text adds no empty line, so one message that ends in a newline
    // counts as one line.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// The 24 and 25 frames-per-second samples export without --rate with no warning: the only
/// line on standard error is the rate chosen, and every edit keeps the list's own source out.
TEST(CmxRate, ListsExportAtTheirOwnRateWithoutRate) {
    struct Sample {
        const char* file;
        const char* said;
        const char* firstLine;
    };
    const Sample kSamples[] = {
        {"no_spaces_test.edl",
         "read at 24 frames per second: source and record lengths agree at "
         "24 in 9 of 9 edits",
         "001 001 V     C              01:00:04:05  01:00:05:12  00:59:53:11  00:59:54:18"},
        {"25fps.edl", "read at 25 frames per second",
         "001 001 V     C              01:00:00:00  01:00:06:11  00:00:00:00  00:00:06:11"},
    };
    for (const Sample& sample : kSamples) {
        const std::string path = std::string(EXSONY_SOURCE_DIR) + "/tests/data/cmx/" + sample.file;
        int status = 0;
        std::string err;
        const std::string decoded = ExportFile(path, "--no-broll", status, err);
        ASSERT_EQ(status, 0) << err;
        const std::vector<std::string> said = Lines(err);
        // A warning would add a second line, so the count proves that there was none.
        ASSERT_EQ(said.size(), 1u) << err;
        EXPECT_NE(said[0].find(sample.said), std::string::npos) << err;
        const std::vector<SonyLine> lines = EditLines(decoded);
        ASSERT_FALSE(lines.empty()) << decoded;
        // The first 79 characters reach to the end of the record out; what follows on the line is
        // not compared.
        EXPECT_EQ(lines[0].text.substr(0, 79), sample.firstLine);

        // --rate wins: read at 30, the 24 fps list's lengths disagree and are warned.
        const std::string at30 = ExportFile(path, "--no-broll --rate 30", status, err);
        // Lengths that disagree are a warning and not an error, so the export still succeeds.
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(err.find("read at"), std::string::npos) << err;
        if (std::string(sample.file) == "no_spaces_test.edl") {
            EXPECT_NE(err.find("the record length is kept"), std::string::npos) << err;
        }
    }
}

}  // namespace
