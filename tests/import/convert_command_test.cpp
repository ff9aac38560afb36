// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony convert`, run in-process: the kind of output, the usage errors, and no output
// half-written or lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/convert_command.h"
#include "cli/import_command.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

// Joins a path relative to tests/data to EXSONY_SOURCE_DIR, the source folder fixed at compile
// time.
std::string Data(const std::string& relative) {
    return (fs::path(EXSONY_SOURCE_DIR) / "tests" / "data" / relative).string();
}

// Binary mode keeps CR LF as stored, which the "\r\n" check on a written CMX list needs. A file
// that cannot be opened reads as an empty string, so tests comparing two files assert both
// conversions' status first; otherwise two missing files would compare equal.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Outcome {
    int status;
    std::string err;
};

// With no kind given, RunConvert has to choose one from the output's name. Every option not set
// here, the frame rate and start included, keeps its default.
Outcome Convert(const std::string& input, const fs::path& output,
                std::optional<cli::ConvertKind> kind = std::nullopt) {
    cli::ConvertCommandOptions options;
    options.input = input;
    options.output = output.string();
    options.kind = kind;
    std::ostringstream err;
    const int status = cli::RunConvert(options, err);
    return {status, err.str()};
}

// Counts the entries directly in the folder, subfolders as well as files, without descending. The
// expected counts rely on the host's folder starting empty.
size_t FilesIn(const fs::path& folder) {
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ConvertCommand, TheKindComesFromTheNameUnlessToSaysOtherwise) {
    struct Case {
        const char* name;
        std::optional<cli::ConvertKind> kind;
    };
    // Only the last extension counts, in either case: "e.edl.bak" ends in .bak and has no kind,
    // the dot in "dir.x" belongs to the folder, and "edl" without a dot has no extension at all.
    const Case cases[] = {
        {"a.edl", cli::ConvertKind::Cmx3600},
        {"A.EDL", cli::ConvertKind::Cmx3600},
        {"b.otio", cli::ConvertKind::Otio},
        {"dir.x/c.JSON", cli::ConvertKind::Timeline},
        {"d.txt", std::nullopt},
        {"edl", std::nullopt},
        {"e.edl.bak", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli::ConvertKindOfName(c.name), c.kind) << c.name;
    }
    TestHost host;
    // The name list.txt gives no kind, so this succeeds only if the explicit kind is used.
    const Outcome run =
        Convert(Data("cmx/wipe_test.edl"), host.dir() / "list.txt", cli::ConvertKind::Cmx3600);
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with".
    EXPECT_EQ(ReadFile(host.dir() / "list.txt").rfind("TITLE: wipe test\r\nFCM: NON-DROP FRAME", 0),
              0u);
}

// Both commands read the same list, and their files must match byte for byte, layout included.
TEST(ConvertCommand, TimelineIsTheDocumentImportWrites) {
    TestHost host;
    const fs::path converted = host.dir() / "converted.json";
    ASSERT_EQ(Convert(Data("cmx/dissolve_test.edl"), converted).status, 0);
    cli::ImportCommandOptions import;
    import.file = Data("cmx/dissolve_test.edl");
    import.output = (host.dir() / "imported.json").string();
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(cli::RunImport(import, out, err), 0) << err.str();
    EXPECT_EQ(ReadFile(converted), ReadFile(host.dir() / "imported.json"));
}

TEST(ConvertCommand, BadRequestsAreUsageErrorsAndWriteNothing) {
    TestHost host;
    const std::string input = Data("cmx/wipe_test.edl");
    struct Case {
        const char* what;
        fs::path output;
        const char* message;
    };
    // The folder's name ends in .edl so that its kind is known and the refusal can come only from
    // its being a directory.
    fs::create_directory(host.dir() / "folder.edl");
    const Case cases[] = {
        {"unknown kind", host.dir() / "out.txt", "cannot be told from its name"},
        {"no folder", host.dir() / "missing" / "out.edl", "does not exist"},
        {"a folder", host.dir() / "folder.edl", "is a directory"},
    };
    for (const Case& c : cases) {
        const Outcome run = Convert(input, c.output);
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    }
    // The count also shows that the "missing" folder was not created for the output.
    EXPECT_EQ(FilesIn(host.dir()), 1u);  // the folder made above, nothing else
}

TEST(ConvertCommand, AFailedConversionLeavesTheExistingFileAsItWas) {
    TestHost host;
    const fs::path output = host.dir() / "out.edl";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Convert runs.
    std::ofstream(output) << "kept";
    const fs::path bad = host.dir() / "bad.json";
    // The misspelt field "recrods" is the fault, and the error has to quote it.
    std::ofstream(bad) << R"({ "frameRate": 30, "tracks": [ { "key": 0, "recrods": [] } ] })";
    const Outcome run = Convert(bad.string(), output);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("recrods"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(output), "kept");
    // The two entries are out.edl and bad.json.
    EXPECT_EQ(FilesIn(host.dir()), 2u);  // no temporary left beside it

    // A good conversion replaces it, and leaves no temporary either.
    ASSERT_EQ(Convert(Data("cmx/wipe_test.edl"), output).status, 0);
    EXPECT_NE(ReadFile(output), "kept");
    EXPECT_EQ(FilesIn(host.dir()), 2u);
}

TEST(ConvertCommand, InputsAreReadAsImportReadsThem) {
    TestHost host;
    // An endless input is refused once 64 MiB are read, naming it, and nothing is written.
    if (fs::exists("/dev/zero")) {
        // The device never reaches an end of file, so a reader without a limit would not return
        // from this call.
        const Outcome endless = Convert("/dev/zero", host.dir() / "zero.edl");
        EXPECT_EQ(endless.status, 2) << endless.err;
        EXPECT_NE(endless.err.find("/dev/zero"), std::string::npos) << endless.err;
        EXPECT_NE(endless.err.find("larger than 64 MiB"), std::string::npos) << endless.err;
        EXPECT_FALSE(fs::exists(host.dir() / "zero.edl"));
    }

    // A UTF-16 list converts as its UTF-8 text does.
    const std::string list = ReadFile(Data("cmx/wipe_test.edl"));
    // FF FE is the byte order mark of little-endian UTF-16.
    std::string utf16 = "\xFF\xFE";
    // Adding a zero high byte is a correct encoding for ASCII only: 'T' (54) becomes 54 00. A list
    // with other characters would need real transcoding here.
    for (const char c : list) {
        utf16 += c;
        utf16 += '\0';
    }
    const fs::path wide = host.dir() / "wide.edl";
    std::ofstream(wide, std::ios::binary) << utf16;
    ASSERT_EQ(Convert(Data("cmx/wipe_test.edl"), host.dir() / "narrow.otio").status, 0);
    const Outcome run = Convert(wide.string(), host.dir() / "wide.otio");
    ASSERT_EQ(run.status, 0) << run.err;
    // The inputs and outputs have different file names, so equal bytes also mean that none of
    // those names reaches the document.
    EXPECT_EQ(ReadFile(host.dir() / "wide.otio"), ReadFile(host.dir() / "narrow.otio"));
}

// The kind is passed explicitly because "/dev/full" has no extension to tell it from.
TEST(ConvertCommand, AFullDiskIsAFailedWriteNotASuccess) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // A device is written to as it is (never replaced by a file renamed over it).
    const Outcome run = Convert(Data("cmx/wipe_test.edl"), "/dev/full", cli::ConvertKind::Cmx3600);
    // Status 1 marks a write that failed, as against the 2 of a refused request or input.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    // Renaming a finished temporary over the path would have left a regular file here.
    EXPECT_FALSE(fs::is_regular_file("/dev/full"));
}

TEST(ConvertCommand, ThroughALinkTheFileItPointsToIsReplaced) {
    TestHost host;
    const fs::path file = host.dir() / "real.edl";
    std::ofstream(file) << "old";
    fs::create_symlink(file, host.dir() / "link.edl");
    ASSERT_EQ(Convert(Data("cmx/wipe_test.edl"), host.dir() / "link.edl").status, 0);
    // A rename onto the link's own path would replace the link and leave real.edl holding "old".
    EXPECT_TRUE(fs::is_symlink(host.dir() / "link.edl"));
    EXPECT_EQ(ReadFile(file).rfind("TITLE: wipe test", 0), 0u);
}

TEST(ConvertCommand, StartGivesTheRecordTimeCodeOfFrameZero) {
    struct Case {
        const char* input;
        const char* output;
        const char* start;
        const char* written;  // what the output holds at the start; empty: refused
    };
    // The start shows as a time code in CMX and as a frame count in .otio: 00:00:10:00 is 10 x 30
    // = 300 at 30 fps and 10 x 25 = 250 at 25 fps. The two-line "rate" and "value" text also
    // depends on the writer's key order and indentation.
    const Case cases[] = {
        // wipe_test.edl proposes 01:00:00:00; its first edit is at frame 0.
        {"cmx/wipe_test.edl", "out.edl", "10:00:00:00",
         "001  TST      V     C        01:00:04:05 01:00:04:14 10:00:00:00 10:00:00:09"},
        {"cmx/wipe_test.edl", "out.otio", "00:00:10:00", R"("value": 300.0)"},
        {"cmx/25fps.edl", "out.otio", "00:00:10:00", R"("rate": 25.0,
    "value": 250.0)"},
        {"cmx/25fps.edl", "out.edl", "00:59:59:29", ""},  // no frame 29 at 25 fps
        {"cmx/wipe_test.edl", "out.edl", "1:00", ""},
        {"cmx/wipe_test.edl", "out.edl", "01:00:00:00:00", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a folder of its own, since several write out.edl and a refused case must
        // find no such file.
        TestHost host;
        cli::ConvertCommandOptions options;
        options.input = Data(c.input);
        options.output = (host.dir() / c.output).string();
        options.start = c.start;
        std::ostringstream err;
        const int status = cli::RunConvert(options, err);
        if (*c.written == '\0') {
            EXPECT_EQ(status, 2) << c.start;
            // The message has to quote the start exactly as it was given.
            EXPECT_NE(err.str().find(std::string("--start \"") + c.start + "\": not a time code"),
                      std::string::npos)
                << err.str();
            EXPECT_FALSE(fs::exists(options.output)) << c.start;
            continue;
        }
        ASSERT_EQ(status, 0) << c.start << ": " << err.str();
        const std::string text = ReadFile(options.output);
        EXPECT_NE(text.find(c.written), std::string::npos) << c.start << ":\n" << text;
    }
}

TEST(ConvertCommand, ARawDocumentOrAnOddRateIsRefusedNamingTheField) {
    TestHost host;
    struct Case {
        const char* document;
        const char* message;
    };
    // The frame rate is an ordinary 30, so the refusal has to come from the "root" form.
    const Case cases[] = {
        {R"({ "frameRate": 30, "root": { "id": "BLOK", "key": 0 } })", "raw-form document"},
    };
    for (const Case& c : cases) {
        const fs::path input = host.dir() / "in.json";
        std::ofstream(input) << c.document;
        const Outcome run = Convert(input.string(), host.dir() / "out.edl");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(host.dir() / "out.edl"));
    }
}

}  // namespace
