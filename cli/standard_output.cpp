// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Standard output that keeps the reason of the first write that failed.
#include "cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

StandardOutputBuffer::StandardOutputBuffer() : buffer_(kBufferBytes) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutputBuffer::~StandardOutputBuffer() {
    Drain();
}

// Covers only writes already tried: gathered bytes have to be flushed before an empty answer means
// that they went out.
std::string StandardOutputBuffer::Failure() const {
    return error_ == 0 ? std::string() : std::strerror(error_);
}

// Loops because write may take only part of the bytes. Once error_ is set the loop is skipped, so
// even a call with nothing to write returns false.
bool StandardOutputBuffer::WriteOut(const char* bytes, size_t count) {
    while (count > 0 && error_ == 0) {
        const ssize_t n = write(STDOUT_FILENO, bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            break;
        }
        bytes += n;
        count -= size_t(n);
    }
    return error_ == 0;
}

bool StandardOutputBuffer::Drain() {
    const bool written = WriteOut(pbase(), size_t(pptr() - pbase()));
    // The buffer is emptied after a failure too, so the bytes it still held are dropped.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    // Draining has made room for c; an eof here asks for the flush alone.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize StandardOutputBuffer::xsputn(const char* bytes, std::streamsize count) {
    if (count <= epptr() - pptr()) {
        std::memcpy(pptr(), bytes, size_t(count));
        pbump(int(count));
        return count;
    }
    // With 100 bytes gathered 65436 are free, so a piece of 70000 goes out directly, after the 100
    // to keep the order.
    if (!Drain() || !WriteOut(bytes, size_t(count))) {
        return 0;
    }
    return count;
}

int StandardOutputBuffer::sync() {
    return Drain() ? 0 : -1;
}

}  // namespace cli
