// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony show` refusing what it cannot draw, with a message naming what is wrong, and
// leaving an existing picture as it was.
#include "tests/cli/program_fixture.h"
#include "tests/picture/picture_files.h"

namespace {

namespace fs = std::filesystem;

using ShowErrors = ProgramTest;

// Each test runs the program with something it must refuse or cannot finish, then checks the exit
// status, the text on standard error and what is left on disk. Refusal holds one row of a table
// that a single loop works through against the demo. Status 2 stands for options or inputs that
// are turned down, and status 1 for a picture that could not be written.
struct Refusal {
    std::vector<std::string> options;  // after INPUT
    int status;
    std::string message;  // a piece of what standard error says
};

TEST_F(ShowErrors, RefusalsNameTheFaultAndKeepTheOldPicture) {
    const std::string demo = std::string(EXSONY_SOURCE_DIR) + "/examples/demo.json";
    const std::string picture = Path("old.svg");
    const std::vector<Refusal> refusals = {
        {{"-o", Path("picture.png")}, 2, "is written as .svg, or as .html"},
        {{"-o", picture, "--from", "1:00"}, 2, "--from \"1:00\" is not a time code of the list"},
        {{"-o", picture, "--from", "01:00:20:00", "--to", "01:00:10:00"},
         2,
         "--to 01:00:10:00 does not come after --from 01:00:20:00"},
        {{"-o", picture, "--from", "02:00:00:00"}, 2, "is after the list's last edit"},
        {{"-o", picture, "--to", "00:59:00:00"}, 2, "is before the list's first edit"},
        {{"-o", picture, "--width", "10"}, 2, "--width"},
        {{"-o", picture, "--audio", "sideways"}, 2, "--audio"},
    };
    for (const Refusal& refusal : refusals) {
        // Written afresh for each row, so one row's damage cannot hide or cause another's failure.
        // The temporary stream closes at the end of the statement, which puts the text on disk
        // before the program starts.
        std::ofstream(picture) << "kept";
        std::vector<std::string> args = {"show", demo};
        args.insert(args.end(), refusal.options.begin(), refusal.options.end());
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.status, refusal.status) << refusal.message;
        EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
        EXPECT_EQ(FileText(picture), "kept") << refusal.message;
    }
}

TEST_F(ShowErrors, UnreadableInputsAreNamed) {
    // The closing brace is left out, so the file exists but does not parse.
    const std::string broken = Document("{\"name\": \"X\", \"frameRate\": 30", "broken.json");
    const ProgramRun missing = Run({"show", Path("absent.json"), "-o", Path("p.svg")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("absent.json"), std::string::npos) << missing.err;
    const ProgramRun bad = Run({"show", broken, "-o", Path("p.svg")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("broken.json"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(Path("p.svg")));
}

TEST_F(ShowErrors, PictureThatCannotBeWrittenIsReportedWithItsPath) {
    const std::string demo = std::string(EXSONY_SOURCE_DIR) + "/examples/demo.json";
    // The demo itself is good and only the folder is absent, so the failure comes from writing.
    const std::string picture = Path("no-such-folder/p.svg");
    const ProgramRun run = Run({"show", demo, "-o", picture});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(picture), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
