// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Replacing a file at a path: through links, with the old file's owner and permissions,
// through a descriptor of the process, and never leaving a temporary when it fails.

#include "host/file_replacement.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Touch(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

/// The names in a folder, the hidden temporaries included.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileReplacement, ThroughLinksTheFileTheyLeadToIsReplacedAndTheLinksKept) {
    TestHost h;
    fs::create_directory(h.dir() / "lists");
    Touch(h.dir() / "lists" / "cut.edl", "old list");
    struct Case {
        const char* what;
        std::vector<std::pair<fs::path, fs::path>> links;  // link -> what it says
        fs::path written;                                  // the path written at
        fs::path file;                                     // the file that gets the bytes
    };
    const fs::path dir = h.dir();
    const std::vector<Case> cases = {
        {"a relative link to a file in another folder",
         {{dir / "cut.edl", "lists/cut.edl"}},
         dir / "cut.edl",
         dir / "lists" / "cut.edl"},
        {"a chain of two links",
         {{dir / "first", "second"}, {dir / "second", dir / "lists" / "cut.edl"}},
         dir / "first",
         dir / "lists" / "cut.edl"},
        {"a link that leads nowhere yet",
         {{dir / "dangling", "lists/new.edl"}},
         dir / "dangling",
         dir / "lists" / "new.edl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [link, text] : c.links) {
            fs::create_symlink(text, link);
        }
        EXPECT_EQ(host::WriteWholeFile(c.written.string(), "new list"), "");
        EXPECT_EQ(Slurp(c.file), "new list");
        for (const auto& [link, text] : c.links) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link), text);
            fs::remove(link);
        }
        EXPECT_EQ(Names(dir / "lists").size(), c.file.filename() == "new.edl" ? 2u : 1u)
            << "no temporary stays beside the file";
        fs::remove(dir / "lists" / "new.edl");
        Touch(dir / "lists" / "cut.edl", "old list");
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"lists"}));
}

TEST(FileReplacement, TheReplacementHasTheOldFilesPermissionsAndOwner) {
    TestHost h;
    const fs::path list = h.dir() / "list.edl";
    Touch(list, "old");
    ASSERT_EQ(chmod(list.c_str(), 0604), 0);
    // Root replacing someone else's list gives the new one to them too.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(list.c_str(), 4242, 4343), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(list.c_str(), &before), 0);
    EXPECT_EQ(host::WriteWholeFile(list.string(), "new"), "");
    struct stat after {};
    ASSERT_EQ(stat(list.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file was put in place";
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(Slurp(list), "new");

    // A new file gets what the file mask lets through, not the temporary's 0600.
    const mode_t mask = umask(027);
    EXPECT_EQ(host::WriteWholeFile((h.dir() / "fresh.edl").string(), "x"), "");
    umask(mask);
    EXPECT_EQ(fs::status(h.dir() / "fresh.edl").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(FileReplacement, ADescriptorOfTheProcessIsWrittenThroughAndNothingReplaced) {
    // As `-o /dev/stdout >> log` leaves it: the link leads to this process's descriptor of a
    // regular file, which is written through (after what it holds), not renamed over.
    TestHost h;
    const fs::path log = h.dir() / "log.txt";
    Touch(log, "earlier\n");
    const int descriptor = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    struct stat before {};
    ASSERT_EQ(fstat(descriptor, &before), 0);
    const fs::path link = h.dir() / "stdout";
    fs::create_symlink("/proc/self/fd/" + std::to_string(descriptor), link);

    EXPECT_EQ(host::WriteWholeFile(link.string(), "through the unit\n"), "");
    // The module's files take the same way.
    const int16_t file = OpenFile(link.c_str(), nullptr, OF_CREATE | OF_READWRITE);
    ASSERT_GT(file, 0);
    int32_t count = 11;
    EXPECT_EQ(HostWriteFile(file, &count, "the module\n"), 0);
    EXPECT_EQ(HostCloseFile(file), 0);
    EXPECT_EQ(host::WriteFailure(), "");
    close(descriptor);

    EXPECT_EQ(Slurp(log), "earlier\nthrough the unit\nthe module\n");
    struct stat after {};
    ASSERT_EQ(stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Names(h.dir()), (std::vector<std::string>{"log.txt", "stdout"}));
}

TEST(FileReplacement, AFailureIsReportedWithThePathAndLeavesNoTemporary) {
    TestHost h;
    const fs::path dir = h.dir();
    Touch(dir / "kept.edl", "old list");
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    fs::create_symlink("missing/new.edl", dir / "to-missing");
    struct Case {
        fs::path path;
        rlim_t sizeLimit;  // RLIM_INFINITY: none
        std::string reason;
    };
    const std::vector<Case> cases = {
        {dir / "kept.edl", 4, "File too large"},
        {dir / "kept.edl", 0, "File too large"},
        {dir / "folder", RLIM_INFINITY, "Is a directory"},
        {dir / "missing" / "new.edl", RLIM_INFINITY, "No such file or directory"},
        {dir / "to-missing", RLIM_INFINITY, "No such file or directory"},
        {dir / "loop-a", RLIM_INFINITY, "Too many levels of symbolic links"},
    };
    const std::vector<std::string> before = Names(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{std::min(c.sizeLimit, saved.rlim_max), saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        host::FileReplacement file;
        const bool written =
            file.Open(c.path.string()) && file.Write("0123456789", 10) && file.Finish();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, signal);
        EXPECT_FALSE(written);
        EXPECT_EQ(file.Failure(), c.path.string() + ": " + c.reason);
        // What is asked of the path before writing tells the same (a size limit shows only
        // when the bytes go out).
        if (c.sizeLimit == RLIM_INFINITY) {
            EXPECT_NE(host::WhyNoFileCanBeWritten(c.path.string()), "");
        }
        EXPECT_EQ(Slurp(dir / "kept.edl"), "old list");
        EXPECT_EQ(Names(dir), before) << "no temporary is left and nothing made";
    }
}

}  // namespace
