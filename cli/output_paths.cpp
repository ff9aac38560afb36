// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Where a command's outputs go: two paths that are one file, and an output that is the input.
#include "cli/output_paths.h"

#include <sys/stat.h>

#include <filesystem>

#include "cli/exit_status.h"

namespace cli {

namespace {

// weakly_canonical follows links in the part of the path that exists and tidies the rest by its
// text, so an output not yet written can be compared too. If that fails, the absolute path is
// tidied by text alone.
std::filesystem::path Resolved(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? std::filesystem::absolute(path, error).lexically_normal() : resolved;
}

// stat follows links, so a link to a regular file counts. A missing path, a pipe or a device does
// not.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// When both paths exist, device and inode decide alone. Otherwise names are compared: "./a.edl"
// and "a.edl" match before either is created.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return Resolved(a) == Resolved(b);
}

// Each output is checked against the input, then against the outputs before it, so every pair is
// compared once. The first conflict throws.
void CheckOutputPaths(const std::string& input, const std::vector<std::string>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (IsRegularFile(input) && SameFile(input, outputs[i])) {
            throw UsageError("ex-sony: \"" + outputs[i] + "\" is the input \"" + input +
                             "\": writing there would destroy it; choose another output");
        }
        for (size_t j = 0; j < i; ++j) {
            if (SameFile(outputs[j], outputs[i])) {
                throw UsageError("ex-sony: \"" + outputs[j] + "\" and \"" + outputs[i] +
                                 "\" are one file: each list needs a file of its own");
            }
        }
    }
}

}  // namespace cli
