// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Stored preferences: a block written with 113 is read back with 114; a damaged file is no block.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "tests/support/test_host.h"

namespace {

// Checks that preference blocks are stored as one file per owner, kind and id, and come back whole
// or not at all. HostPreferences() does both jobs, with the operation number choosing between
// write and read and a result of 0 meaning success. The folder is shared state: tests that need a
// special one call host::SetPreferencesDir() first, and the others find their files directly in
// the TestHost directory. Several tests plant or damage files by hand between calls to see how the
// service reacts.
constexpr uint32_t kOwner = TypeCode("HIDE");
constexpr uint32_t kKind = TypeCode("EDLG");
constexpr int16_t kWrite = 113, kRead = 114;

using Block = std::array<uint8_t, 10>;

TEST(HostPreferences, WritesABlockAndReadsItBack) {
    TestHost h;
    // Two levels are missing here, so the first write has to create both config and ex-sony.
    host::SetPreferencesDir((h.dir() / "config" / "ex-sony").string());  // not there yet
    Block written{3, 0, 4, 0, 1, 0, 1, 0, 0, 0};
    ASSERT_EQ(HostPreferences(kOwner, kWrite, kKind, 1000, written.data(), 10), 0);
    EXPECT_TRUE(std::filesystem::exists(h.dir() / "config" / "ex-sony" / "HIDE-EDLG-1000.pref"));
    // Ten bytes written make a ten-byte file: the block is stored bare, without a header.
    EXPECT_EQ(std::filesystem::file_size(h.dir() / "config" / "ex-sony" / "HIDE-EDLG-1000.pref"),
              10u);

    Block read{};
    ASSERT_EQ(HostPreferences(kOwner, kRead, kKind, 1000, read.data(), 10), 0);
    EXPECT_EQ(read, written);

    // Another id, kind or owner is another block.
    Block other{};
    // Each read changes one part of the key and must fail without touching the zeroed buffer.
    EXPECT_NE(HostPreferences(kOwner, kRead, kKind, 1001, other.data(), 10), 0);
    EXPECT_NE(HostPreferences(kOwner, kRead, TypeCode("EDLH"), 1000, other.data(), 10), 0);
    EXPECT_NE(HostPreferences(TypeCode("HIDF"), kRead, kKind, 1000, other.data(), 10), 0);
    EXPECT_EQ(other, Block{});

    // Writing again replaces the block, and leaves no temporary file behind.
    written[0] = 2;
    ASSERT_EQ(HostPreferences(kOwner, kWrite, kKind, 1000, written.data(), 10), 0);
    ASSERT_EQ(HostPreferences(kOwner, kRead, kKind, 1000, read.data(), 10), 0);
    EXPECT_EQ(read[0], 2);
    // The one remaining entry also shows that the failed reads above created no files.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(h.dir() / "config" / "ex-sony")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(HostPreferences, ABlockStoredAlreadyAsItIsIsNotWrittenAgain) {
    TestHost h;
    const std::filesystem::path file = h.dir() / "HIDE-EDLG-1000.pref";
    Block block{3, 0, 4, 0, 1, 0, 1, 0, 0, 0};
    ASSERT_EQ(HostPreferences(kOwner, kWrite, kKind, 1000, block.data(), 10), 0);
    // Taken before the second write, so that the inode numbers can be compared: a replaced file
    // would have a different one.
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    // The same bytes: the file is the one written before (a replacement is a new file).
    ASSERT_EQ(HostPreferences(kOwner, kWrite, kKind, 1000, block.data(), 10), 0);
    struct stat same {};
    ASSERT_EQ(stat(file.c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino);

    // A file that holds other bytes, fewer (the block's first nine) or more (the block and
    // one more) is written.
    const std::string bytes(reinterpret_cast<const char*>(block.data()), block.size());
    // The length 10 is needed because the literal contains zero bytes; without it the string would
    // end after its first byte. This content has the right size and differs only in its first
    // byte, 4 instead of 3, so comparing sizes alone would miss it.
    for (const std::string& stored : {std::string("\x04\0\x04\0\x01\0\x01\0\0\0", 10),
                                      bytes.substr(0, 9), bytes + "x", std::string()}) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the next call looks at it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << stored;
        ASSERT_EQ(HostPreferences(kOwner, kWrite, kKind, 1000, block.data(), 10), 0);
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string now((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        EXPECT_EQ(now, bytes) << stored.size() << " bytes stored";
    }
}

TEST(HostPreferences, AMissingOrDamagedFileIsNoStoredBlock) {
    TestHost h;
    const std::filesystem::path file = h.dir() / "HIDE-EDLG-1000.pref";
    Block buffer{};
    // A recognisable fill shows up even a partial read into the buffer.
    buffer.fill(0xEE);
    EXPECT_NE(HostPreferences(kOwner, kRead, kKind, 1000, buffer.data(), 10), 0);

    // Five, eleven and zero bytes: a file shorter or longer than the ten asked for is refused, and
    // nothing is copied from it.
    for (const std::string& content : {std::string("short"), std::string(11, 'x'), std::string()}) {
        std::ofstream(file, std::ios::binary) << content;
        EXPECT_NE(HostPreferences(kOwner, kRead, kKind, 1000, buffer.data(), 10), 0)
            << content.size() << " bytes";
        Block untouched;
        untouched.fill(0xEE);
        EXPECT_EQ(buffer, untouched) << content.size() << " bytes";
    }
    // The file has to go first, since a directory cannot be created over it. A directory under the
    // block's name must then defeat both reading and writing.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_NE(HostPreferences(kOwner, kRead, kKind, 1000, buffer.data(), 10), 0);
    EXPECT_NE(HostPreferences(kOwner, kWrite, kKind, 1000, buffer.data(), 10), 0);
}

TEST(HostPreferences, RefusesUnknownOperationsAndAFolderThatCannotBeMade) {
    TestHost h;
    Block buffer{};
    EXPECT_NE(HostPreferences(kOwner, 115, kKind, 1000, buffer.data(), 10), 0);
    EXPECT_NE(HostPreferences(kOwner, kWrite, kKind, 1000, nullptr, 10), 0);
    // A regular file stands where a parent folder is needed, so the folder cannot be created and
    // the write has to report failure.
    std::ofstream(h.dir() / "plain-file") << "x";
    host::SetPreferencesDir((h.dir() / "plain-file" / "ex-sony").string());
    EXPECT_NE(HostPreferences(kOwner, kWrite, kKind, 1000, buffer.data(), 10), 0);
}

TEST(HostPreferences, TheFolderFollowsXdgConfigHomeThenHome) {
    TestHost h;
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv() may invalidate the text getenv() returned. Afterwards the saved
    // pointers are only tested for null.
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";
    // An empty folder name brings back the lookup through the environment; a name set explicitly,
    // as further down, wins over both variables.
    host::SetPreferencesDir("");
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(host::PreferencesDir(), "/xdg/config/ex-sony");
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(host::PreferencesDir(), "/home/someone/.config/ex-sony");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(host::PreferencesDir(), "/home/someone/.config/ex-sony");
    host::SetPreferencesDir("/elsewhere");
    EXPECT_EQ(host::PreferencesDir(), "/elsewhere");
    // A variable that was not set is removed again rather than left empty, so later tests see the
    // environment as it was.
    savedXdg ? setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
