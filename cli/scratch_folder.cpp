// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// A temporary folder of a command's own, with the export's stored choices inside it.
#include "cli/scratch_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/exit_status.h"

namespace cli {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& command, const std::string& what) {
    std::string pattern = (fs::temp_directory_path() / ("ex-sony-" + command + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw UsageError("ex-sony: no temporary folder for " + what + ": " + std::strerror(errno));
    }
    path_ = pattern;
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
        savedConfig_ = config;
    }
    setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
    if (savedConfig_) {
        setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace cli
