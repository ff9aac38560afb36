// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Open files: OpenFile's delete and create, buffered writes that never lose bytes silently, and
// closing, which puts a regular file's replacement in place only when all of it was written.
//
// A regular file (or a path where none is yet) is never written in place: its replacement is
// written to a temporary file in the same folder and renamed over the path when it is closed
// with every byte written, so a write that fails part-way leaves the file that was there as it
// was. A device, FIFO or pipe is written as it is. The module's many small writes are gathered
// in a buffer per file and handed to the system in large pieces; a failure is remembered with
// the path and its reason whether it shows at a write or only when the buffer is flushed at
// close.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

/// Bytes gathered before they are handed to the system.
constexpr size_t kBufferBytes = 64 * 1024;

struct OpenedFile {
    int descriptor = -1;
    std::string path;         // as the module named it
    std::string replacement;  // the temporary file that becomes `path` at close; empty: in place
    size_t capacity = 0;      // bytes the buffer gathers; 0: every write goes out at once
    std::vector<char> pending;
    int64_t accepted = 0;        // bytes the module wrote, gathered or not
    bool failed = false;         // a write failed: the file is not put in place
    bool dropWhenEmpty = false;  // an empty replacement is thrown away, not put in place
};

struct FileState {
    std::map<HostFile, OpenedFile> open;
    std::string failure;  // the first write or close failure, "PATH: reason"
    bool dropEmptyFiles = false;
    std::set<std::string> keptEmpty;  // paths made even when nothing is written to them
    std::set<std::string> dropped;    // paths whose empty replacement was thrown away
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

int OpenRetrying(const char* path, int flags) {
    int descriptor;
    do {
        descriptor = open(path, flags | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

/// The permissions of the file that `path` will be: those of the regular file it replaces,
/// or those a newly created file gets.
mode_t ReplacementMode(const char* path) {
    struct stat info {};
    if (lstat(path, &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

/// Makes the temporary file in the folder of `path` that will replace it; -1 when it cannot.
int MakeReplacement(const char* path, std::string* replacement) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string pattern =
        (folder.empty() ? std::string(".") : folder.string()) + "/.ex-sony-XXXXXX";
    const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    if (fchmod(descriptor, ReplacementMode(path)) != 0) {
        close(descriptor);
        unlink(pattern.c_str());
        return -1;
    }
    *replacement = std::move(pattern);
    return descriptor;
}

/// Opens the file the module creates at `path`: a replacement beside a regular file (or where
/// no file is), or an existing device, FIFO or pipe as it is, so that a path like /dev/stdout
/// streams.
int16_t CreateFile(const char* path) {
    struct stat info {};
    const bool special = stat(path, &info) == 0 && !S_ISREG(info.st_mode);
    if (special && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return kFailed;
    }
    const HostFile handle = FreeHandle();
    if (handle == kFailed) {
        return kFailed;
    }
    OpenedFile file;
    file.path = path;
    if (special) {
        file.descriptor = OpenRetrying(path, O_WRONLY);
        // A device takes each write as it comes (a failure shows at the write that meets it);
        // a FIFO or pipe gets large pieces like a file.
        file.capacity = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? 0 : kBufferBytes;
    } else {
        file.descriptor = MakeReplacement(path, &file.replacement);
        file.capacity = kBufferBytes;
        file.dropWhenEmpty = State().dropEmptyFiles && !State().keptEmpty.contains(file.path);
    }
    if (file.descriptor < 0) {
        return kFailed;
    }
    file.pending.reserve(file.capacity);
    State().dropped.erase(file.path);
    State().open.emplace(handle, std::move(file));
    return handle;
}

/// Hands `count` bytes to the system; false (with the failure remembered) when not all of
/// them were taken. `written` tells how many were.
bool WriteOut(OpenedFile& file, const char* bytes, size_t count, size_t* written) {
    *written = 0;
    while (*written < count) {
        const ssize_t n = write(file.descriptor, bytes + *written, count - *written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            RememberFailure(file.path, n < 0 ? std::strerror(errno) : "nothing written");
            file.failed = true;
            return false;
        }
        *written += size_t(n);
    }
    return true;
}

/// Hands the gathered bytes to the system; false when they could not all be written.
bool Flush(OpenedFile& file) {
    size_t written = 0;
    const bool whole = WriteOut(file, file.pending.data(), file.pending.size(), &written);
    file.pending.clear();
    return whole;
}

/// Gives the descriptor back and, for a replacement, renames it over its path when every
/// byte was written, or removes it when not. False when something fails at this close: the
/// last bytes, the close itself or the rename (a failed write was reported when it failed).
bool Finish(OpenedFile& file) {
    bool closed = file.failed || Flush(file);
    // A failed close may mean bytes that never reached the disk; the descriptor is gone
    // either way.
    if (close(file.descriptor) != 0 && errno != EINTR && !file.failed) {
        RememberFailure(file.path, std::strerror(errno));
        file.failed = true;
        closed = false;
    }
    if (file.replacement.empty()) {
        return closed;
    }
    if (file.failed) {
        unlink(file.replacement.c_str());
        return closed;
    }
    if (file.dropWhenEmpty && file.accepted == 0) {
        unlink(file.replacement.c_str());
        State().dropped.insert(file.path);
        return true;
    }
    if (rename(file.replacement.c_str(), file.path.c_str()) != 0) {
        RememberFailure(file.path, std::strerror(errno));
        unlink(file.replacement.c_str());
        return false;
    }
    return true;
}

}  // namespace

namespace host {

std::string WriteFailure() {
    return State().failure;
}

int OpenFileCount() {
    return int(State().open.size());
}

void SetDropEmptyFiles(bool drop) {
    State().dropEmptyFiles = drop;
}

void KeepEmptyFile(const std::string& path) {
    State().keptEmpty.insert(path);
}

bool FileDropped(const std::string& path) {
    return State().dropped.contains(path);
}

namespace internal {

void ResetFiles() {
    for (auto& [handle, file] : State().open) {
        close(file.descriptor);
        if (!file.replacement.empty()) {
            unlink(file.replacement.c_str());
        }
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

int16_t HostWriteFile(HostFile handle, int32_t* count, const void* buffer) {
    auto it = State().open.find(handle);
    if (it == State().open.end()) {
        RememberFailure("file " + std::to_string(handle), "not an open file");
        return kWriteFailed;
    }
    OpenedFile& file = it->second;
    if (count == nullptr || *count < 0 || (buffer == nullptr && *count > 0)) {
        RememberFailure(file.path, "invalid write");
        return kWriteFailed;
    }
    if (file.failed) {
        *count = 0;
        return kWriteFailed;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    const auto size = size_t(*count);
    file.accepted += *count;
    if (file.pending.size() + size <= file.capacity) {
        file.pending.insert(file.pending.end(), bytes, bytes + size);
        return 0;
    }
    if (!Flush(file)) {
        *count = 0;
        return kWriteFailed;
    }
    if (size <= file.capacity) {
        file.pending.insert(file.pending.end(), bytes, bytes + size);
        return 0;
    }
    size_t written = 0;
    if (!WriteOut(file, bytes, size, &written)) {
        *count = int32_t(written);
        return kWriteFailed;
    }
    return 0;
}

int16_t HostCloseFile(HostFile handle) {
    auto it = State().open.find(handle);
    if (it == State().open.end()) {
        return kWriteFailed;
    }
    OpenedFile closing = std::move(it->second);
    State().open.erase(it);
    return Finish(closing) ? 0 : kWriteFailed;
}

}  // extern "C"
