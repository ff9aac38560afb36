// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Output files: the proposed names, the save dialogs' answers, creation afresh, failures.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/output_files.h"
#include "tests/settings/dialog_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks how output files are named, chosen, created and closed, first for the main and B-roll
// pair and then for further lists of the same export. A test queues the answers to the save
// dialogs, calls the chooser, and looks at the proposals and at the disk. Creation and replacement
// are separate steps: an existing regular file keeps its old contents until the new one is closed,
// so the tests close the files before they check sizes. A result of 0 leaves open files for the
// caller to close.
ExportSettings WithBroll(const char* name, bool createBroll, bool brollSeparate) {
    ExportSettings settings = FreshSettings(name);
    settings.createBroll = createBroll ? 1 : 0;
    settings.brollSeparate = brollSeparate ? 1 : 0;
    return settings;
}

// The flag says whether a B-roll file was opened too; without it brollFile is not touched. The
// final count catches a file that was opened but not expected.
void CloseFiles(const ExportSettings& settings, bool broll) {
    EXPECT_EQ(HostCloseFile(settings.mainFile), 0);
    if (broll) {
        EXPECT_EQ(HostCloseFile(settings.brollFile), 0);
    }
    EXPECT_EQ(host::OpenFileCount(), 0);
}

// Reads in binary so that bytes compare unchanged. A file that cannot be opened also gives an
// empty string.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(OutputFiles, DemoProposesDemoEdlAndDemoEdlBreelWhateverTheMainAnswer) {
    TestHost h;
    const fs::path main = h.dir() / "chosen.edl";
    const fs::path broll = h.dir() / "chosen-broll.edl";
    host::QueueSaveAnswer(main.string());
    host::QueueSaveAnswer(broll.string());
    ExportSettings settings = WithBroll("Demo", true, true);
    ASSERT_EQ(ChooseOutputFiles(&settings), 0);
    // Both proposals come from the project name, in capitals. The second adds .BREEL to the first
    // proposal, not to the path the user chose, which here is chosen.edl.
    EXPECT_EQ(host::ProposedSaveNames(), (std::vector<std::string>{"DEMO.EDL", "DEMO.EDL.BREEL"}));
    EXPECT_STREQ(settings.mainFileSpec.path, main.c_str());
    EXPECT_STREQ(settings.brollFileSpec.path, broll.c_str());
    CloseFiles(settings, true);
    EXPECT_TRUE(fs::is_regular_file(main));
    EXPECT_TRUE(fs::is_regular_file(broll));
}

TEST(OutputFiles, OneSaveDialogUnlessTheBrollGoesToAFileOfItsOwn) {
    // The pair false and true matters most: the separate switch has no effect while B-roll itself
    // is off.
    for (auto [createBroll, brollSeparate] :
         {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
        TestHost h;
        host::QueueSaveAnswer((h.dir() / "one.edl").string());
        ExportSettings settings = WithBroll("One", createBroll, brollSeparate);
        ASSERT_EQ(ChooseOutputFiles(&settings), 0);
        EXPECT_EQ(host::ProposedSaveNames().size(), 1u) << createBroll << brollSeparate;
        EXPECT_EQ(settings.brollFileSpec.path[0], 0);
        CloseFiles(settings, false);
    }
}

TEST(OutputFiles, ProposalFromAnOutsideNameStaysInTheCurrentFolder) {
    struct Case {
        std::string projectName;
        std::string proposal;
    };
    const std::string longName(300, 'x');
    const std::string kept(kLongestNameInFileName, 'X');
    // Slashes and control characters, including 0x7F, each become an underscore, while dots stay.
    // "../../etc/x" thus turns into one plain name, ".._.._ETC_X.EDL", that cannot lead to another
    // folder. An empty name leaves just the extension.
    for (const Case& c :
         {Case{"../../etc/x", ".._.._ETC_X.EDL"}, Case{"/abs/path", "_ABS_PATH.EDL"},
          Case{"tab\there\x7f", "TAB_HERE_.EDL"}, Case{"line\nend\r", "LINE_END_.EDL"},
          Case{"", ".EDL"}, Case{longName, kept + ".EDL"}}) {
        TestHost h;
        char name[kFileNameBuffer] = {};
        DefaultEdlFileName(c.projectName.c_str(), name);
        EXPECT_EQ(std::string(name), c.proposal) << c.projectName;
    }
}

TEST(OutputFiles, LongestNameStillTakesTheBrollExtension) {
    TestHost h;
    const std::string longName(400, 'y');
    host::QueueSaveAnswer((h.dir() / "a.edl").string());
    host::QueueSaveAnswer((h.dir() / "b.edl").string());
    ExportSettings settings = WithBroll(longName.c_str(), true, true);
    ASSERT_EQ(ChooseOutputFiles(&settings), 0);
    ASSERT_EQ(host::ProposedSaveNames().size(), 2u);
    // The name is cut to 249 characters to leave room for both endings: 249 + 4 for .EDL + 6 for
    // .BREEL = 259.
    EXPECT_EQ(host::ProposedSaveNames()[1], std::string(249, 'Y') + ".EDL.BREEL");
    EXPECT_EQ(host::ProposedSaveNames()[1].size(), 259u);
    CloseFiles(settings, true);
}

TEST(OutputFiles, ShorteningNeverSplitsADoubleByteCharacter) {
    TestHost h;
    // In code page 932 the byte 0x82 starts a two-byte character, so a cut must look at character
    // borders and not only count bytes.
    host::SetCodePage(932);
    // 248 single bytes, then a two-byte character that would end one byte past the limit.
    const std::string name = std::string(248, 'a') + "\x82\xA0" + "tail";
    char proposal[kFileNameBuffer] = {};
    DefaultEdlFileName(name.c_str(), proposal);
    // The limit is 249 bytes, and the character would take bytes 249 and 250. It is dropped whole,
    // which leaves 248 letters.
    EXPECT_EQ(std::string(proposal), std::string(248, 'A') + ".EDL");
}

TEST(OutputFiles, AnExistingFileIsReplacedByAnEmptyOne) {
    TestHost h;
    const fs::path existing = h.dir() / "old.edl";
    Write(existing, "old contents");
    host::QueueSaveAnswer(existing.string());
    ExportSettings settings = WithBroll("Old", false, false);
    ASSERT_EQ(ChooseOutputFiles(&settings), 0);
    // The new file is written beside the old one and takes its place when closed whole.
    EXPECT_EQ(Contents(existing), "old contents");
    CloseFiles(settings, false);
    EXPECT_EQ(fs::file_size(existing), 0u);
}

TEST(OutputFiles, ThroughASymbolicLinkTheFileItLeadsToIsReplacedAndTheLinkKept) {
    TestHost h;
    const fs::path target = h.dir() / "target.txt";
    const fs::path link = h.dir() / "link.edl";
    Write(target, "the old list");
    fs::create_symlink(target, link);
    host::QueueSaveAnswer(link.string());
    ExportSettings settings = WithBroll("Link", false, false);
    ASSERT_EQ(ChooseOutputFiles(&settings), 0);
    // The old list must survive until the close, even when it is reached through a link.
    EXPECT_EQ(Contents(target), "the old list") << "replaced only when closed whole";
    CloseFiles(settings, false);
    // Putting the new file in place of the link's own path would turn the link into a regular file
    // and leave the target stale.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(OutputFiles, CancellingTheMainDialogCreatesNothing) {
    TestHost h;
    // An empty optional stands for a user who cancels the dialog.
    host::QueueSaveAnswer(std::nullopt);
    ExportSettings settings = WithBroll("Cancel", true, true);
    EXPECT_EQ(ChooseOutputFiles(&settings), 1);
    // One proposal, though B-roll was asked for: the cancelled main dialog ends the choice before
    // the second one.
    EXPECT_EQ(host::ProposedSaveNames().size(), 1u);
    EXPECT_EQ(host::OpenFileCount(), 0);
    EXPECT_TRUE(fs::is_empty(h.dir()));
}

TEST(OutputFiles, CancellingTheBrollDialogLeavesTheMainFileCreated) {
    TestHost h;
    const fs::path main = h.dir() / "main.edl";
    host::QueueSaveAnswer(main.string());
    host::QueueSaveAnswer(std::nullopt);
    ExportSettings settings = WithBroll("Half", true, true);
    EXPECT_EQ(ChooseOutputFiles(&settings), 1);
    EXPECT_STREQ(settings.mainFileSpec.path, main.c_str());
    // Despite the result 1, the main file is still open here. A caller has to close it on this
    // path as well.
    CloseFiles(settings, false);
    EXPECT_TRUE(fs::is_regular_file(main));
}

TEST(OutputFiles, AFileThatCannotBeCreatedIsReportedWithItsPathAndReason) {
    struct Case {
        std::string answer;
        std::string reason;
    };
    // Both cases share one host, so messages add up and the newest is read with back().
    TestHost h;
    fs::create_directory(h.dir() / "folder");
    for (const Case& c : {Case{(h.dir() / "folder").string(), "is a directory"},
                          Case{(h.dir() / "missing" / "x.edl").string(), "No such file"}}) {
        host::QueueSaveAnswer(c.answer);
        ExportSettings settings = WithBroll("Fail", false, false);
        EXPECT_EQ(ChooseOutputFiles(&settings), 1);
        ASSERT_FALSE(host::ShownMessages().empty());
        const host::ShownMessage shown = host::ShownMessages().back();
        EXPECT_EQ(shown.kind, "file error");
        EXPECT_NE(shown.text.find(c.answer), std::string::npos) << shown.text;
        EXPECT_NE(shown.text.find(c.reason), std::string::npos) << shown.text;
        EXPECT_EQ(host::OpenFileCount(), 0);
    }
    // The failed attempt to create a file under the folder's name must not have removed the
    // folder.
    EXPECT_TRUE(fs::is_directory(h.dir() / "folder"));
}

TEST(OutputFiles, AFifoIsOpenedAsItIsNotRemoved) {
    TestHost h;
    const fs::path fifo = h.dir() / "pipe.edl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader keeps the writer's open from waiting.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    host::QueueSaveAnswer(fifo.string());
    ExportSettings settings = WithBroll("Fifo", false, false);
    ASSERT_EQ(ChooseOutputFiles(&settings), 0);
    CloseFiles(settings, false);
    close(reader);
    // Replacing the path, as is done for a regular file, would have cut off the reader.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace

TEST(FurtherListFiles, TheListNumberGoesBeforeTheNamesEnding) {
    TestHost h;
    struct Case {
        std::string first;
        int16_t list;
        std::string proposed;
    };
    // 3 for the folder, 252 for the name and 4 for the extension make 259, the longest path used
    // here. Adding "_2" therefore costs two letters, leaving 250, and "_10" costs three, leaving
    // 249.
    const std::string longName = "/x/" + std::string(252, 'n') + ".EDL";  // 259 characters
    // The number goes before the last extension, or before .EDL.BREEL taken as one ending in
    // either case. A dot in a folder name does not count, and a name that starts with its only dot
    // has no extension, so "/x/.EDL" gets the number at its end.
    for (const Case& c : {
             Case{"show.EDL", 2, "show_2.EDL"},
             Case{"/work/cuts/show.EDL", 3, "/work/cuts/show_3.EDL"},
             Case{"/work/DEMO.EDL.BREEL", 2, "/work/DEMO_2.EDL.BREEL"},
             Case{"demo.edl.breel", 99, "demo_99.edl.breel"},
             Case{"my.show.edl", 2, "my.show_2.edl"},
             Case{"/a.b/list", 2, "/a.b/list_2"},
             Case{"/x/.EDL", 2, "/x/.EDL_2"},
             Case{longName, 2, "/x/" + std::string(250, 'n') + "_2.EDL"},
             Case{longName, 10, "/x/" + std::string(249, 'n') + "_10.EDL"},
         }) {
        SCOPED_TRACE(c.first + " list " + std::to_string(c.list));
        char name[kFileNameBuffer] = {};
        ASSERT_TRUE(FurtherListFileName(c.first.c_str(), c.list, name));
        EXPECT_EQ(std::string(name), c.proposed);
    }
}

TEST(FurtherListFiles, ANameThatCannotBeShortenedEnoughIsRefused) {
    // The number goes in beside the extension, so only the name part may shrink; folder and
    // extension are kept.
    TestHost h;
    // The folder alone takes 256 characters: no name part is left to give up room.
    const std::string first = "/" + std::string(254, 'd') + "/x.EDL";
    char name[kFileNameBuffer] = {};
    EXPECT_FALSE(FurtherListFileName(first.c_str(), 2, name));
    // On refusal the buffer holds an empty string, not a half-built name.
    EXPECT_STREQ(name, "");
}

TEST(FurtherListFiles, ShorteningNeverSplitsADoubleByteCharacter) {
    TestHost h;
    host::SetCodePage(932);
    // The name part ends in a two-byte character that the shortening would cut in half.
    const std::string first = "/x/" + std::string(249, 'a') + "\x82\xA0" + "b.EDL";  // 259
    char name[kFileNameBuffer] = {};
    ASSERT_TRUE(FurtherListFileName(first.c_str(), 2, name));
    EXPECT_EQ(std::string(name), "/x/" + std::string(249, 'a') + "_2.EDL");
}

TEST(FurtherListFiles, AFurtherListIsProposedBesideTheFirstAndCreatedAfresh) {
    TestHost h;
    const fs::path first = h.dir() / "show.EDL";
    const fs::path second = h.dir() / "show_2.EDL";
    Write(second, "an old list");
    FileSpec reference = {};
    HostFile file = -1;
    // No answer is queued, and the host then accepts the proposed path, which is why reference
    // equals second below.
    ASSERT_EQ(ChooseFurtherListFile(first.c_str(), 0, 2, &reference, &file), 0);
    EXPECT_EQ(host::ProposedSaveNames(), std::vector<std::string>{second.string()});
    EXPECT_STREQ(reference.path, second.c_str());
    EXPECT_EQ(HostCloseFile(file), 0);
    EXPECT_EQ(Contents(second), "");  // replaced when closed

    // A cancelled dialog creates nothing.
    host::QueueSaveAnswer(std::nullopt);
    // This asks for list 3, whose file does not exist yet, so a file created by mistake would show
    // up.
    EXPECT_EQ(ChooseFurtherListFile(first.c_str(), 1, 3, &reference, &file), 1);
    EXPECT_FALSE(fs::exists(h.dir() / "show_3.EDL"));
    EXPECT_EQ(host::OpenFileCount(), 0);
}
