// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Running the built program as a subprocess and collecting what it printed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

struct ProgramSetup {
    std::filesystem::path workingDir;        // empty: the test's own
    std::map<std::string, std::string> env;  // added to (or replacing in) the environment
    long fileSizeLimit = -1;                 // bytes a file may grow to; -1 = no limit
    long addressSpaceLimit = -1;             // bytes of memory the program may map; -1 = no limit
    bool fileSizeSignalIgnored = true;       // false: the program meets SIGXFSZ as it is set
    std::filesystem::path standardOutput;    // empty: collected; else the file opened for it
    bool standardOutputReaderGone = false;   // standard output is a pipe nobody reads
    std::string standardInput;               // given through a pipe; empty: /dev/null
};

/// Runs build/ex-sony with `args` and waits for it; standard input is /dev/null.
ProgramRun RunExSony(const std::vector<std::string>& args, const ProgramSetup& setup);

/// The path of the built program.
std::string ExSonyPath();
