// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Standard output that keeps the reason of the first write that failed.
#pragma once

#include <streambuf>
#include <string>
#include <vector>

namespace cli {

/// A stream buffer over file descriptor 1: bytes are gathered and written in large pieces;
/// the first write that fails (a full device, a file-size limit, a reader gone away) is kept
/// with its reason, and nothing more is written after it.
class StandardOutputBuffer : public std::streambuf {
  public:
    StandardOutputBuffer();
    ~StandardOutputBuffer() override;

    /// Why a write failed, "" while none has.
    std::string Failure() const;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

  private:
    bool WriteOut(const char* bytes, size_t count);
    bool Drain();

    std::vector<char> buffer_;
    int error_ = 0;
};

}  // namespace cli
