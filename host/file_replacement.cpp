// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Writing a file at a path so that a failure never costs what was there.

#include "host/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace host {

namespace {

namespace fs = std::filesystem;

/// Links followed before a path counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;

/// Where writing at a path goes.
struct Destination {
    enum class Kind {
        Refused,     // nothing can be written there: `error` says why
        Replace,     // a regular file, or none yet, at `file`: replaced by a temporary
        AsItIs,      // a device, FIFO, pipe, terminal or socket: opened as it is
        Descriptor,  // a descriptor of this process (/dev/stdout): written through it
    };
    Kind kind = Kind::Refused;
    int error = 0;  // Refused: the system's error number
    fs::path file;
    bool exists = false;  // Replace: a file is there; its owner and permissions are kept
    struct stat info {};
    int descriptor = -1;  // Descriptor
};

Destination Refused(int error) {
    Destination destination;
    destination.error = error;
    return destination;
}

/// The descriptor of this process that a link in /proc/PID/fd (or /proc/self/fd, which
/// /dev/stdout and /dev/fd lead to) stands for; -1 when `link` is no such link. Such a link's
/// text is only a description of the open file (it may be "pipe:[…]" or name a file that is
/// gone), so what it stands for is written through the descriptor itself.
int OwnDescriptor(const fs::path& link) {
    const std::string name = link.filename().string();
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != name.npos) {
        return -1;
    }
    char folder[PATH_MAX];
    const fs::path parent = link.parent_path().empty() ? fs::path(".") : link.parent_path();
    if (realpath(parent.c_str(), folder) == nullptr) {
        return -1;
    }
    if (std::string(folder) != "/proc/" + std::to_string(getpid()) + "/fd") {
        return -1;
    }
    return std::atoi(name.c_str());
}

/// Follows `path`'s symbolic links to the file they lead to, which may not exist yet.
Destination FollowLinks(const std::string& path) {
    fs::path at = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        Destination destination;
        if (lstat(at.c_str(), &destination.info) != 0) {
            if (errno != ENOENT) {
                return Refused(errno);
            }
            destination.kind = Destination::Kind::Replace;
            destination.file = at;
            return destination;
        }
        if (!S_ISLNK(destination.info.st_mode)) {
            destination.kind = Destination::Kind::Replace;
            destination.file = at;
            destination.exists = true;
            return destination;
        }
        if (const int descriptor = OwnDescriptor(at); descriptor >= 0) {
            destination.kind = Destination::Kind::Descriptor;
            destination.descriptor = descriptor;
            return destination;
        }
        char text[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), text, sizeof text);
        if (length < 0) {
            return Refused(errno);
        }
        if (size_t(length) == sizeof text) {
            return Refused(ENAMETOOLONG);
        }
        const fs::path next(std::string(text, size_t(length)));
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return Refused(ELOOP);
}

/// Where writing at `path` goes.
Destination Resolve(const std::string& path) {
    if (path.empty()) {
        return Refused(ENOENT);
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return Refused(EISDIR);
        }
        if (!S_ISREG(info.st_mode)) {
            Destination destination;
            destination.kind = Destination::Kind::AsItIs;
            destination.file = path;
            destination.info = info;
            return destination;
        }
    } else if (errno != ENOENT) {
        return Refused(errno);
    }
    // A regular file, or none yet (perhaps at the end of a link that leads nowhere).
    return FollowLinks(path);
}

fs::path FolderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

int OpenForWriting(const std::string& path) {
    int descriptor;
    do {
        descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

/// The permissions a new file gets here: all the process's file mask lets through.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

/// Flushes a folder's entries to the disk, where the folder can be opened and flushed.
/// False only when the disk reports an error.
bool FlushFolder(const fs::path& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return true;
    }
    const bool flushed = fsync(descriptor) == 0 || errno != EIO;
    close(descriptor);
    return flushed;
}

}  // namespace

FileReplacement::FileReplacement(FileReplacement&& other) noexcept {
    *this = std::move(other);
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, std::string());
        reason_ = std::move(other.reason_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        device_ = other.device_;
    }
    return *this;
}

FileReplacement::~FileReplacement() {
    Release();
}

bool FileReplacement::Fail(const std::string& reason) {
    if (reason_.empty()) {
        reason_ = reason;
    }
    // A file that failed is never finished: its replacement goes at once.
    Release();
    return false;
}

void FileReplacement::Release() {
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool FileReplacement::Open(const std::string& path) {
    Release();
    *this = FileReplacement();
    path_ = path;
    const Destination destination = Resolve(path);
    switch (destination.kind) {
        case Destination::Kind::Refused:
            return Fail(std::strerror(destination.error));
        case Destination::Kind::AsItIs:
            device_ = S_ISCHR(destination.info.st_mode) || S_ISBLK(destination.info.st_mode);
            descriptor_ = OpenForWriting(path);
            return descriptor_ >= 0 || Fail(std::strerror(errno));
        case Destination::Kind::Descriptor:
            descriptor_ = fcntl(destination.descriptor, F_DUPFD_CLOEXEC, 0);
            return descriptor_ >= 0 || Fail(std::strerror(errno));
        case Destination::Kind::Replace:
            break;
    }
    target_ = destination.file.string();
    std::string pattern = (FolderOf(destination.file) / ".ex-sony-XXXXXX").string();
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        return Fail(std::strerror(errno));
    }
    temporary_ = std::move(pattern);
    // The replacement is the old file's in all but its bytes: its owner where this process
    // may give it (root replacing another's list), and its permissions (mkostemp makes 0600).
    const struct stat& old = destination.info;
    if (destination.exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
        [[maybe_unused]] const int ignored = fchown(descriptor_, old.st_uid, old.st_gid);
    }
    const mode_t mode = destination.exists ? old.st_mode & 07777 : NewFileMode();
    return fchmod(descriptor_, mode) == 0 || Fail(std::strerror(errno));
}

bool FileReplacement::Write(const char* bytes, size_t count, size_t* written) {
    size_t done = 0;
    if (written != nullptr) {
        *written = 0;
    }
    if (Failed()) {
        return false;
    }
    if (descriptor_ < 0) {
        return Fail(std::strerror(EBADF));
    }
    while (done < count) {
        const ssize_t n = write(descriptor_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Fail(n < 0 ? std::strerror(errno) : "nothing written");
        }
        done += size_t(n);
        if (written != nullptr) {
            *written = done;
        }
    }
    return true;
}

bool FileReplacement::Finish() {
    if (Failed() || descriptor_ < 0) {
        return Fail(std::strerror(EBADF));
    }
    // The bytes reach the disk before the name does, so that a crash after the rename cannot
    // leave an empty or partial file where the whole old one was. A file system that cannot
    // flush has nothing to wait for.
    if (Replaces() && fsync(descriptor_) != 0 && errno != EINVAL && errno != ENOTSUP) {
        return Fail(std::strerror(errno));
    }
    // A failed close may mean bytes that never reached the disk; the descriptor is gone
    // either way.
    if (close(std::exchange(descriptor_, -1)) != 0 && errno != EINTR) {
        return Fail(std::strerror(errno));
    }
    if (!Replaces()) {
        return true;
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Fail(std::strerror(errno));
    }
    temporary_.clear();
    return FlushFolder(FolderOf(target_)) || Fail(std::strerror(EIO));
}

void FileReplacement::Abandon() {
    Release();
}

std::string FileReplacement::Failure() const {
    return Failed() ? path_ + ": " + reason_ : std::string();
}

std::string WriteWholeFile(const std::string& path, std::string_view text) {
    FileReplacement file;
    if (file.Open(path) && file.Write(text.data(), text.size()) && file.Finish()) {
        return "";
    }
    return file.Reason();
}

std::string WhyNoFileCanBeWritten(const std::string& path) {
    const Destination destination = Resolve(path);
    switch (destination.kind) {
        case Destination::Kind::Refused:
            return destination.error == EISDIR ? "is a directory"
                                               : std::strerror(destination.error);
        case Destination::Kind::AsItIs:
            return access(path.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
        case Destination::Kind::Descriptor: {
            const int flags = fcntl(destination.descriptor, F_GETFL);
            if (flags < 0) {
                return std::strerror(errno);
            }
            return (flags & O_ACCMODE) == O_RDONLY ? std::strerror(EBADF) : std::string();
        }
        case Destination::Kind::Replace:
            break;
    }
    // An existing file that may not be written is not replaced either, and the replacement
    // is made in the folder of the file the path leads to.
    if (destination.exists && access(destination.file.c_str(), W_OK) != 0) {
        return std::strerror(errno);
    }
    const fs::path folder = FolderOf(destination.file);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    return access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace host
