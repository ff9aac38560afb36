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
    const fs::path unwritable = host.dir() / "no-such-folder" / "out.json";
    struct Case {
        const char* name;
        cli::ImportCommandOptions options;
        int status;
        std::string message;
    };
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
         "neither a CMX 3600 list nor an OpenTimelineIO timeline"},
        {"missing file", {Data("cmx/none.edl"), {}, std::nullopt}, 2, "none.edl: cannot be read"},
        {"unwritable output",
         {Data("cmx/gap_test.edl"), {}, unwritable.string()},
         1,
         "could not be written"},
        {"rate",
         {Data("cmx/25fps.edl"), {24, false}, std::nullopt},
         2,
         "does not exist at 24 frames per second"},
    };
    for (const Case& c : kCases) {
        const Outcome run = Import(c.options);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    }
}

}  // namespace
