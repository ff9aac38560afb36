// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// A file written whole or not at all.
#include "cli/replacing_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace cli {

namespace {

/// Writes all of `text` to the open file; empty when written, else the reason.
std::string WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::strerror(n < 0 ? errno : EIO);
        }
        written += size_t(n);
    }
    return "";
}

/// A device, a pipe or a terminal (/dev/stdout, a FIFO) is written to as it is: it cannot
/// be replaced, and renaming a file over it would put a plain file in its place.
std::string WriteInPlace(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    std::string failure = WriteAll(fd, text);
    if (::close(fd) != 0 && failure.empty()) {
        failure = std::strerror(errno);
    }
    return failure;
}

}  // namespace

std::string WriteReplacing(const std::string& path, const std::string& text) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return WriteInPlace(path, text);
    }
    // Through a symbolic link the file it points to is replaced, and the link kept.
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        target = std::filesystem::weakly_canonical(target, error);
        if (error) {
            return error.message();
        }
    }
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return std::strerror(errno);
    }
    const std::string temporary(name.data());
    std::string failure = WriteAll(fd, text);
    // The new file gets the permissions a file created here would get (mkstemp makes 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (failure.empty() && ::fchmod(fd, 0666 & ~mask) != 0) {
        failure = std::strerror(errno);
    }
    if (failure.empty() && ::fsync(fd) != 0) {
        failure = std::strerror(errno);
    }
    if (::close(fd) != 0 && failure.empty()) {
        failure = std::strerror(errno);
    }
    if (failure.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) {
        failure = std::strerror(errno);
    }
    if (!failure.empty()) {
        std::remove(temporary.c_str());
    }
    return failure;
}

}  // namespace cli
