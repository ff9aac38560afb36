// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Where a command's outputs go: two paths that are one file, and an output that is the input.
#pragma once

#include <string>
#include <vector>

namespace cli {

/// Whether two paths name one file: the same path once resolved (".", "..", symbolic links),
/// or the same device and inode where both exist (a hard link, a link under another name).
bool SameFile(const std::string& a, const std::string& b);

/// Refuses, with a UsageError naming them, outputs of which two are one file, and an output
/// that is the input when the input is a regular file. Nothing has been written when it does.
void CheckOutputPaths(const std::string& input, const std::vector<std::string>& outputs);

}  // namespace cli
