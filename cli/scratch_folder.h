// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// A temporary folder of a command's own for a list the export writes on the way, with the
// export's stored choices inside it, so that the user's stored choices stay as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cli {

/// Made under the temporary directory as ex-sony-COMMAND-XXXXXX; while it lives,
/// XDG_CONFIG_HOME points into it. The folder and all in it are removed at the end, and
/// XDG_CONFIG_HOME is put back. Throws UsageError naming `what` when no folder can be made.
class ScratchFolder {
  public:
    ScratchFolder(const std::string& command, const std::string& what);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::optional<std::string> savedConfig_;
};

}  // namespace cli
