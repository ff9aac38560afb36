// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// ex-sony verify finds each kind of difference between a list and its timeline, naming the
// event and the record time.
#include <gtest/gtest.h>

#include <string>

#include "tests/import/sony_runs.h"

namespace {

const std::string kTimeline = EXSONY_SOURCE_DIR "/tests/data/sony/check.json";

/// The list of tests/data/sony/check.json as `ex-sony decode` prints it.
std::string CheckList(SonyRunFolder& folder) {
    std::string err;
    EXPECT_EQ(folder.Run("export '" + kTimeline + "' -o check.EDL --yes --no-broll", nullptr, &err),
              0)
        << err;
    std::string text;
    EXPECT_EQ(folder.Run("decode check.EDL", &text), 0);
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not leave the function, and replace would throw on npos, so when the text is
    // missing the list comes back unchanged with the failure recorded.
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(SonyVerify, TheListOfTheTimelineShowsIt) {
    SonyRunFolder folder;
    folder.Write("list.txt", CheckList(folder));
    std::string out, err;
    EXPECT_EQ(folder.Run("verify '" + kTimeline + "' check.EDL", &out, &err), 0) << out << err;
    EXPECT_EQ(folder.Run("verify '" + kTimeline + "' list.txt", &out, &err), 0) << out << err;
    EXPECT_EQ(out, "");
}

TEST(SonyVerify, EachDifferenceNamesItsEventAndTime) {
    struct Case {
        const char* name;
        std::string from, to;
        std::string difference;
    };
    // Ends with its newline so that the dropped event case removes the whole line, not just its
    // text.
    const std::string event2 =
        "002 001 V     C              01:00:02:20  01:00:04:20  01:00:02:20  01:00:04:20 \n";
    // The zero-length cut that the dissolve starts from. The dissolve case removes it together
    // with the start of the D line, whose later columns stay in place and whose 01:00 is the 30
    // frames of the message.
    const std::string fromLine =
        "003 001 V     C              01:00:04:20  01:00:04:20  01:00:04:20  01:00:04:20 \n";
    const Case kCases[] = {
        {"changed reel", "REEL 003 IS TAPE2", "REEL 003 IS TAPE3",
         "event 003 at 01:00:04:20: reel TAPE2 expected, TAPE3 in the list (V)"},
        {"source in moved by a frame", event2,
         "002 001 V     C              01:00:02:21  01:00:04:21  01:00:02:20  01:00:04:20 \n",
         "event 002 at 01:00:02:20: source 01:00:02:20 of TAPE1 expected, 01:00:02:21 in the "
         "list (V)"},
        {"dissolve made a cut", fromLine + "003 003 V     D        01:00 02:00:10:00",
         "003 003 V     C              02:00:10:00",
         "event 003 at 01:00:04:20: a dissolve of 30 frames expected, a cut in the list"},
        {"dropped event", event2, "",
         "event 002 at 01:00:02:20: reel TAPE1 expected, nothing in the list (V)"},
        {"key level", "KB   50", "KB   80",
         "event 001 at 01:00:00:20: key level 50% expected, 80% in the list"},
        {"speed", "DM+050", "DM+100",
         "event 004 at 01:00:10:00: speed 50% expected, normal speed in the list (V)"},
    };
    SonyRunFolder folder;
    const std::string list = CheckList(folder);
    for (const Case& c : kCases) {
        folder.Write("changed.txt", Replaced(list, c.from, c.to));
        std::string out, err;
        EXPECT_EQ(folder.Run("verify '" + kTimeline + "' changed.txt", &out, &err), 1)
            << c.name << ": " << out << err;
        // The newline pins the end of the message; other differences may be printed beside it.
        EXPECT_NE(out.find(c.difference + "\n"), std::string::npos) << c.name << ": " << out;
    }
}

TEST(SonyVerify, AListThatCannotBeReadIsAnInputError) {
    SonyRunFolder folder;
    folder.Write("bad.txt", "BLOCK 001\n001 001 V     C    01:00:00:00\n");
    std::string out, err;
    EXPECT_EQ(folder.Run("verify '" + kTimeline + "' bad.txt", &out, &err), 2);
    EXPECT_NE(err.find("bad.txt: line 2:"), std::string::npos) << err;
    EXPECT_EQ(folder.Run("verify '" + kTimeline + "' missing.EDL", &out, &err), 2);
    EXPECT_NE(err.find("missing.EDL"), std::string::npos) << err;
}

}  // namespace
