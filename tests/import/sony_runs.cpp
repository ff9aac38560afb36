// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The program run in a folder of its own, for the tests of reading Sony lists back.
#include "tests/import/sony_runs.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// Gives a test a temporary folder in which it runs the program, and reads, writes or looks for
// files by name. Run works inside that folder and keeps its configuration there, so successive
// runs share files and stored choices until the destructor removes them.
SonyRunFolder::SonyRunFolder() {
    std::string pattern = (fs::temp_directory_path() / "ex-sony-sony-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

SonyRunFolder::~SonyRunFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

int SonyRunFolder::Run(const std::string& arguments, std::string* out, std::string* err) {
    const std::string command = "cd '" + path_.string() + "' && XDG_CONFIG_HOME='" +
                                path_.string() + "/config' '" EXSONY_BINARY_DIR "/ex-sony' " +
                                arguments + " > stdout.txt 2> stderr.txt";
    // Both outputs are overwritten by each run, so they are read before the next one.
    const int status = std::system(command.c_str());
    if (out != nullptr) {
        *out = Read("stdout.txt");
    }
    if (err != nullptr) {
        *err = Read("stderr.txt");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SonyRunFolder::Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // A missing file reads as empty; Has tells the two apart.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void SonyRunFolder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
}

bool SonyRunFolder::Has(const std::string& name) const {
    return fs::exists(path_ / name);
}
