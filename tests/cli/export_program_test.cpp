// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony export` run as a program: files written and reported, refusals, exit statuses.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/cli/program_fixture.h"

namespace {

namespace fs = std::filesystem;

using ExportProgram = ProgramTest;

// Runs the export as a separate program and checks its exit status, both output streams and the
// files left on disk. A test builds a document, sets limits, standard input or a working folder in
// setup_ where it needs them, calls Run, and then looks at the result. Status 0 means written, 1
// that the export failed while running, 2 that the arguments or the input were refused. Standard
// output carries the paths written, one to a line with the B-roll file first, and stays empty on
// failure. Files and stored choices last from one run to the next within a test.
TEST_F(ExportProgram, WritesTheFileReportsItAndStoresTheChoices) {
    const std::string edl = Path("x.EDL");
    ProgramRun run = Run({"export", Document(OneClipDocument(30)), "-o", edl, "--title", "My Show",
                          "--audio", "at-end", "--level-notes", "keys", "--no-broll"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, edl + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_regular_file(edl));
    ExportPreferences stored = Stored();
    EXPECT_EQ(stored.audioMode, 3);
    EXPECT_EQ(stored.levelNotes, 3);
    EXPECT_EQ(stored.createBroll, 0);
    EXPECT_TRUE(fs::is_empty(work()));  // nothing proposed was taken
}

TEST_F(ExportProgram, ASeparateBrollFileIsReportedFirst) {
    // The two names share no derived part, so the order in the report can be read off directly:
    // B-roll first, then the main list.
    const std::string edl = Path("main.EDL");
    const std::string broll = Path("main.BREEL");
    ProgramRun run = Run({"export", Document(OneClipDocument(30)), "-o", edl, "--broll-output",
                          broll, "--broll", "--broll-separate"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, broll + "\n" + edl + "\n");
    EXPECT_TRUE(fs::is_regular_file(broll));
}

TEST_F(ExportProgram, WithoutOutputOptionsTheProposedNamesAreTakenInTheWorkingFolder) {
    // No -o and no B-roll option: names come from the document, and the paths are reported
    // relative to the working folder.
    ProgramRun run = Run({"export", EXSONY_SOURCE_DIR "/examples/broll.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The B-roll name is the whole main name with .BREEL added, so .EDL stays inside it.
    EXPECT_EQ(run.out, "B-ROLL DEMO.EDL.BREEL\nB-ROLL DEMO.EDL\n");
    EXPECT_TRUE(fs::is_regular_file(work() / "B-ROLL DEMO.EDL"));
    EXPECT_TRUE(fs::is_regular_file(work() / "B-ROLL DEMO.EDL.BREEL"));
    // Without a B-roll dub the B-roll file nobody named is not made.
    run = Run({"export", Document(OneClipDocument(30))});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "DEMO.EDL\n");
    EXPECT_TRUE(fs::is_regular_file(work() / "DEMO.EDL"));
    // Checked on disk as well as in the report, since an empty file could be left behind without
    // being mentioned.
    EXPECT_FALSE(fs::exists(work() / "DEMO.EDL.BREEL"));
}

TEST_F(ExportProgram, TheBrollFileGoesBesideTheMainListAndIsMadeOnlyWithADub) {
    // The folder must exist beforehand: an output path through a missing folder is refused.
    fs::create_directories(host_.dir() / "elsewhere");
    const std::string edl = Path("elsewhere/x.EDL");
    // Shared by the three exports below, so that they differ just in the document and the output
    // options.
    const std::vector<std::string> separate = {"--broll", "--broll-separate"};
    std::vector<std::string> args = {"export", EXSONY_SOURCE_DIR "/examples/broll.json", "-o", edl};
    args.insert(args.end(), separate.begin(), separate.end());
    ProgramRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The B-roll path is built from the path given with -o, folder included: elsewhere/x.EDL gives
    // elsewhere/x.EDL.BREEL.
    EXPECT_EQ(run.out, edl + ".BREEL\n" + edl + "\n");
    EXPECT_GT(fs::file_size(edl + ".BREEL"), 0u);
    EXPECT_TRUE(fs::is_empty(work())) << "nothing in the working folder";

    // No dub: a file of that name that was there stays as it was, and none is reported.
    const std::string other = Path("elsewhere/y.EDL");
    // Placed exactly where the derived B-roll file would go, so that creating, emptying or
    // removing it would show.
    std::ofstream(other + ".BREEL") << "someone else's file";
    args = {"export", Document(OneClipDocument(30)), "-o", other};
    args.insert(args.end(), separate.begin(), separate.end());
    run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, other + "\n");
    std::ifstream kept(other + ".BREEL");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's file");

    // A B-roll file the user named is made even without a dub.
    const std::string named = Path("named.BREEL");
    args = {"export", Document(OneClipDocument(30)), "-o", other, "--broll-output", named};
    args.insert(args.end(), separate.begin(), separate.end());
    run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, named + "\n" + other + "\n");
    // Without a dub there is nothing to put in it, so the named file exists with zero bytes.
    EXPECT_EQ(fs::file_size(named), 0u);
    EXPECT_TRUE(fs::is_empty(work()));
}

TEST_F(ExportProgram, ABrollFileBesideTheListThatCannotBeMadeIsNamedByItsPath) {
    // The B-roll file beside the list leads, through a link, into a folder where no file can
    // be made: the message names that path, never the module's proposal.
    const std::string edl = Path("x.EDL");
    // The link's target does not exist and cannot be created in /proc, not even by the superuser,
    // so the failure does not depend on who runs the test.
    fs::create_symlink("/proc/ex-sony-nothing.BREEL", edl + ".BREEL");
    const ProgramRun run = Run({"export", EXSONY_SOURCE_DIR "/examples/broll.json", "-o", edl,
                                "--broll", "--broll-separate"});
    // Status 1, as the arguments and the input were accepted and the failure came on creating a
    // file.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\"" + edl + ".BREEL\""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("DEMO.EDL.BREEL"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // is_symlink looks at the link itself, so this shows that the failed export neither removed
    // nor replaced it.
    EXPECT_TRUE(fs::is_symlink(edl + ".BREEL"));
}

TEST_F(ExportProgram, AnInputIsReadOnceSoAPipeWorksAndAnEndlessOneIsRefused) {
    // A document and a CMX list, each through a pipe.
    std::ifstream list(EXSONY_SOURCE_DIR "/tests/data/cmx/gap_test.edl", std::ios::binary);
    // A pipe cannot be rewound, so a program that read the input once to tell its kind and again
    // to parse it would find nothing the second time. The two texts cover both kinds of input.
    for (const std::string& text :
         {OneClipDocument(30), std::string(std::istreambuf_iterator<char>(list), {})}) {
        setup_.standardInput = text;
        const std::string edl = Path("piped.EDL");
        const ProgramRun run = Run({"export", "/dev/stdin", "-o", edl, "--no-broll"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, edl + "\n");
        EXPECT_GT(fs::file_size(edl), 0u);
    }
    // Setup carries over between runs, so the piped text is cleared before the runs that take no
    // standard input.
    setup_.standardInput.clear();
    // A device that never ends is refused once it passes the size a document may have.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "/dev/zero", "-o", Path("zero.EDL")},
          std::vector<std::string>{"import", "/dev/zero"}}) {
        // /dev/zero never reports an end of file, so the limit has to stop the reading itself;
        // waiting for the whole input would not return.
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.status, 2) << args[0] << ": " << run.err;
        EXPECT_NE(run.err.find("/dev/zero: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("larger than 64 MiB"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(Path("zero.EDL")));
}

TEST_F(ExportProgram, OutputsThatAreOneFileOrTheInputAreUsageErrors) {
    const std::string document = Document(OneClipDocument(30), "v.json");
    const std::string edl = Path("x.EDL");
    std::ofstream(edl) << "the old list";
    // One file gets two more names: a symbolic link, which resolves to the same path, and a hard
    // link, which has a path of its own and can be matched by file identity alone.
    fs::create_symlink(edl, Path("link.EDL"));
    fs::create_hard_link(edl, Path("hard.EDL"));
    // Makes the relative names in the cases resolve to the same folder as the absolute paths of
    // the document and the list.
    setup_.workingDir = host_.dir();
    struct Case {
        std::vector<std::string> outputs;
        std::string message;
    };
    // new.EDL does not exist yet, so there is no file identity to compare and the two spellings
    // must be matched as paths. The last two cases name the input, once as the main list and once
    // as the B-roll file.
    const std::vector<Case> cases = {
        {{"-o", "x.EDL", "--broll-output", "x.EDL"}, "are one file"},
        {{"-o", "./x.EDL", "--broll-output", edl}, "are one file"},
        {{"-o", "work/../x.EDL", "--broll-output", "link.EDL"}, "are one file"},
        {{"-o", "hard.EDL", "--broll-output", "x.EDL"}, "are one file"},
        {{"-o", "new.EDL", "--broll-output", "./new.EDL"}, "are one file"},
        {{"-o", "v.json"}, "is the input"},
        {{"-o", "x.EDL", "--broll-output", "./v.json"}, "is the input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.outputs));
        // B-roll in a file of its own is asked for, so that the second output is really in use
        // when the two are compared.
        std::vector<std::string> args = {"export", document, "--broll", "--broll-separate"};
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // Read again after each case, because a refusal that came after opening the output would
        // already have emptied the old list.
        std::ifstream old(edl);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old list");
        // The input is compared in full as well; the lambda closes its stream before the next case
        // runs.
        EXPECT_EQ(OneClipDocument(30), [&] {
            std::ifstream in(document);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }());
        EXPECT_FALSE(fs::exists(Path("new.EDL")));
    }
}

TEST_F(ExportProgram, AnOutsideProjectNameCannotLeaveTheWorkingFolder) {
    // Two levels deep, so that ../../etc/x would land in work()/etc, still inside the test's own
    // folder, where the last check looks for it.
    fs::create_directories(work() / "a" / "b");
    setup_.workingDir = work() / "a" / "b";
    ProgramRun run = Run({"export", Document(OneClipDocument(30, "../../etc/x")), "--no-broll"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The slashes of the project name become underscores and the letters capitals. The dots may
    // stay: without a slash they are part of an ordinary file name.
    EXPECT_EQ(run.out, ".._.._ETC_X.EDL\n");
    EXPECT_TRUE(fs::is_regular_file(work() / "a" / "b" / ".._.._ETC_X.EDL"));
    EXPECT_FALSE(fs::exists(work() / "etc"));
}

TEST_F(ExportProgram, BrollInTheMainFileWarnsOnStandardErrorAndGoesOn) {
    const std::string edl = Path("one.EDL");
    ProgramRun run = Run({"export", Document(OneClipDocument(30)), "-o", edl, "--broll-in-main"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The warning goes to standard error, so standard output still holds just the path for a
    // script to read.
    EXPECT_NE(run.err.find("You have selected to place the B-Reel information in the main edit "
                           "file."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, edl + "\n");
}

TEST_F(ExportProgram, AFileThatCannotBeCreatedIsReportedWithItsPathAndExitsOne) {
    fs::create_directory(host_.dir() / "folder");
    // A regular file used as a folder in plain/x.EDL, which gives a different system error from a
    // folder that is missing.
    std::ofstream(host_.dir() / "plain") << "x";
    struct Case {
        std::string output;
        std::string reason;
    };
    // The reasons are the system's own error texts, and each message must carry the path as it was
    // typed too.
    std::vector<Case> cases = {{Path("folder"), "is a directory"},
                               {Path("missing/x.EDL"), "No such file or directory"},
                               {Path("plain/x.EDL"), "Not a directory"}};
    if (geteuid() != 0) {  // permissions do not hold back the superuser
        fs::create_directory(host_.dir() / "locked");
        // Read and execute without write: the folder can be entered and listed, but no file can be
        // created in it.
        fs::permissions(host_.dir() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({Path("locked/x.EDL"), "Permission denied"});
    }
    for (const Case& c : cases) {
        ProgramRun run = Run({"export", Document(OneClipDocument(30)), "-o", c.output});
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_NE(run.err.find(c.output), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A folder given as the output must not be removed or replaced on the way to the error.
    EXPECT_TRUE(fs::is_directory(host_.dir() / "folder"));
}

TEST_F(ExportProgram, AFifoIsWrittenAsItIsAndStaysAFifo) {
    const std::string fifo = Path("edl.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the run, since a writer opening a FIFO waits until there is a reader.
    // O_NONBLOCK lets this side open without waiting for a writer in turn.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ProgramRun run = Run({"export", Document(OneClipDocument(30)), "-o", fifo, "--no-broll"});
    std::string received;
    char buffer[4096];
    // Reading starts after the program has ended, so the list must fit in the pipe's buffer; a
    // larger one would leave the program waiting. The loop ends at 0, when the buffer is empty and
    // no writer is left, or on an error.
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, size_t(n));
    }
    // Closed before the assertion, which would leave the test early and keep the descriptor open.
    close(reader);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fifo + "\n");
    // Shows that the program wrote into the FIFO and did not put a regular file in its place.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(received.empty());
}

TEST_F(ExportProgram, StandardOutputToAPipeCarriesTheEdl) {
    // The same link as the system's /dev/stdout, but in the test's own folder: the system's
    // node is never handed to the program, so a fault cannot remove it.
    const std::string output = Path("stdout");
    // /proc/self is resolved by the process that opens it, so the link leads to the program's
    // standard output and not to the test's.
    fs::create_symlink("/proc/self/fd/1", output);
    ProgramRun run = Run({"export", Document(OneClipDocument(30)), "-o", output, "--no-broll"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string report = output + "\n";
    // Must come before the subtraction below: the sizes are unsigned, and a short output would
    // wrap round to a huge position. It also shows that more than the report arrived.
    ASSERT_GT(run.out.size(), report.size());
    // The list and the report share one stream here, and the path has to follow the last byte of
    // the list.
    EXPECT_EQ(run.out.substr(run.out.size() - report.size()), report);
    EXPECT_EQ(run.out.substr(0, 80), std::string(80, '\0'));  // the leader
    EXPECT_TRUE(fs::is_symlink(output));
}

TEST_F(ExportProgram, AWriteFailureIsReportedAndExitsOne) {
    // Smaller than the 80-byte leader that opens the list, so the limit is met at the very start
    // of the file.
    setup_.fileSizeLimit = 16;
    const std::string edl = Path("big.EDL");
    ProgramRun run = Run({"export", Document(OneClipDocument(30)), "-o", edl, "--no-broll"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(edl), std::string::npos) << run.err;
    // The file can be created and the failure comes on writing, so this is the system's text for a
    // file over its limit, reported with the path.
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

/// A document of one clip cut into `records` records of a second each.
std::string LongDocument(int records) {
    std::string text = R"({"name": "Long", "frameRate": 30,
  "files": [{"key": 1, "reel": "TAPE1", "tapeStart": "01:00:00:00"}],
  "clips": [{"key": 1, "file": 1, "sourceIn": 0}], "tracks": [{"key": 0, "records": [)";
    // Record i runs from frame 30 * i to 30 * i + 30, so the records meet without gaps: 0 to 30,
    // 30 to 60, and so on. The comma goes before each record but the first, and a count of zero
    // gives an empty list.
    for (int i = 0; i < records; ++i) {
        // One side has to be a std::string, as two character pointers cannot be added.
        text += (i > 0 ? "," : "") + std::string(R"({"clip": 1, "in": )") + std::to_string(30 * i) +
                R"(, "out": )" + std::to_string(30 * i + 30) + "}";
    }
    return text + "]}]}";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. That test has its own
// nested #if because a preprocessor without __has_feature could not parse the call.
#define EXSONY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXSONY_ADDRESS_SANITIZER 1
#endif
#endif

TEST_F(ExportProgram, UnderAMemoryLimitAnExportThatFitsIsWrittenAndOneThatDoesNotFails) {
#ifdef EXSONY_ADDRESS_SANITIZER
    // Under the limits set below, such a build would fail for its own mappings and say nothing
    // about the export.
    GTEST_SKIP() << "the address sanitizer maps far more than any such limit";
#endif
    // 3,000 records need about 12 MB of address space in all, libraries included: under a
    // limit of 32 MB the heap must not ask for its large first step again at every growth.
    setup_.addressSpaceLimit = 32L << 20;
    const std::string edl = Path("long.EDL");
    ProgramRun fits = Run({"export", Document(LongDocument(3000)), "-o", edl, "--no-broll"});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_TRUE(fs::is_regular_file(edl));

    // 60,000 records do not fit in 16 MB: a clear failure, the old list as it was, no
    // temporary left beside it.
    setup_.addressSpaceLimit = 16L << 20;
    // Replaces the list the first run wrote with a known text, so that a partly written output
    // would show.
    std::ofstream(edl, std::ios::binary | std::ios::trunc) << "the old list";
    // The larger document has its own name, and the output is the same path as before.
    ProgramRun failed =
        Run({"export", Document(LongDocument(60000), "huge.json"), "-o", edl, "--no-broll"});
    EXPECT_EQ(failed.status, 1) << failed.err;
    // Compared whole: the message must be the one line on standard error, even though memory has
    // run out by then.
    EXPECT_EQ(failed.err, "ex-sony: out of memory: the command did not finish\n");
    EXPECT_EQ(failed.out, "");
    std::ifstream in(edl, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old list");
    // rfind with position 0 matches at the start of the name alone, so npos means that the entry
    // does not begin with the temporary prefix.
    for (const auto& entry : fs::directory_iterator(fs::path(edl).parent_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".ex-sony-", 0), std::string::npos)
            << entry.path();
    }
}

TEST_F(ExportProgram, UsageAndInputErrorsExitTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> said;
    };
    // Named apart so that the three documents exist together, and so that a message can be tied to
    // the file it is about.
    const std::string doc30 = Document(OneClipDocument(30), "thirty.json");
    const std::string doc25 = Document(OneClipDocument(25), "twentyfive.json");
    // The record lacks an out and the document has no clips; the message must give the place in
    // the document as well as the file.
    const std::string bad = Document(
        R"({"name": "Bad", "frameRate": 30, "tracks": [{"key": 0, "records": [{"clip": 1, "in": 0}]}]})",
        "bad.json");
    const std::string out = Path("never.EDL");
    // Each case lists pieces the message must contain: the option at fault and, where it helps,
    // the value or the limit. The lengths are one past the limit, 256 for 255 and 260 for 259. At
    // 25 fps the frames run from 0 to 24, so 29 is no frame, and the bytes E6 97 A5 are the UTF-8
    // form of U+65E5.
    const std::vector<Case> cases = {
        {{"export", doc25, "-o", out, "--drop-frame"}, {"--drop-frame", "30 fps", "25 fps"}},
        {{"export", doc30, "-o", out, "--no-broll", "--broll-separate"},
         {"--broll-separate", "Create B-roll is off"}},
        {{"export", doc30, "-o", out, "--start", "12:99"}, {"--start", "12:99"}},
        {{"export", doc25, "-o", out, "--start", "00:00:00:29"}, {"--start"}},
        {{"export", doc30, "-o", out, "--title", "\xE6\x97\xA5"}, {"--title", "U+65E5"}},
        {{"export", doc30, "-o", out, "--title", std::string(256, 't')}, {"--title", "255"}},
        {{"export", doc30, "-o", out, "--audio", "loud"}, {"--audio"}},
        {{"export", doc30, "-o", out, "--drop-frame", "--no-drop-frame"}, {"--drop-frame"}},
        {{"export", doc30, "--broll-output", out}, {"--broll-output", "-o"}},
        {{"export", doc30, "-o", std::string(260, 'p')}, {"259"}},
        {{"export", doc30, "-o", out, "--interactive"}, {"--interactive"}},
        {{"export", bad, "-o", out}, {"bad.json", "tracks[0].records[0]"}},
        {{"export", Path("absent.json"), "-o", out}, {"absent.json"}},
        {{"export", doc30, "-o", out, "--wipe-codes", Path("absent.txt")}, {"absent.txt"}},
        {{"export"}, {"TIMELINE"}},
        {{}, {"subcommand"}},
    };
    for (const Case& c : cases) {
        ProgramRun run = Run(c.args);
        // back() on an empty vector is undefined, and one case passes no arguments at all.
        std::string shown = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(run.status, 2) << shown << "\n" << run.err;
        for (const std::string& said : c.said) {
            EXPECT_NE(run.err.find(said), std::string::npos) << shown << ": " << run.err;
        }
        EXPECT_FALSE(fs::exists(out)) << shown;
    }
    // The cases without -o would have left their files here.
    EXPECT_TRUE(fs::is_empty(work()));
    EXPECT_FALSE(fs::exists(host_.dir() / "config" / "ex-sony")) << "a refused run stored choices";
}

TEST_F(ExportProgram, GreyedBoxesMayBeAskedToStayOff) {
    const std::string edl = Path("ok.EDL");
    // The counterpart of two refusals above: at 25 fps --drop-frame is an error, and so is
    // --broll-separate without B-roll, but asking for the state these boxes already have is
    // accepted.
    ProgramRun run = Run({"export", Document(OneClipDocument(25)), "-o", edl, "--no-drop-frame",
                          "--no-broll", "--broll-in-main"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, edl + "\n");
}

TEST_F(ExportProgram, HelpListsTheOptionsAndExitStatuses) {
    ProgramRun run = Run({"export", "--help"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Help goes to standard output with status 0. An option renamed or dropped from the text fails
    // here under its own name.
    for (const char* said :
         {"--output", "--broll-output", "--title", "--start", "--drop-frame", "--no-drop-frame",
          "--audio", "--level-notes", "--broll", "--no-broll", "--broll-separate",
          "--broll-in-main", "--wipe-codes", "--interactive", "--yes", "Exit status: 0 written"}) {
        EXPECT_NE(run.out.find(said), std::string::npos) << said;
    }
}

}  // namespace
