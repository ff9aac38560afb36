// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Failed writes: an EDL written to a full device, or to a file that stops taking bytes, is
// reported with the path and the reason and exits 1; nothing is reported as written.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/export_command.h"
#include "shell/export_request.h"
#include "tests/cli/program_fixture.h"

namespace {

namespace fs = std::filesystem;

// Sends output to places that refuse bytes and checks the exit status, the message and what is
// left on disk. Writes are made to fail in three ways: a device that is always full, a limit on
// file size, and a pipe without a reader. The tests start the program as a child through the
// fixture, with setup_ setting its limits, except for one that forks by hand and one that calls
// cli::RunExport in this process to look at the host afterwards. Cases that need the device are
// skipped where it cannot be made.
const std::string kExample = EXSONY_SOURCE_DIR "/examples/broll.json";

// A file that cannot be opened gives an empty string, so a list that has vanished shows up as a
// difference from the old text.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Files under a folder that a writer leaves only when it fails to clean up: hidden
/// temporaries and ".tmp" files, at any depth.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The second test also catches a visible name with more after the suffix, such as
        // cut.EDL.tmp1.
        if (name.starts_with(".") || name.find(".tmp") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

class FailedWrites : public ProgramTest {
  protected:
    /// A private "full" device (every write fails for want of space) in the test's folder.
    /// Only root may make one; the system's /dev/full is never used.
    bool MakeFullDevice(const fs::path& path) {
        // On Linux the character device with major 1 and minor 7 is the full device. Without the
        // right to make device nodes mknod fails, and the false result lets the caller skip.
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    }

    /// The size of the EDL that the example writes with these options.
    uintmax_t FullSize(const std::vector<std::string>& options) {
        // Call this before setup_.fileSizeLimit is lowered, or the measuring run would itself be
        // cut short.
        const std::string edl = Path("whole.EDL");
        std::vector<std::string> args = {"export", kExample, "-o", edl};
        args.insert(args.end(), options.begin(), options.end());
        const ProgramRun run = Run(args);
        // An ASSERT cannot be used in a function that returns a value, so a failed run is only
        // recorded here.
        EXPECT_EQ(run.status, 0) << run.err;
        return fs::file_size(edl);
    }
};

TEST_F(FailedWrites, AFullDeviceIsReportedWithItsPathForEitherFile) {
    const fs::path full = host_.dir() / "full";
    if (!MakeFullDevice(full)) {
        GTEST_SKIP() << "making a device needs root";
    }
    const std::string edl = Path("main.EDL");
    const std::string broll = Path("main.BREEL");
    // The options to add to the export, and the path that the message must name.
    struct Case {
        std::vector<std::string> args;
        std::string failed;
    };
    // The first two send a single file to the device. The last two write two files, with the
    // device standing once for the B-roll and once for the main list, so a failure of either has
    // to be reported.
    const std::vector<Case> cases = {
        {{"-o", full.string(), "--no-broll"}, full.string()},
        {{"-o", full.string(), "--broll", "--broll-in-main"}, full.string()},
        {{"-o", edl, "--broll-output", full.string(), "--broll", "--broll-separate"},
         full.string()},
        {{"-o", full.string(), "--broll-output", broll, "--broll", "--broll-separate"},
         full.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"export", kExample};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.failed + ": No space left on device"), std::string::npos)
            << run.err;
        // This holds for the two-file cases too: one file that could be written is not announced
        // when the other fails.
        EXPECT_EQ(run.out, "") << "nothing may be reported as written";
        // An export that put a finished temporary file in the target's place would turn the device
        // into a regular file.
        EXPECT_TRUE(fs::is_character_file(full));
    }
}

TEST_F(FailedWrites, AFileThatStopsTakingBytesIsReportedAtEveryPoint) {
    const std::vector<std::string> mainOnly = {"--no-broll"};
    const uintmax_t size = FullSize(mainOnly);
    // More than 400 bytes keeps the limits below distinct and rising: 0, 40, at least 200, then
    // size - 1 and size.
    ASSERT_GT(size, 400u);
    const std::string edl = Path("cut.EDL");
    const std::string oldList = "the list that was there\r\n";
    // The unnamed stream is destroyed at the end of the statement, so the old list is on disk
    // before the program starts.
    std::ofstream(edl, std::ios::binary) << oldList;
    // The limit falls before the first byte, inside the leader, inside the events and at the
    // very last byte; at the file's own size the export succeeds.
    for (uintmax_t limit : {uintmax_t(0), uintmax_t(40), size / 2, size - 1, size}) {
        SCOPED_TRACE("at most " + std::to_string(limit) + " of " + std::to_string(size) + " bytes");
        setup_.fileSizeLimit = long(limit);
        std::vector<std::string> args = {"export", kExample, "-o", edl};
        args.insert(args.end(), mainOnly.begin(), mainOnly.end());
        const ProgramRun run = Run(args);
        // The full size must stay last among the limits, because this run replaces the old list
        // that the failing runs are compared with.
        if (limit == size) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, edl + "\n");
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(edl + ": File too large"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // The old text can only survive if the target is not truncated before the new list is
        // complete.
        EXPECT_EQ(Slurp(edl), oldList) << "a failed export leaves the old list as it was";
        EXPECT_EQ(Leftovers(host_.dir()), std::vector<std::string>{})
            << "no temporary file is left behind";
    }
}

TEST_F(FailedWrites, TheFileSizeLimitSignalDoesNotEndTheProgram) {
    // As a shell's `ulimit -f` leaves it: SIGXFSZ would end the program without a word.
    const std::string edl = Path("limited.EDL");
    const std::string oldList = "the list that was there\r\n";
    std::ofstream(edl, std::ios::binary) << oldList;
    // The program starts with the signal not ignored and has to deal with it itself. If the signal
    // killed it, neither the status 1 nor the message would appear.
    setup_.fileSizeSignalIgnored = false;
    // One limit refuses the very first byte, the other lets part of the list through before
    // writing fails.
    for (long limit : {0L, 100L}) {
        SCOPED_TRACE("at most " + std::to_string(limit) + " bytes");
        setup_.fileSizeLimit = limit;
        const ProgramRun run = Run({"export", kExample, "-o", edl, "--no-broll"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(edl + ": File too large"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Slurp(edl), oldList);
        // Neither the list's replacement nor the store of choices leaves a temporary.
        EXPECT_EQ(Leftovers(host_.dir()), std::vector<std::string>{});
    }
}

TEST_F(FailedWrites, AReaderThatGoesAwayIsAFailedWriteNotASuccess) {
    // The EDL goes to standard output, a pipe whose reading end is already closed.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Closed before the fork so that neither process holds a reading end. With one still open, the
    // child's writes would go into the pipe's buffer and succeed.
    close(pipeEnds[0]);
    const std::string program = ExSonyPath();
    const std::string config = (host_.dir() / "config").string();
    const std::string said = Path("said.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reads from nothing, writes into the dead pipe and keeps its messages in a file
    // that the parent reads after it ends.
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(pipeEnds[1], 1);
        const int errors = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        // Points the program's settings at the test's own folder, not at those of the user who
        // runs the tests.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        execl(program.c_str(), program.c_str(), "export", kExample.c_str(), "-o", "/dev/stdout",
              "--no-broll", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves out the exit handlers and buffered output
        // copied from the test program, and 127 cannot be mistaken for the expected status 1.
        _exit(127);
    }
    close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_FALSE(succeeded);
    // By default SIGPIPE ends a process that writes to a pipe without a reader. The program has to
    // outlive that and exit by itself, or it could not report the failure.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    std::ifstream errors(said);
    const std::string text{std::istreambuf_iterator<char>(errors),
                           std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("/dev/stdout: Broken pipe"), std::string::npos) << text;
}

TEST_F(FailedWrites, AnExportInProcessGivesEverythingBackAfterAFailedWrite) {
    const fs::path full = host_.dir() / "full";
    if (!MakeFullDevice(full)) {
        GTEST_SKIP() << "making a device needs root";
    }
    cli::ExportOptions options;
    options.timeline = kExample;
    options.output = full.string();
    options.brollOutput = Path("in-process.BREEL");
    options.broll = true;
    options.brollSeparate = true;
    std::ostringstream out, err;
    // The main list goes to the full device and the separate B-roll to an ordinary file. The call
    // runs in this process so that the host's open files and memory blocks can be counted
    // afterwards.
    EXPECT_EQ(cli::RunExport(options, {&XEXPORT, kTestInstance, &XRESOURCES}, out, err), 1);
    EXPECT_NE(err.str().find(full.string() + ": No space left on device"), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(host::OpenFileCount(), 0);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST_F(FailedWrites, AStandardOutputThatFailsIsReportedByEveryCommand) {
    const fs::path full = host_.dir() / "full";
    // No skip here: without the device only its own cases are left out, and the size limit and the
    // closed pipe are still tried.
    const bool haveFull = MakeFullDevice(full);
    const std::string edl = Path("listed.EDL");
    // Gives the decode command a sound list to read, written before any limit applies.
    ASSERT_EQ(Run({"export", kExample, "-o", edl, "--no-broll"}).status, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"import", EXSONY_SOURCE_DIR "/tests/data/cmx/avid_example.edl"},
        {"decode", edl},
        {"module"},
    };
    enum class Output { FullDevice, SizeLimit, ReaderGone };
    for (const std::vector<std::string>& command : commands) {
        for (Output output : {Output::FullDevice, Output::SizeLimit, Output::ReaderGone}) {
            SCOPED_TRACE(command[0] + " to output " + std::to_string(int(output)));
            // A fresh copy for each case, so that a limit or a closed reader from one does not
            // reach the next.
            ProgramSetup setup = setup_;
            std::string reason;
            switch (output) {
                case Output::FullDevice:
                    if (!haveFull) {
                        // Inside the switch this continues the loop over outputs, so the command
                        // goes on to its next kind of failure.
                        continue;
                    }
                    setup.standardOutput = full;
                    reason = "No space left on device";
                    break;
                case Output::SizeLimit:
                    setup.standardOutput = Path("limited.txt");
                    // Low enough that each command has more to say than fits, which is what makes
                    // the write fail.
                    setup.fileSizeLimit = 10;
                    setup.fileSizeSignalIgnored = false;
                    reason = "File too large";
                    break;
                case Output::ReaderGone:
                    setup.standardOutputReaderGone = true;
                    reason = "Broken pipe";
                    break;
            }
            const ProgramRun run = RunExSony(command, setup);
            EXPECT_EQ(run.status, 1) << run.err;
            // The message names standard output rather than a path, followed by the system's
            // reason for the failure.
            EXPECT_NE(run.err.find("standard output could not be written: " + reason),
                      std::string::npos)
                << run.err;
        }
    }
}

}  // namespace
