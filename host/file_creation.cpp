// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Whether an output file can be made at a path, and the alert that says why it cannot.

#include "host/file_replacement.h"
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

}  // namespace

namespace host::internal {

void ResetFileCreation() {
    State() = CreationState{};
}

}  // namespace host::internal

extern "C" {

int16_t HostCreateFile(const char* path, int32_t, int32_t, int16_t) {
    const std::string text = path == nullptr ? std::string() : path;
    std::string reason = host::WhyNoFileCanBeWritten(text);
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
