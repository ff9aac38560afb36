// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Files: what can be created, what OpenFile removes and opens, failed writes, the save dialog.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <fstream>
#include <sstream>

#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

// Checks the file calls of the host against real files, links, pipes, sockets and devices in a
// test folder. Creating a regular file gathers the bytes in a temporary beside it, and closing the
// handle puts that in place, so the old content survives until then and after a failure. Special
// files are opened and written directly. The first write failure is kept for the whole process
// until a reset, as are the open handles. The save dialog is answered from a queue that the tests
// fill beforehand.
constexpr uint16_t kCreate = OF_CREATE | OF_READWRITE;

// A file that can't be opened also gives an empty string, so an empty result alone doesn't prove
// that the file exists. Tests that care look at the folder's names too.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Touch(const fs::path& file, const std::string& content = "old") {
    // The unnamed stream is destroyed at the end of the statement, so the content is written out
    // before the next line of the test runs.
    std::ofstream(file, std::ios::binary) << content;
}

/// A character device like the system's, made in the test's own folder: 1,7 is "full" (every
/// write fails for want of space), 1,3 is "null". Only root may make one.
bool MakeDevice(const fs::path& path, unsigned minor) {
    // Failure is returned and not asserted, so each caller decides: the delete test leaves out its
    // device part, the failed-write test skips itself.
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

// Binding is what makes the socket's entry in the folder. The descriptor is handed to the caller,
// who closes it; closing doesn't remove the entry.
bool MakeSocket(const fs::path& path, int& descriptor) {
    descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address holds the path in a fixed array, and >= keeps one byte for the terminating null:
    // with 108 bytes, a path of 107 characters fits and one of 108 does not.
    if (descriptor < 0 || path.string().size() >= sizeof address.sun_path) {
        return false;
    }
    std::strcpy(address.sun_path, path.c_str());
    return bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

/// The names in a folder, the hidden temporaries included.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no specified order, so they are sorted to compare with
    // a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

/// Limits the size of every file this process writes, for the life of the object; a write past
/// the limit fails with "File too large" instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process. It is ignored before the limit is lowered, so
        // that no write can meet the limit with the default action in force.
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again afterwards.
        rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the old limit comes back first, and only then the old
    // signal action. It also runs when a failed ASSERT leaves the test early.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }

  private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
};

TEST(HostFiles, CreateFileSaysWhetherAFileCanBeWrittenThere) {
    TestHost h;
    Touch(h.dir() / "existing.edl");
    ASSERT_EQ(mkfifo((h.dir() / "fifo").c_str(), 0666), 0);
    fs::create_directory(h.dir() / "folder");
    struct Case {
        fs::path path;
        const char* reason;  // null: can be created
    };
    const Case cases[] = {
        {h.dir() / "existing.edl", nullptr},
        {h.dir() / "new.edl", nullptr},
        {h.dir() / "fifo", nullptr},
        {h.dir() / "folder", "is a directory"},
        {h.dir() / "missing" / "new.edl", "No such file or directory"},
        {h.dir() / "existing.edl" / "new.edl", "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const int16_t result = HostCreateFile(c.path.c_str(), 0, 0, 0);
        // Compares two truth values, so a wrongly accepted path fails here just as a wrongly
        // refused one does.
        EXPECT_EQ(result == 0, c.reason == nullptr) << c.path;
        if (c.reason != nullptr) {
            // The alert has to name both the path and the reason, though the call is given only
            // the path; the reason is the host's to supply.
            HostFileErrorAlert(0, 1007, 61, 0, c.path.c_str());
            const auto shown = host::ShownMessages();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().kind, "file error");
            EXPECT_NE(shown.back().text.find(c.path.string()), std::string::npos)
                << shown.back().text;
            EXPECT_NE(shown.back().text.find(c.reason), std::string::npos) << shown.back().text;
        }
    }
    // Asking does not make the file.
    EXPECT_FALSE(fs::exists(h.dir() / "new.edl"));
    // Each message recorded for the refused paths also reached the sink once.
    EXPECT_EQ(h.printed().size(), host::ShownMessages().size());
}

// The result and the removal are separate matters. A pipe, socket or device stays in place but the
// call still reports success with a result of zero or more, whereas a folder stays and gives a
// negative result.
TEST(HostFiles, DeleteRemovesOnlyRegularFilesAndLinks) {
    TestHost h;
    Touch(h.dir() / "plain");
    Touch(h.dir() / "target");
    fs::create_symlink(h.dir() / "target", h.dir() / "link");
    ASSERT_EQ(mkfifo((h.dir() / "fifo").c_str(), 0666), 0);
    fs::create_directory(h.dir() / "folder");
    int socketDescriptor = -1;
    ASSERT_TRUE(MakeSocket(h.dir() / "socket", socketDescriptor));

    EXPECT_GE(OpenFile((h.dir() / "plain").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_FALSE(fs::exists(h.dir() / "plain"));
    EXPECT_GE(OpenFile((h.dir() / "link").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_FALSE(fs::is_symlink(h.dir() / "link"));
    // Removing a link takes away the link itself and leaves the file it leads to.
    EXPECT_TRUE(fs::exists(h.dir() / "target"));
    EXPECT_GE(OpenFile((h.dir() / "fifo").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_TRUE(fs::is_fifo(h.dir() / "fifo"));
    EXPECT_GE(OpenFile((h.dir() / "socket").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_TRUE(fs::is_socket(h.dir() / "socket"));
    EXPECT_LT(OpenFile((h.dir() / "folder").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_TRUE(fs::is_directory(h.dir() / "folder"));
    if (MakeDevice(h.dir() / "null", 3)) {
        EXPECT_GE(OpenFile((h.dir() / "null").c_str(), nullptr, OF_DELETE), 0);
        EXPECT_TRUE(fs::is_character_file(h.dir() / "null"));
    }
    close(socketDescriptor);
}

// What the link leads to decides the outcome: a pipe keeps the link and reports success, a folder
// keeps it and reports failure, and a link that leads nowhere is removed like one to a regular
// file.
TEST(HostFiles, DeleteKeepsALinkThatLeadsToASpecialFile) {
    // A link such as /dev/stdout leads to a pipe or device: it is written through, not removed.
    TestHost h;
    ASSERT_EQ(mkfifo((h.dir() / "fifo").c_str(), 0666), 0);
    fs::create_symlink(h.dir() / "fifo", h.dir() / "to-fifo");
    fs::create_directory(h.dir() / "folder");
    fs::create_symlink(h.dir() / "folder", h.dir() / "to-folder");
    fs::create_symlink(h.dir() / "nowhere", h.dir() / "dangling");

    EXPECT_GE(OpenFile((h.dir() / "to-fifo").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_TRUE(fs::is_symlink(h.dir() / "to-fifo"));
    EXPECT_LT(OpenFile((h.dir() / "to-folder").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_TRUE(fs::is_symlink(h.dir() / "to-folder"));
    EXPECT_GE(OpenFile((h.dir() / "dangling").c_str(), nullptr, OF_DELETE), 0);
    EXPECT_FALSE(fs::is_symlink(h.dir() / "dangling"));
}

TEST(HostFiles, CreateMakesOrEmptiesRegularFilesAndOpensSpecialFilesAsTheyAre) {
    TestHost h;
    Touch(h.dir() / "existing", "old content");
    fs::create_directory(h.dir() / "folder");

    const int16_t fresh = OpenFile((h.dir() / "fresh").c_str(), nullptr, kCreate);
    const int16_t existing = OpenFile((h.dir() / "existing").c_str(), nullptr, kCreate);
    ASSERT_GT(fresh, 0);
    ASSERT_GT(existing, 0);
    EXPECT_NE(fresh, existing);
    // Both handles count as open at once. The two refused opens that follow must not add to this,
    // which the count of zero after the two closes confirms.
    EXPECT_EQ(host::OpenFileCount(), 2);
    EXPECT_LT(OpenFile((h.dir() / "folder").c_str(), nullptr, kCreate), 0);
    EXPECT_LT(OpenFile((h.dir() / "missing" / "x").c_str(), nullptr, kCreate), 0);

    int32_t count = 5;
    EXPECT_EQ(HostWriteFile(fresh, &count, "hello"), 0);
    EXPECT_EQ(HostCloseFile(fresh), 0);
    EXPECT_EQ(HostCloseFile(existing), 0);
    EXPECT_NE(HostCloseFile(existing), 0);  // closed already
    EXPECT_EQ(Slurp(h.dir() / "fresh"), "hello");
    // Nothing was written through this handle, so closing it replaced the old content with an
    // empty file.
    EXPECT_EQ(Slurp(h.dir() / "existing"), "");
    EXPECT_EQ(host::OpenFileCount(), 0);

    // A FIFO is written as it is: a reader at the other end gets the bytes.
    const fs::path fifo = h.dir() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // The reading end is opened first, because opening a pipe only for writing waits for a reader,
    // or fails if it may not wait. O_NONBLOCK lets this open return although there is no writer
    // yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int16_t piped = OpenFile(fifo.c_str(), nullptr, kCreate);
    ASSERT_GT(piped, 0);
    count = 3;
    EXPECT_EQ(HostWriteFile(piped, &count, "EDL"), 0);
    EXPECT_EQ(HostCloseFile(piped), 0);
    // Zeroed and longer than the three bytes expected, so what is read ends in a null and can be
    // compared as a string.
    char received[8] = {};
    // The bytes stay in the pipe after the writer has closed, because this reading end is still
    // open.
    EXPECT_EQ(read(reader, received, sizeof received), 3);
    EXPECT_STREQ(received, "EDL");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(host::WriteFailure(), "");
}

TEST(HostFiles, WritesEveryByteOfALargeBuffer) {
    TestHost h;
    const int16_t file = OpenFile((h.dir() / "large").c_str(), nullptr, kCreate);
    ASSERT_GT(file, 0);
    std::string bytes(1 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Since 7 is odd, the pattern runs through all 256 byte values before it repeats; i = 37
        // gives 259, which is stored as 3. Zeros and line-end bytes are therefore among the data
        // and must come through unchanged.
        bytes[i] = char(i * 7);
    }
    int32_t count = int32_t(bytes.size());
    EXPECT_EQ(HostWriteFile(file, &count, bytes.data()), 0);
    // The count goes in as the number of bytes wanted and comes back as the number written.
    EXPECT_EQ(count, int32_t(bytes.size()));
    count = 0;
    // Writing zero bytes succeeds even with a null buffer.
    EXPECT_EQ(HostWriteFile(file, &count, nullptr), 0);
    EXPECT_EQ(HostCloseFile(file), 0);
    EXPECT_EQ(Slurp(h.dir() / "large"), bytes);
}

TEST(HostFiles, AFailedWriteIsRememberedWithItsPathAndReason) {
    TestHost h;
    const fs::path full = h.dir() / "full";
    if (!MakeDevice(full, 7)) {
        GTEST_SKIP() << "making a device needs root";
    }
    const int16_t file = OpenFile(full.c_str(), nullptr, kCreate);
    ASSERT_GT(file, 0);
    EXPECT_TRUE(fs::is_character_file(full));
    int32_t count = 4;
    // A device is written directly, so the lack of space shows at the write itself and not at the
    // close, and the count comes back as zero.
    EXPECT_NE(HostWriteFile(file, &count, "DATA"), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(host::WriteFailure(), full.string() + ": No space left on device");

    // Only the first failure is kept.
    count = 2;
    // No file is open under handle 99, so this is a second failure of another kind, and it must
    // not displace the first.
    EXPECT_NE(HostWriteFile(99, &count, "XY"), 0);
    EXPECT_EQ(host::WriteFailure(), full.string() + ": No space left on device");
    EXPECT_EQ(HostCloseFile(file), 0);
    host::Reset();
    EXPECT_EQ(host::WriteFailure(), "");
    count = 2;
    EXPECT_NE(HostWriteFile(99, &count, "XY"), 0);
    // With the record cleared, the same bad handle is now remembered. This shows that it counted
    // as a failure above too and was held back only by the earlier one.
    EXPECT_NE(host::WriteFailure(), "");
}

TEST(HostFiles, AReplacementIsWrittenBesideTheFileAndPutInPlaceWhenClosed) {
    TestHost h;
    const fs::path list = h.dir() / "list.edl";
    Touch(list, "old list");
    // Differs from the owner-only mode a temporary has, so the check at the end shows that the old
    // file's permissions were carried over.
    ASSERT_EQ(chmod(list.c_str(), 0640), 0);
    const int16_t file = OpenFile(list.c_str(), nullptr, kCreate);
    ASSERT_GT(file, 0);
    // Many small writes, as the module makes them, across several buffers' worth.
    std::string expected;
    // The pieces come to 296,033 bytes: 238,890 digits, 50,000 separators and 7,143 more for the
    // line ends that take two characters.
    for (int i = 0; i < 50000; ++i) {
        const std::string piece = std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
        int32_t count = int32_t(piece.size());
        ASSERT_EQ(HostWriteFile(file, &count, piece.data()), 0);
        expected += piece;
    }
    EXPECT_EQ(Slurp(list), "old list") << "the old file stays until the new one is whole";
    EXPECT_EQ(Names(h.dir()).size(), 2u) << "the replacement is written in the same folder";
    EXPECT_EQ(HostCloseFile(file), 0);
    EXPECT_EQ(Slurp(list), expected);
    // The temporary has become the list, so only the one name is left.
    EXPECT_EQ(Names(h.dir()), std::vector<std::string>{"list.edl"});
    EXPECT_EQ(fs::status(list).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(host::WriteFailure(), "");
}

TEST(HostFiles, AFailureThatShowsOnlyAtCloseKeepsTheOldFile) {
    TestHost h;
    const fs::path list = h.dir() / "kept.edl";
    const fs::path fresh = h.dir() / "fresh.edl";
    Touch(list, "old list");
    // Declared outside the block so that the result can be checked once the limit is lifted.
    int16_t closed = 0;
    {
        // Ten bytes are written to each file below, so a limit of four makes both fail, one with
        // an old file at its path and one without.
        FileSizeLimit limit(4);
        const int16_t file = OpenFile(list.c_str(), nullptr, kCreate);
        const int16_t other = OpenFile(fresh.c_str(), nullptr, kCreate);
        ASSERT_GT(file, 0);
        ASSERT_GT(other, 0);
        int32_t count = 10;
        // The bytes are gathered: the write is taken, the failure comes when they go out.
        EXPECT_EQ(HostWriteFile(file, &count, "0123456789"), 0);
        EXPECT_EQ(host::WriteFailure(), "");
        closed = HostCloseFile(file);
        count = 10;
        EXPECT_EQ(HostWriteFile(other, &count, "0123456789"), 0);
        EXPECT_NE(HostCloseFile(other), 0);
    }
    EXPECT_NE(closed, 0);
    // Both closes failed, but the record names the first path, since a later failure does not
    // overwrite it.
    EXPECT_EQ(host::WriteFailure(), list.string() + ": File too large");
    EXPECT_EQ(Slurp(list), "old list");
    EXPECT_EQ(Names(h.dir()), std::vector<std::string>{"kept.edl"})
        << "neither a temporary nor a partial new file is left";
    EXPECT_EQ(host::OpenFileCount(), 0);
}

// Three handles cover the cases: nothing written, nothing written but the path marked to be kept,
// and one byte written. Only the first is dropped at close, and the file already at its path keeps
// its content.
TEST(HostFiles, AnEmptyFileIsNotMadeWhereEmptyFilesAreDropped) {
    TestHost h;
    const fs::path unnamed = h.dir() / "unnamed.BREEL";
    const fs::path named = h.dir() / "named.BREEL";
    const fs::path written = h.dir() / "written.BREEL";
    Touch(unnamed, "someone's file");
    host::SetDropEmptyFiles(true);
    host::KeepEmptyFile(named.string());
    const int16_t a = OpenFile(unnamed.c_str(), nullptr, kCreate);
    const int16_t b = OpenFile(named.c_str(), nullptr, kCreate);
    const int16_t c = OpenFile(written.c_str(), nullptr, kCreate);
    int32_t count = 1;
    EXPECT_EQ(HostWriteFile(c, &count, "x"), 0);
    for (int16_t file : {a, b, c}) {
        EXPECT_EQ(HostCloseFile(file), 0);
    }
    EXPECT_EQ(Slurp(unnamed), "someone's file");
    EXPECT_TRUE(host::FileDropped(unnamed.string()));
    EXPECT_EQ(Slurp(named), "");
    EXPECT_FALSE(host::FileDropped(named.string()));
    EXPECT_EQ(Slurp(written), "x");
    EXPECT_FALSE(host::FileDropped(written.string()));
    // The names settle what an empty read can't: the kept file really was made, with no bytes in
    // it.
    EXPECT_EQ(Names(h.dir()),
              (std::vector<std::string>{"named.BREEL", "unnamed.BREEL", "written.BREEL"}));
}

TEST(HostFiles, ResetClosesFilesLeftOpen) {
    TestHost h;
    ASSERT_GT(OpenFile((h.dir() / "a").c_str(), nullptr, kCreate), 0);
    ASSERT_GT(OpenFile((h.dir() / "b").c_str(), nullptr, kCreate), 0);
    EXPECT_EQ(host::OpenFileCount(), 2);
    host::Reset();
    EXPECT_EQ(host::OpenFileCount(), 0);
    // Neither file was closed by its owner, so neither counts as finished: the reset discards the
    // temporaries and puts nothing at the two paths.
    EXPECT_TRUE(fs::is_empty(h.dir())) << "the unfinished replacements are removed";
    // Handles are given out afresh, the smallest first.
    EXPECT_EQ(OpenFile((h.dir() / "c").c_str(), nullptr, kCreate), 1);
}

TEST(HostSaveDialog, RecordsTheProposalAndAnswersFromTheQueue) {
    TestHost h;
    const uint32_t type = TypeCode("EDLE");
    // Used both ways: it holds the proposed name on entry and the chosen path on return.
    char path[260] = "DEMO.EDL";
    // With no answer queued, the dialog accepts the proposal and leaves it unchanged.
    EXPECT_EQ(HostPutFileDialog(1, &type, path, "Save EDL as:", 1218), 1);
    EXPECT_STREQ(path, "DEMO.EDL");

    host::QueueSaveAnswer("/tmp/out/first.edl");
    // An answer without a value stands for a cancelled dialog: the call returns 0 and leaves the
    // path alone.
    host::QueueSaveAnswer(std::nullopt);
    host::QueueSaveAnswer(std::string(300, 'p'));
    std::strcpy(path, "DEMO.EDL.BREEL");
    EXPECT_EQ(HostPutFileDialog(1, &type, path, "Save B-Reel EDL as:", 1218), 1);
    EXPECT_STREQ(path, "/tmp/out/first.edl");
    std::strcpy(path, "SECOND.EDL");
    EXPECT_EQ(HostPutFileDialog(1, &type, path, "Save EDL as:", 1218), 0);
    EXPECT_STREQ(path, "SECOND.EDL");
    EXPECT_EQ(HostPutFileDialog(1, &type, path, "Save EDL as:", 1218), 1);
    // The answer of 300 characters is cut to 259, which with the terminating null fills the array
    // of 260.
    EXPECT_EQ(std::string(path), std::string(259, 'p'));

    // The cancelled dialog is recorded as well. SECOND.EDL appears twice because the cancel left
    // it in the array, where it became the proposal of the next call.
    const std::vector<std::string> expected{"DEMO.EDL", "DEMO.EDL.BREEL", "SECOND.EDL",
                                            "SECOND.EDL"};
    EXPECT_EQ(host::ProposedSaveNames(), expected);
}

}  // namespace
