// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The resource compiler: what it makes of resource sources, and the sources it refuses.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the rescomp program as a child process on small sources and checks its exit status, the C++
// code it writes and its error text. Each test works in a temporary folder of its own, made in
// SetUp and removed in TearDown. Write puts input files there, Compile writes test.rc and runs the
// program to its end, and Read then fetches out.cpp or err.txt. A further Compile in the same test
// replaces test.rc and err.txt, so results have to be read before the next run.
class RescompTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder no other run can have, whatever ran before or runs beside.
        std::string pattern = (fs::temp_directory_path() / "ex-sony-rescomp-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern has to be writable and dir_
        // can take its value only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a child process reads it.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    /// Runs the compiler on test.rc (and the data files named), its errors into err.txt, and
    /// waits for it; returns its exit status (-1 when it did not exit by itself).
    int Compile(const std::string& rc, const std::vector<std::string>& dataFiles = {}) {
        Write("test.rc", rc);
        std::vector<std::string> args = {std::string(EXSONY_BINARY_DIR) + "/rescomp",
                                         (dir_ / "test.rc").string()};
        args.insert(args.end(), dataFiles.begin(), dataFiles.end());
        args.push_back((dir_ / "out.cpp").string());
        std::vector<char*> argv;
        // The pointers refer to the strings inside args, hence the loop by reference; args must
        // not change or go away until execv has used them.
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        const std::string errors = (dir_ / "err.txt").string();
        const pid_t child = fork();
        if (child == 0) {
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Descriptor 2 stays redirected across execv, so the program's error output lands in
            // err.txt.
            if (err < 0 || dup2(err, 2) < 0) {
                _exit(126);
            }
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit leaves the test process's buffered output and
            // exit handlers, copied by fork, alone; 127 cannot be mistaken for the 0 or 1 the
            // tests expect.
            _exit(127);
        }
        if (child < 0) {
            ADD_FAILURE() << "cannot start rescomp: " << std::strerror(errno);
            return -1;
        }
        int status = 0;
        // A signal can interrupt the wait with EINTR, in which case it is simply repeated; other
        // errors fail the test.
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) {
                ADD_FAILURE() << "cannot wait for rescomp: " << std::strerror(errno);
                return -1;
            }
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A file that cannot be opened reads as an empty string, so a search in it finds nothing and
    // the expectation fails.
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(RescompTest, WordsLongWordsTextsAndDataFiles) {
    Write("data.txt", "# two bytes\n0a FF\n");
    ASSERT_EQ(Compile("1 ABCD\nBEGIN\n    1, 0x01020304L, -1, \"x\\0\"\nEND\n"
                      "2 DATA \"data.txt\"\n"
                      "STRINGTABLE\nBEGIN\n    5, \"say \"\"hi\"\"\"\nEND\n",
                      {(dir_ / "data.txt").string()}),
              0)
        << Read("err.txt");
    std::string code = Read("out.cpp");
    // a zero word, then 16-bit 1, 32-bit 0x01020304, 16-bit -1, the text's bytes
    EXPECT_NE(code.find("0x00, 0x00, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0x78, "
                        "0x00,"),
              std::string::npos)
        << code;
    // The type ABCD has its first character in the top byte. The size 12 is the zero word, 2 bytes
    // for 1, 4 for the long word, 2 for -1 and 2 for the text.
    EXPECT_NE(code.find("{0x41424344u, 1, kResource0, 12}"), std::string::npos) << code;
    EXPECT_NE(code.find("0x00, 0x00, 0x0A, 0xFF,"), std::string::npos) << code;
    // The doubled quotes of the source stand for one quote each, and come out escaped for C++.
    EXPECT_NE(code.find("{5, \"say \\\"hi\\\"\"}"), std::string::npos) << code;
}

TEST_F(RescompTest, FaultySourcesAreRefusedWithTheirPlace) {
    Write("bad.txt", "0a 1FF\n");
    struct Case {
        std::string rc;
        std::string message;
    };
    const Case kCases[] = {
        {"1 DATA \"missing.txt\"\n", "test.rc:1: data file missing.txt is not among the inputs"},
        {"1 DATA \"bad.txt\"\n", "bad.txt:1: not a hexadecimal byte: 1FF"},
        {"\n1 ABCD\nBEGIN\n 70000\nEND\n", "test.rc:4: value does not fit in 16 bits"},
        {"1 ABC BEGIN END\n", "a resource type has four characters: ABC"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTON \"x\", 1, 0, 0, 1, 1\nEND\n",
         "test.rc:3: unknown control BUTTON"},
        {"STRINGTABLE\nBEGIN\n 1, \"a\"\n 1, \"b\"\nEND\n", "string 1 is defined twice"},
        {"STRINGTABLE\nBEGIN\n 1, \"open\nEND\n", "test.rc:3: unterminated text"},
    };
    for (const Case& c : kCases) {
        // Every case gets bad.txt as an input, though just the second names it. Status 1 is
        // required exactly, so a crash (-1) or a failed start (126 or 127) does not pass as a
        // refusal.
        EXPECT_EQ(Compile(c.rc, {(dir_ / "bad.txt").string()}), 1) << c.rc << "\n"
                                                                   << Read("err.txt");
        EXPECT_NE(Read("err.txt").find(c.message), std::string::npos) << c.rc << "\n"
                                                                      << Read("err.txt");
    }
}

}  // namespace
