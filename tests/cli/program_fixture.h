// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A temporary world for one run of the program: a working folder, a preference folder and
// timeline documents written into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/preferences.h"
#include "tests/cli/program_run.h"
#include "tests/support/test_host.h"

/// A document with one clip on video track A, at a frame rate, under a name.
inline std::string OneClipDocument(int frameRate, const std::string& name = "Demo") {
    return R"({"name": ")" + name + R"(", "frameRate": )" + std::to_string(frameRate) +
           R"(, "files": [{"key": 1, "reel": "TAPE1", "tapeStart": "01:00:00:00"}],
  "clips": [{"key": 1, "file": 1, "sourceIn": 0}],
  "tracks": [{"key": 0, "records": [{"clip": 1, "in": 0, "out": 60}]}]})";
}

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest() {
        std::filesystem::create_directories(work());
        setup_.workingDir = work();
        setup_.env["XDG_CONFIG_HOME"] = (host_.dir() / "config").string();
        setup_.env.erase("EXSONY_MODULE");
        unsetenv("EXSONY_MODULE");
        host::SetPreferencesDir((host_.dir() / "config" / "ex-sony").string());
    }

    std::filesystem::path work() const { return host_.dir() / "work"; }
    std::string Path(const std::string& name) const { return (host_.dir() / name).string(); }

    /// Writes a document into the test's folder and returns its path.
    std::string Document(const std::string& text, const std::string& name = "demo.json") {
        std::ofstream(host_.dir() / name) << text;
        return Path(name);
    }

    ProgramRun Run(const std::vector<std::string>& args) { return RunExSony(args, setup_); }

    /// The choices the program stored, read through the host's preference service.
    ExportPreferences Stored() {
        ExportPreferences stored = {};
        EXPECT_EQ(HostPreferences(kPreferencesOwner, kPreferencesRead, kPreferencesKind,
                                  kPreferencesId, &stored, sizeof stored),
                  0);
        return stored;
    }

    TestHost host_;
    ProgramSetup setup_;
};
