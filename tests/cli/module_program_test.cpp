// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony module`: the module loaded beside the program or from EXSONY_MODULE.

#include "tests/cli/program_fixture.h"

namespace {

using ModuleProgram = ProgramTest;

// The complete output, compared exactly, so a changed label, space or line order fails both tests.
const char* const kModuleReport =
    "type:    ExpM\n"
    "command: Sony BVE EDL\n"
    "menu:    &Sony BVE EDL\n"
    "flags:   0x2000\n"
    "help:    800 1637\n"
    "version: 2\n";

// The fixture clears EXSONY_MODULE, so the program has to find the module by itself.
TEST_F(ModuleProgram, PrintsWhatTheHostReadsOfTheModule) {
    ProgramRun run = Run({"module"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kModuleReport);
}

TEST_F(ModuleProgram, TheModuleSettingNamesTheLibrary) {
    setup_.env["EXSONY_MODULE"] = std::string(EXSONY_BINARY_DIR) + "/EX-SONY.so";
    EXPECT_EQ(Run({"module"}).out, kModuleReport);

    // A setting that names no file ends with status 2 and the path in the message, with no
    // fallback to the module used above.
    setup_.env["EXSONY_MODULE"] = Path("nowhere.so");
    ProgramRun run = Run({"module"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(Path("nowhere.so")), std::string::npos) << run.err;
}

}  // namespace
