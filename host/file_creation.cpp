// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Whether an output file can be made at a path, and the alert that says why it cannot.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

struct CreationState {
    std::string failedPath;  // the last path HostCreateFile refused, and why
    std::string reason;
};

CreationState& State() {
    static CreationState state;
    return state;
}

/// Why no file can be written at `path`; empty when one can.
std::string Refusal(const std::string& path) {
    if (path.empty()) {
        return std::strerror(ENOENT);
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return "is a directory";
        }
        // A regular file is replaced; a device or FIFO is written as it is.
        return access(path.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
    }
    if (errno != ENOENT) {
        return std::strerror(errno);
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    if (stat(folder.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    return access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace

namespace host::internal {

void ResetFileCreation() {
    State() = CreationState{};
}

}  // namespace host::internal

extern "C" {

int16_t HostCreateFile(const char* path, int32_t, int32_t, int16_t) {
    const std::string text = path == nullptr ? std::string() : path;
    std::string reason = Refusal(text);
    if (reason.empty()) {
        return 0;
    }
    State().failedPath = text;
    State().reason = std::move(reason);
    return 1;
}

void HostFileErrorAlert(int16_t, int16_t, int16_t, int32_t, const char* path) {
    const std::string text = path == nullptr ? std::string() : path;
    std::string message = "The file \"" + text + "\" could not be created";
    if (text == State().failedPath && !State().reason.empty()) {
        message += ": " + State().reason;
    }
    host::internal::Show("file error", message + ".");
}

}  // extern "C"
