// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Documents of more than 999 events: further lists, each a whole document in a file of its
// own (or, for a B-roll document in the main file, after the main document's last list).

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editlist/edit_list.h"
#include "edl/document.h"
#include "host/host.h"
#include "tests/edl/edl_fixture.h"

namespace {

namespace fs = std::filesystem;
using Lines_ = std::vector<std::string>;

// Builds long runs of ten-frame cuts, writes them with WriteEdlDocument and checks the files along
// with the notices, messages and save names the host recorded. A test first sets how many lists
// the host takes, then fills the chains, then calls WriteLists, which returns the decoded main
// files in order. The helpers pick edit lines, the title or one kind of notice out of the results.
// The two codes tell apart a further list that was written and events that were left out.
constexpr uint32_t kListWritten = 0x45444C50;  // 'EDLP'
constexpr uint32_t kLeftOut = 0x45444C58;      // 'EDLX'
// The ten spaces before title, creator and reel note lines, the same indent that
// EdlBytes::Indented adds.
const std::string kIndent(10, ' ');

class FurtherListsTest : public EdlFixture {
  protected:
    FurtherListsTest() {
        // Raised from the fixture's 64 before any event is made, since these tests append events
        // by the thousand.
        list_->recordsPerBlock = 12000;
        // Lower case on purpose or not, the title is expected as DEMO in the lists, because text
        // is folded on its way out.
        std::strcpy(settings_.title, "demo");
        settings_.startTimecode = kStart30;
        settings_.levelNotes = LEVEL_NOTES_NONE;
    }

    /// `count` cuts of ten frames from `first` on, each from the reel `reelOf(i)` gives.
    template <typename ReelOf>
    void Cuts(EventChain* chain, int first, int count, ReelOf reelOf) {
        for (int i = first; i < first + count; ++i) {
            // Event i covers frames 10i to 10i + 10, so the cuts join without gaps and i = 999
            // starts at frame 9,990. The clip record is 1 + i because 0 would make the first event
            // a gap.
            EditEvent* event = Append(chain, 1 + i, i * 10, i * 10 + 10);
            Source(event, reelOf(i), Tc(1, 0, 0, 0), 0);
        }
    }
    void Cuts(int count) {
        Cuts(&list_->bList, 0, count, [](int) { return "TAPE1"; });
    }

    fs::path MainPath(int list) const {
        return host_.dir() / (list == 1 ? "main.EDL" : "main_" + std::to_string(list) + ".EDL");
    }

    /// Writes the document with the first list in main.EDL; returns each list's lines.
    std::vector<Lines_> WriteLists() {
        settings_.mainFile = OpenOutput("main.EDL");
        // The path must name the file just opened: list 1 goes through the open file, while
        // further lists are expected beside this path.
        std::strcpy(settings_.mainFileSpec.path, MainPath(1).c_str());
        WriteEdlDocument(&list_->bList, &settings_, list_);
        // The first file is still open after the write and is closed here; further lists are read
        // by path, as the writer has closed them.
        std::vector<Lines_> lists = {Lines(CloseAndRead(settings_.mainFile))};
        // The search ends at the first number without a regular file. A directory under that name,
        // or a link to a device, ends it too, and the failure tests below depend on that.
        for (int n = 2; fs::is_regular_file(MainPath(n)); ++n) {
            lists.push_back(LinesOf(MainPath(n)));
        }
        return lists;
    }

    static Lines_ LinesOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Lines(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }

    /// The edit lines of a list: those that start with an event number.
    static Lines_ EditLines(const Lines_& lines) {
        Lines_ edits;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(edits),
                     [](const std::string& line) {
                         // An event number takes three columns and a space follows. Indented lines
                         // fail on the first character, and so does "BLOCK 001".
                         return line.size() > 4 && std::isdigit(uint8_t(line[0])) && line[3] == ' ';
                     });
        return edits;
    }

    static std::string TitleLine(const Lines_& lines) {
        // The first title wins, so for a file that holds several documents this gives the first
        // one's; the B-roll test counts titles itself for that reason.
        for (const std::string& line : lines) {
            if (line.rfind(kIndent + "TITLE: ", 0) == 0) {
                return line.substr(kIndent.size());
            }
        }
        return "";
    }

    static std::vector<host::Notice> NoticesOf(uint32_t code) {
        std::vector<host::Notice> found;
        // The notices keep the order in which the host recorded them, so the first one found for a
        // written list belongs to list 2.
        for (const host::Notice& notice : host::Notices()) {
            if (notice.code == code) {
                found.push_back(notice);
            }
        }
        return found;
    }
};

TEST_F(FurtherListsTest, EventsPast999GoOnInFurtherListsNumberedAgainFrom001) {
    host::SetMostLists(99);
    // TAPE2 is met first in event 1,000 and LATE only in event 1,500: one table for the whole
    // programme gives them the ids they have in list 1 and after it, in every list.
    Cuts(&list_->bList, 0, 2000, [](int i) {
        // Odd events from i = 999 on use TAPE2, so it first appears at the start of list 2, and
        // LATE appears once, at i = 1500.
        return i == 1500 ? "LATE" : i % 2 == 0 || i < 999 ? "TAPE1" : "TAPE2";
    });
    const std::vector<Lines_> lists = WriteLists();
    EXPECT_EQ(host::OpenFileCount(), 0);  // every further list's file is closed
    ASSERT_EQ(lists.size(), 3u);
    // 2,000 events fill two lists of 999 and leave 2 for the third.
    const size_t sizes[] = {999, 999, 2};
    const char* titles[] = {"TITLE: DEMO", "TITLE: DEMO  PART 2", "TITLE: DEMO  PART 3"};
    for (size_t n = 0; n < lists.size(); ++n) {
        SCOPED_TRACE("list " + std::to_string(n + 1));
        const Lines_& lines = lists[n];
        const Lines_ edits = EditLines(lines);
        ASSERT_EQ(edits.size(), sizes[n]);
        EXPECT_EQ(edits.front().substr(0, 4), "001 ");
        EXPECT_EQ(TitleLine(lines), titles[n]);
        // A whole document: leader, creator, ..., header, block line, ..., trailer.
        EXPECT_EQ(lines[2], kIndent + "@CREATED BY TOVAK VELLANOR 4.0");
        EXPECT_NE(std::find(lines.begin(), lines.end(), "BLOCK 001"), lines.end());
        EXPECT_EQ(Lines_(lines.end() - 4, lines.end()),
                  (Lines_{"", "", "", "<leader: 80 zero bytes>"}));
    }
    // Record times are the programme's: list 2 starts where list 1 ends.
    EXPECT_EQ(EditLines(lists[0]).back().substr(55), "01:05:32:20  01:05:33:00 ");
    // Frame 9,990 is 333 seconds at 30 frames, or 5 minutes 33 seconds after the 01:00:00:00
    // start. Column 55 is where the record in begins.
    EXPECT_EQ(EditLines(lists[1]).front().substr(55), "01:05:33:00  01:05:33:10 ");
    // The last event, i = 1999, starts at frame 19,990: 666 seconds and 10 frames, or 11:06:10
    // after the start.
    EXPECT_EQ(EditLines(lists[2]).back().substr(55), "01:11:06:10  01:11:06:20 ");
    EXPECT_EQ(EditLines(lists[1])[0].substr(4, 3), "002");  // TAPE2 keeps its id
    EXPECT_NE(std::find(lists[1].begin(), lists[1].end(), kIndent + "REEL 003 IS LATE"),
              lists[1].end());
    // Index 501 of list 2 is i = 999 + 501 = 1500, the LATE event. Its number is 502 because each
    // list counts from 001.
    EXPECT_EQ(EditLines(lists[1])[501].substr(0, 8), "502 003 ");

    const std::vector<host::Notice> written = NoticesOf(kListWritten);
    // Three lists give two notices, since the first list is not reported as a further one.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].path, MainPath(2).string());
    EXPECT_EQ(written[0].count, 999u);
    EXPECT_EQ(written[1].path, MainPath(3).string());
    EXPECT_EQ(written[1].count, 2u);
    EXPECT_EQ(written[1].document, 0);
    EXPECT_TRUE(NoticesOf(kLeftOut).empty());
    EXPECT_EQ(host::ProposedSaveNames(),
              (std::vector<std::string>{MainPath(2).string(), MainPath(3).string()}));
}

TEST_F(FurtherListsTest, AHostThatTakesNoFurtherListGetsTheFirst999AndTheNoticeOfTheRest) {
    // No limit is set here, so this runs with the test host's own default, which accepts no
    // further list.
    Cuts(2500);
    const std::vector<Lines_> lists = WriteLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(EditLines(lists[0]).size(), 999u);
    EXPECT_EQ(TitleLine(lists[0]), "TITLE: DEMO");
    const std::vector<host::Notice> leftOut = NoticesOf(kLeftOut);
    ASSERT_EQ(leftOut.size(), 1u);
    // 2,500 less the 999 written leaves 1,501.
    EXPECT_EQ(leftOut[0].count, 1501u);
    // In a notice of events left out, path holds the record time of the first missing event
    // instead of a file name.
    EXPECT_EQ(leftOut[0].path, "01:05:33:00");  // event 1,000 starts at frame 9,990
    EXPECT_TRUE(NoticesOf(kListWritten).empty());
    EXPECT_TRUE(host::ProposedSaveNames().empty());
}

TEST_F(FurtherListsTest, PastTheListsTheHostTakesTheRestIsLeftOutAndTold) {
    // The limit counts the first list as well: two lists hold 1,998 events, and 502 of the 2,500
    // remain.
    host::SetMostLists(2);
    Cuts(2500);
    const std::vector<Lines_> lists = WriteLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(EditLines(lists[1]).size(), 999u);
    const std::vector<host::Notice> leftOut = NoticesOf(kLeftOut);
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].count, 502u);
    EXPECT_EQ(leftOut[0].path, "01:11:06:00");  // event 1,999 starts at frame 19,980
    EXPECT_EQ(NoticesOf(kListWritten).size(), 1u);
}

TEST_F(FurtherListsTest, AtNinetyNineListsTheRestIsLeftOut) {
    // The host would take 200 lists, so the stop at 99 comes from the writer and not from the
    // host.
    host::SetMostLists(200);
    list_->recordsPerBlock = 10000;
    // That is 98,904 events: 99 full lists of 999 and three more.
    Cuts(99 * 999 + 3);
    const std::vector<Lines_> lists = WriteLists();
    ASSERT_EQ(lists.size(), 99u);
    EXPECT_EQ(TitleLine(lists.back()), "TITLE: DEMO  PART 99");
    EXPECT_EQ(EditLines(lists.back()).size(), 999u);
    const std::vector<host::Notice> leftOut = NoticesOf(kLeftOut);
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].count, 3u);
}

TEST_F(FurtherListsTest, AFurtherListsTitleGivesUpRoomForItsPart) {
    host::SetMostLists(99);
    const std::string seventy(70, 'T');
    // The title has 73 characters, three more than the 70 that the first list keeps, so XYZ is cut
    // off.
    std::strcpy(settings_.title, (seventy + "XYZ").c_str());
    // One event more than a list holds is the smallest count that starts a second list.
    Cuts(1000);
    const std::vector<Lines_> lists = WriteLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(TitleLine(lists[0]), "TITLE: " + seventy);
    // "  PART 2" takes 8 characters, so 62 of the title's remain and the whole stays at 70.
    EXPECT_EQ(TitleLine(lists[1]), "TITLE: " + std::string(62, 'T') + "  PART 2");
}

TEST_F(FurtherListsTest, AnUntitledFurtherListIsUntitledWithItsPart) {
    host::SetMostLists(99);
    settings_.title[0] = 0;
    Cuts(1000);
    const std::vector<Lines_> lists = WriteLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(TitleLine(lists[0]), "TITLE: UNTITLED");
    EXPECT_EQ(TitleLine(lists[1]), "TITLE: UNTITLED  PART 2");
}

TEST_F(FurtherListsTest, ABrollDocumentInTheMainFileFollowsTheLastMainList) {
    host::SetMostLists(99);
    settings_.createBroll = 1;
    // With this at zero the B-roll document goes into a main file instead of one of its own.
    settings_.brollSeparate = 0;
    Cuts(1000);
    Cuts(&list_->brollList, 0, 1001, [](int) { return "BROLL"; });
    const std::vector<Lines_> lists = WriteLists();
    ASSERT_EQ(lists.size(), 2u);
    auto titleAt = [](const Lines_& lines, const std::string& title) {
        // Whole lines are compared, so the plain B-REEL title does not also count the one that
        // ends in PART 2.
        return std::count(lines.begin(), lines.end(), kIndent + title);
    };
    EXPECT_EQ(titleAt(lists[0], "TITLE: DEMO  B-REEL"), 0);
    EXPECT_EQ(titleAt(lists[1], "TITLE: DEMO  B-REEL"), 1);
    EXPECT_EQ(titleAt(lists[1], "TITLE: DEMO  B-REEL  PART 2"), 1);
    // Both B-roll lists carry block number 002 in this shared file; the second does not move on to
    // 003. In a separate B-roll file the further list has BLOCK 001.
    EXPECT_EQ(std::count(lists[1].begin(), lists[1].end(), "BLOCK 002"), 2);
    // The main list's event, then 999 dubs and 2 dubs.
    EXPECT_EQ(EditLines(lists[1]).size(), 1u + 999u + 2u);
    EXPECT_TRUE(NoticesOf(kLeftOut).empty());
}

TEST_F(FurtherListsTest, FurtherBrollListsGoInFilesBesideTheBrollFile) {
    host::SetMostLists(99);
    settings_.createBroll = 1;
    settings_.brollSeparate = 1;
    Cuts(10);
    Cuts(&list_->brollList, 0, 1001, [](int) { return "BROLL"; });
    settings_.brollFile = OpenOutput("main.EDL.BREEL");
    const fs::path broll = host_.dir() / "main.EDL.BREEL";
    std::strcpy(settings_.brollFileSpec.path, broll.c_str());
    // The file is kept in a local variable, so closing it later does not depend on what the writer
    // leaves in settings_.
    HostFile brollFile = settings_.brollFile;
    const std::vector<Lines_> lists = WriteLists();
    // The ten main events fit in one list, and the further B-roll file does not match the names
    // WriteLists looks for.
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_EQ(host::OpenFileCount(), 1);  // the first B-roll list's, for the entry point
    const Lines_ first = Lines(CloseAndRead(brollFile));
    // The list number goes before the first dot of the name, so both endings are kept.
    const Lines_ second = LinesOf(host_.dir() / "main_2.EDL.BREEL");
    EXPECT_EQ(TitleLine(first), "TITLE: DEMO  B-REEL");
    EXPECT_EQ(TitleLine(second), "TITLE: DEMO  B-REEL  PART 2");
    EXPECT_EQ(EditLines(first).size(), 999u);
    ASSERT_EQ(EditLines(second).size(), 2u);
    EXPECT_NE(std::find(second.begin(), second.end(), "BLOCK 001"), second.end());
    const std::vector<host::Notice> written = NoticesOf(kListWritten);
    ASSERT_EQ(written.size(), 1u);
    // Document 1 is the B-roll; the main document's notices carry 0.
    EXPECT_EQ(written[0].document, 1);
    EXPECT_EQ(written[0].count, 2u);
}

TEST_F(FurtherListsTest, NoListIsStartedAfterOneThatFailed) {
    host::SetMostLists(99);
    // 2,500 events would need three lists, so there is a third one that must not be started.
    Cuts(2500);
    // List 2 goes to a device that takes no bytes; list 3 is never asked for.
    fs::create_symlink("/dev/full", MainPath(2));
    const std::vector<Lines_> lists = WriteLists();
    // The link leads to a device and not to a regular file, so WriteLists stops before list 2.
    // That the writer did try it shows in the proposed names below.
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(MainPath(2)));  // the link is written through, not replaced
    EXPECT_FALSE(fs::exists(MainPath(3)));
    EXPECT_EQ(host::ProposedSaveNames(), std::vector<std::string>{MainPath(2).string()});
    // Searching backwards from position 0 makes this a test of the beginning, so the message may
    // go on after the reason.
    EXPECT_EQ(host::WriteFailure().rfind(MainPath(2).string() + ": No space left on device", 0), 0u)
        << host::WriteFailure();
    EXPECT_EQ(EditLines(lists[0]).size(), 999u);  // the first list is whole
}

TEST_F(FurtherListsTest, AFurtherListThatCannotBeCreatedEndsTheDocument) {
    host::SetMostLists(99);
    Cuts(2500);
    // A directory that already has the name of list 2 makes creating the file fail, before any
    // byte is written to it.
    fs::create_directory(MainPath(2));
    const std::vector<Lines_> lists = WriteLists();
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_FALSE(fs::exists(MainPath(3)));
    const std::vector<host::ShownMessage> shown = host::ShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "file error");
    const std::vector<host::Notice> leftOut = NoticesOf(kLeftOut);
    ASSERT_EQ(leftOut.size(), 1u);
    // The events meant for list 2 count as left out too, so the number is the same as for a host
    // that takes no further list.
    EXPECT_EQ(leftOut[0].count, 1501u);
}

}  // namespace
