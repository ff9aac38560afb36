// ex-sony host
// Open files: OpenFile's delete and create, writes that never lose bytes silently, and closing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

struct OpenedFile {
    int descriptor = -1;
    std::string path;
};

struct FileState {
    std::map<HostFile, OpenedFile> open;
    std::string failure;  // the first write or close failure, "PATH: reason"
};

FileState& State() {
    static FileState state;
    return state;
}

constexpr int16_t kFailed = -1;
constexpr int16_t kWriteFailed = 1;

void RememberFailure(const std::string& path, const std::string& reason) {
    if (State().failure.empty()) {
        State().failure = path + ": " + reason;
    }
}

/// The smallest handle not in use, from 1; kFailed when every 16-bit handle is taken.
HostFile FreeHandle() {
    HostFile handle = 1;
    for (const auto& [used, file] : State().open) {
        if (used != handle) {
            break;
        }
        if (handle == INT16_MAX) {
            return kFailed;
        }
        ++handle;
    }
    return handle;
}

/// Removes a regular file or a symbolic link; a device, FIFO or socket is left as it is.
int16_t DeleteFile(const char* path) {
    struct stat info {};
    if (lstat(path, &info) != 0 || S_ISDIR(info.st_mode)) {
        return kFailed;
    }
    if (S_ISLNK(info.st_mode)) {
        // A link that leads to a device, FIFO or pipe (/dev/stdout is one) is written through
        // as it is; only a link to a regular file, or one that leads nowhere, is replaced.
        struct stat target {};
        if (stat(path, &target) == 0 && !S_ISREG(target.st_mode)) {
            return S_ISDIR(target.st_mode) ? kFailed : 0;
        }
    } else if (!S_ISREG(info.st_mode)) {
        return 0;
    }
    return unlink(path) == 0 ? 0 : kFailed;
}

/// Creates or empties a regular file; an existing special file is opened for writing as it is,
/// so that a path like /dev/stdout streams.
int16_t CreateFile(const char* path) {
    struct stat info {};
    int flags = O_RDWR | O_CREAT | O_TRUNC;
    if (stat(path, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return kFailed;
        }
        if (!S_ISREG(info.st_mode)) {
            flags = O_WRONLY;
        }
    }
    const HostFile handle = FreeHandle();
    if (handle == kFailed) {
        return kFailed;
    }
    int descriptor;
    do {
        descriptor = open(path, flags | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return kFailed;
    }
    State().open.emplace(handle, OpenedFile{descriptor, path});
    return handle;
}

}  // namespace

namespace host {

std::string WriteFailure() {
    return State().failure;
}

int OpenFileCount() {
    return int(State().open.size());
}

namespace internal {

void ResetFiles() {
    for (auto& [handle, file] : State().open) {
        close(file.descriptor);
    }
    State() = FileState{};
}

}  // namespace internal
}  // namespace host

extern "C" {

int16_t OpenFile(const char* path, void*, uint16_t style) {
    if (path == nullptr || *path == '\0') {
        return kFailed;
    }
    if (style & OF_DELETE) {
        return DeleteFile(path);
    }
    if (style & OF_CREATE) {
        return CreateFile(path);
    }
    return kFailed;  // the module only deletes and creates
}

int16_t HostWriteFile(HostFile file, int32_t* count, const void* buffer) {
    auto it = State().open.find(file);
    if (it == State().open.end()) {
        RememberFailure("file " + std::to_string(file), "not an open file");
        return kWriteFailed;
    }
    if (count == nullptr || *count < 0 || (buffer == nullptr && *count > 0)) {
        RememberFailure(it->second.path, "invalid write");
        return kWriteFailed;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    int32_t written = 0;
    while (written < *count) {
        const ssize_t n = write(it->second.descriptor, bytes + written, size_t(*count - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            RememberFailure(it->second.path, n < 0 ? std::strerror(errno) : "nothing written");
            *count = written;
            return kWriteFailed;
        }
        written += int32_t(n);
    }
    return 0;
}

int16_t HostCloseFile(HostFile file) {
    auto it = State().open.find(file);
    if (it == State().open.end()) {
        return kWriteFailed;
    }
    const OpenedFile closing = it->second;
    State().open.erase(it);
    // A failed close may mean bytes that never reached the disk; the descriptor is gone either way.
    if (close(closing.descriptor) != 0 && errno != EINTR) {
        RememberFailure(closing.path, std::strerror(errno));
        return kWriteFailed;
    }
    return 0;
}

}  // extern "C"
