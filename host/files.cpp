// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Open files: OpenFile's delete and create, buffered writes that never lose bytes silently, and
// closing, which puts a regular file's replacement in place only when all of it was written.
//
// Each file is written by a host::FileReplacement (host/file_replacement.h): a regular file's
// replacement beside it, renamed over the path when it is closed with every byte written; a
// device, FIFO or pipe as it is. The module's many small writes are gathered in a buffer per
// file and handed to the system in large pieces; a failure is remembered with the path and its
// reason whether it shows at a write or only when the buffer is flushed at close.

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "host/file_replacement.h"
#include "host/host.h"
#include "host/services_internal.h"

namespace {

/// Bytes gathered before they are handed to the system.
constexpr size_t kBufferBytes = 64 * 1024;

struct OpenedFile {
    host::FileReplacement file;
    size_t capacity = 0;  // bytes the buffer gathers; 0: every write goes out at once
    std::vector<char> pending;
    int64_t accepted = 0;        // bytes the module wrote, gathered or not
    bool dropWhenEmpty = false;  // an empty replacement is thrown away, not put in place
};

struct FileState {
    std::map<HostFile, OpenedFile> open;
    std::string failure;      // the first write or close failure, "PATH: reason"
    std::string openFailure;  // the last file OpenFile could not make, "PATH: reason"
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

void RememberFailure(const host::FileReplacement& file) {
    RememberFailure(file.Path(), file.Reason());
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

/// Opens the file the module creates at `path`: a replacement beside a regular file (or where
/// no file is), or an existing device, FIFO or pipe as it is, so that a path like /dev/stdout
/// streams.
int16_t CreateFile(const char* path) {
    const HostFile handle = FreeHandle();
    if (handle == kFailed) {
        return kFailed;
    }
    OpenedFile opened;
    if (!opened.file.Open(path)) {
        State().openFailure = opened.file.Failure();
        return kFailed;
    }
    // A device takes each write as it comes (a failure shows at the write that meets it); a
    // file, FIFO or pipe gets large pieces.
    opened.capacity = opened.file.IsDevice() ? 0 : kBufferBytes;
    opened.dropWhenEmpty = opened.file.Replaces() && State().dropEmptyFiles &&
                           !State().keptEmpty.contains(opened.file.Path());
    opened.pending.reserve(opened.capacity);
    State().dropped.erase(opened.file.Path());
    State().open.emplace(handle, std::move(opened));
    return handle;
}

/// Hands `count` bytes to the system; false (with the failure remembered) when not all of
/// them were taken. `written` tells how many were.
bool WriteOut(OpenedFile& opened, const char* bytes, size_t count, size_t* written) {
    if (opened.file.Write(bytes, count, written)) {
        return true;
    }
    RememberFailure(opened.file);
    return false;
}

/// Hands the gathered bytes to the system; false when they could not all be written.
bool Flush(OpenedFile& opened) {
    size_t written = 0;
    const bool whole = WriteOut(opened, opened.pending.data(), opened.pending.size(), &written);
    opened.pending.clear();
    return whole;
}

/// Writes the last bytes and puts the file in place, or throws an empty replacement away.
/// False when something fails at this close: the last bytes, the close itself or the rename
/// (a failed write was reported when it failed).
bool Finish(OpenedFile& opened) {
    host::FileReplacement& file = opened.file;
    const bool failedBefore = file.Failed();
    if (!failedBefore && !Flush(opened)) {
        file.Abandon();
        return false;
    }
    if (!failedBefore && opened.dropWhenEmpty && opened.accepted == 0) {
        file.Abandon();
        State().dropped.insert(file.Path());
        return true;
    }
    if (file.Finish() || failedBefore) {
        return true;
    }
    RememberFailure(file);
    return false;
}

}  // namespace

namespace host {

std::string WriteFailure() {
    return State().failure;
}

std::string OpenFailure() {
    return State().openFailure;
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
    // The files left open are closed and their unfinished replacements removed.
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
    OpenedFile& opened = it->second;
    if (count == nullptr || *count < 0 || (buffer == nullptr && *count > 0)) {
        RememberFailure(opened.file.Path(), "invalid write");
        return kWriteFailed;
    }
    if (opened.file.Failed()) {
        *count = 0;
        return kWriteFailed;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    const auto size = size_t(*count);
    opened.accepted += *count;
    if (opened.pending.size() + size <= opened.capacity) {
        opened.pending.insert(opened.pending.end(), bytes, bytes + size);
        return 0;
    }
    if (!Flush(opened)) {
        *count = 0;
        return kWriteFailed;
    }
    if (size <= opened.capacity) {
        opened.pending.insert(opened.pending.end(), bytes, bytes + size);
        return 0;
    }
    size_t written = 0;
    if (!WriteOut(opened, bytes, size, &written)) {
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
