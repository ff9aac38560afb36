// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony import`, run in-process: the document on standard output or in -o, warnings and
// the proposed start on standard error, and its exit statuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/import_command.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

// Each test hands a set of options to Import, which runs the command with two string streams and
// returns the exit status and both texts as an Outcome. Inputs are samples under tests/data, whose
// paths Data builds, or files a test writes into its TestHost directory. The checks parse the
// document as JSON, look for fragments of messages in the error text, or compare what one run
// gives with another or with a sample.
std::string Data(const std::string& relative) {
    return (fs::path(EXSONY_SOURCE_DIR) / "tests" / "data" / relative).string();
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Import(cli::ImportCommandOptions options) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunImport(options, out, err);
    return {status, out.str(), err.str()};
}

TEST(ImportCommand, WritesTheDocumentAndTellsTheStart) {
    const Outcome run = Import({Data("cmx/avid_example.edl"), {}, std::nullopt});
    ASSERT_EQ(run.status, 0) << run.err;
    // Standard output has to hold one JSON text and nothing else: a warning or start notice mixed
    // into it would make parse throw.
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["name"], "Avid_Example.01");
    EXPECT_NE(run.err.find("starts at 00:59:53:11"), std::string::npos) << run.err;
}

TEST(ImportCommand, WritesToTheOutputFile) {
    TestHost host;
    const fs::path output = host.dir() / "timeline.json";
    const Outcome run = Import({Data("otio/transition.otio"), {}, output.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    std::ifstream in(output);
    const nlohmann::json document = nlohmann::json::parse(in);
    EXPECT_EQ(document["frameRate"], 24);
}

TEST(ImportCommand, ExitStatusesNameTheFileAndPlace) {
    TestHost host;
    // The folder in between is not created, so opening the output fails although the input is
    // good; this separates status 1 from the 2 given for bad input or options.
    const fs::path unwritable = host.dir() / "no-such-folder" / "out.json";
    struct Case {
        const char* name;
        cli::ImportCommandOptions options;
        int status;
        std::string message;
    };
    // A list's place is a line number and a timeline's is a path of members and indexes, so the
    // first two messages check file name and place together.
    const Case kCases[] = {
        {"refused list",
         {Data("cmx/dissolve_test_fail.edl"), {}, std::nullopt},
         2,
         "dissolve_test_fail.edl: line 5: "},
        {"refused timeline",
         {Data("otio/nested_example.otio"), {}, std::nullopt},
         2,
         "nested_example.otio: tracks.children[0].children[1]: "},
        {"a timeline document",
         {Data("documents/demo.json"), {}, std::nullopt},
         2,
         "neither a CMX 3600 list, a Sony BVE list nor an OpenTimelineIO timeline"},
        {"missing file", {Data("cmx/none.edl"), {}, std::nullopt}, 2, "none.edl: cannot be read"},
        {"unwritable output",
         {Data("cmx/gap_test.edl"), {}, unwritable.string()},
         1,
         "could not be written"},
        {"rate",
         {Data("cmx/25fps.edl"), {24, false, std::nullopt, std::nullopt}, std::nullopt},
         2,
         "does not exist at 24 frames per second"},
    };
    for (const Case& c : kCases) {
        const Outcome run = Import(c.options);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    }
}

TEST(ImportCommand, WarningsAndErrorsShowNamesWithTheirControlAndStrayBytesEscaped) {
    TestHost host;
    const auto printable = [](const std::string& err) {
        for (const char c : err) {
            // Where char is signed, 0xFF would compare as -1 and count as a control character; the
            // cast makes it 255, so bytes from 0x80 up pass.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 || byte == 0x7F) && c != '\n') {
                return false;
            }
        }
        return true;
    };
    // A list whose reel has a byte that is not UTF-8.
    const fs::path list = host.dir() / "names.edl";
    // The literal is broken after \xff because a hex escape takes in all hex digits that follow,
    // and the reel's E is one: joined up, \xffE is too large for a char. The stream is a
    // temporary, closed at the end of the statement and so before Import opens the list.
    std::ofstream(list, std::ios::binary)
        << "TITLE: NAMES\nFCM: NON-DROP FRAME\n"
           "001  T\xff"
           "E V     C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n";
    const Outcome run = Import({list.string(), {}, std::nullopt});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(R"(reel "T\xFFE" is written as "T_E")"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\xff'), std::string::npos) << run.err;
    // A timeline whose reel has ESC [ 2 J, which clears a terminal, and a carriage return.
    const fs::path timeline = host.dir() / "names.otio";
    std::ofstream(timeline, std::ios::binary) << R"({"OTIO_SCHEMA": "Timeline.1", "name": "T",
        "tracks": {"OTIO_SCHEMA": "Stack.1", "children": [{"OTIO_SCHEMA": "Track.1",
          "kind": "Video", "children": [{"OTIO_SCHEMA": "Clip.1", "name": "a",
            "metadata": {"cmx_3600": {"reel": "T\u001b[2J\rE"}},
            "source_range": {"OTIO_SCHEMA": "TimeRange.1",
              "start_time": {"OTIO_SCHEMA": "RationalTime.1", "value": 0, "rate": 24},
              "duration": {"OTIO_SCHEMA": "RationalTime.1", "value": 24, "rate": 24}}}]}]}})";
    const Outcome otio = Import({timeline.string(), {}, std::nullopt});
    ASSERT_EQ(otio.status, 0) << otio.err;
    // The reel is T ESC [ 2 J CR E. The first form shows the two control characters as hex
    // escapes, the second has an underscore for each.
    EXPECT_NE(otio.err.find(R"(reel "T\x1B[2J\x0DE" is written as "T_[2J_E")"), std::string::npos)
        << otio.err;
    EXPECT_TRUE(printable(otio.err)) << otio.err;
    // An error that quotes a name.
    std::ofstream(list, std::ios::binary)
        << "TITLE: NAMES\nFCM: NON-DROP FRAME\n"
           "001  TAPE1 V     C        01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
           "M2   TAPE\xff       015.0                01:00:00:00\n";
    const Outcome refused = Import({list.string(), {}, std::nullopt});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find(R"(reel TAPE\xFF is)"), std::string::npos) << refused.err;
}

TEST(ImportCommand, AnOutputThatIsTheInputIsAUsageError) {
    TestHost host;
    const fs::path list = host.dir() / "x.edl";
    // The input is a copy, so a run that overwrote it would leave the sample intact for the
    // comparison below.
    fs::copy_file(Data("cmx/gap_test.edl"), list);
    fs::create_symlink(list, host.dir() / "link.edl");
    // Three spellings of one file: its own path, a symbolic link and a path through a dot folder.
    // Comparing the paths as text would catch only the first.
    for (const fs::path& output : {list, host.dir() / "link.edl", host.dir() / "." / "x.edl"}) {
        const Outcome run = Import({list.string(), {}, output.string()});
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_NE(run.err.find("is the input"), std::string::npos) << run.err;
        std::ifstream in(list, std::ios::binary);
        std::ifstream original(Data("cmx/gap_test.edl"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  std::string(std::istreambuf_iterator<char>(original), {}));
    }
}

/// Text as UTF-16 with its byte order mark: little end first, or big end first.
std::string Utf16(const std::u16string& text, bool bigEndFirst) {
    std::string bytes = bigEndFirst ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // For T, 0x0054, high is 0x00 and low is 0x54: little end first gives 54 00, big end first
        // 00 54.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndFirst ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(ImportCommand, AUtf16ListIsReadAsTheSameListInUtf8) {
    TestHost host;
    std::ifstream in(Data("cmx/gap_test.edl"), std::ios::binary);
    const std::string utf8(std::istreambuf_iterator<char>(in), {});
    const Outcome plain = Import({Data("cmx/gap_test.edl"), {}, std::nullopt});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Each byte becomes one UTF-16 unit, which is right only below 0x80; a longer UTF-8 sequence
    // would turn into several wrong units.
    std::u16string wide(utf8.begin(), utf8.end());  // the sample is ASCII
    for (bool bigEndFirst : {false, true}) {
        const fs::path list = host.dir() / "wide.edl";
        std::ofstream(list, std::ios::binary) << Utf16(wide, bigEndFirst);
        const Outcome run = Import({list.string(), {}, std::nullopt});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out).dump(), nlohmann::json::parse(plain.out).dump())
            << "big end first: " << bigEndFirst;
    }
    // UTF-16 that cannot be read is an input error naming the place.
    const fs::path broken = host.dir() / "broken.edl";
    // The byte order mark takes 2 bytes and the eight characters of "TITLE: X" take 16, so the
    // high surrogate begins at byte 18, counted from 0. The newline after it is no low surrogate,
    // which leaves it unpaired.
    std::ofstream(broken, std::ios::binary) << Utf16(u"TITLE: X\xD800\n", false);
    const Outcome run = Import({broken.string(), {}, std::nullopt});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("broken.edl: byte 18: a UTF-16 surrogate without its pair"),
              std::string::npos)
        << run.err;
}

}  // namespace
