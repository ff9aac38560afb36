// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Writing a file at a path so that a failure never costs what was there: the one way the
// host and the program put a file in place.
//
// A regular file (or a path where nothing is yet) is never written in place. Its
// replacement is written to a temporary file in the same folder, with the old file's
// permissions, flushed to the disk and renamed over the path only when every byte was
// written; the folder is flushed after the rename where it can be opened. A failure at any
// point removes the temporary and leaves the old file as it was. Through a symbolic link the
// file it leads to is replaced and the link kept. A device, FIFO, pipe or terminal is written
// as it is (it cannot be replaced, and a file renamed over it would take its place), and so
// is a descriptor of this process named as /dev/stdout or /proc/self/fd/N.
#pragma once

#include <string>
#include <string_view>

namespace host {

class FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    /// A file neither finished nor abandoned is abandoned.
    ~FileReplacement();

    /// Starts writing the file at `path`. False, with the reason kept, when it cannot.
    bool Open(const std::string& path);
    /// Hands every byte to the system. False, with the reason kept, when not all were taken;
    /// `written` (when given) says how many were. Any failure closes the file and removes the
    /// replacement at once; nothing more is written after it.
    bool Write(const char* bytes, size_t count, size_t* written = nullptr);
    /// Puts the file in place: a replacement is flushed to the disk, closed and renamed over
    /// its path; a file written as it is is closed. False, with the reason kept and the old
    /// file left as it was, when anything fails on the way or a write failed before.
    bool Finish();
    /// Gives up without a failure: the replacement is removed and the path left as it was.
    void Abandon();

    /// Whether a replacement is being written (false: the file is written as it is).
    bool Replaces() const { return !temporary_.empty(); }
    /// Whether the file takes each write as it comes, so gathering bytes would only delay a
    /// failure (a character or block device).
    bool IsDevice() const { return device_; }
    bool Failed() const { return !reason_.empty(); }
    /// The path as it was given.
    const std::string& Path() const { return path_; }
    /// Why the first thing that failed did; empty when nothing did.
    const std::string& Reason() const { return reason_; }
    /// "PATH: reason" of the first failure; empty when nothing failed.
    std::string Failure() const;

  private:
    bool Fail(const std::string& reason);
    void Release();

    std::string path_;       // as it was given
    std::string target_;     // the file that is replaced: the path, or where its links lead
    std::string temporary_;  // the replacement being written; empty when written as it is
    std::string reason_;
    int descriptor_ = -1;
    bool device_ = false;
};

/// Writes `text` as the whole file at `path`, by a FileReplacement. Empty when written,
/// else the reason (the old file is then as it was and no temporary is left).
std::string WriteWholeFile(const std::string& path, std::string_view text);

/// Why no file can be written at `path` (a folder, a missing folder, no permission); empty
/// when one can. Asks only: nothing is made.
std::string WhyNoFileCanBeWritten(const std::string& path);

}  // namespace host
