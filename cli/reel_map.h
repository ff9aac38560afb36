// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// A reel map (`--reel-map FILE`): lines SOURCE-REEL<TAB>LIST-REEL that rename a timeline's
// reels before the export.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct ReelRename {
    size_t line = 0;
    std::string source;  // the reel name as the timeline has it, as Windows-1252 bytes
    std::string list;    // the name it takes, as Windows-1252 bytes
};

/// Reads a reel map. Blank lines and lines starting with "#" are skipped. A line without
/// exactly one tab between two names, a name with a character Windows-1252 lacks, a list
/// name the list cannot keep whole (more than 15 characters, or a space) and a source named
/// twice are input errors (UsageError) naming the file and the line.
std::vector<ReelRename> ReadReelMap(const std::string& path);
/// The same from text; errors name `fileName`.
std::vector<ReelRename> ParseReelMap(const std::string& text, const std::string& fileName);

}  // namespace cli
