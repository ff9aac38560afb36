// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony decode`: an EDL file shown as readable text, with every byte's parity checked.
#include "cli/decode_command.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace cli {
namespace {

constexpr size_t kLeaderBytes = 80;

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string ZeroRunMarker(size_t count, bool lineOfItsOwn) {
    if (lineOfItsOwn && count == kLeaderBytes) {
        return "<leader: 80 zero bytes>";
    }
    if (lineOfItsOwn && count == 1) {
        return "<group end>";
    }
    if (count == 1) {
        return "<0x00>";
    }
    return "<" + std::to_string(count) + " zero bytes>";
}

/// The decoder over a stream of bytes: it holds at most the three bytes a line end needs and
/// the length of a run of zeros, so a file of any size decodes in the same small memory.
class Decoder {
  public:
    using Sink = std::function<void(const std::string&)>;
    using OddByte = std::function<void(uint64_t offset, uint8_t byte)>;

    Decoder(Sink sink, OddByte oddByte) : sink_(std::move(sink)), oddByte_(std::move(oddByte)) {}

    void Feed(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (std::popcount(static_cast<unsigned>(bytes[i])) % 2 != 0) {
                oddByte_(offset_, bytes[i]);
            }
            ++offset_;
            window_[held_++] = bytes[i];
            while (held_ > 0 && Resolve(false)) {
            }
        }
        if (text_.size() >= kTextChunk) {
            sink_(text_);
            text_.clear();
        }
    }

    void Finish() {
        while (held_ > 0) {
            Resolve(true);
        }
        EndZeroRun();
        if (lineStarted_) {
            text_ += "<no line end>\n";
        }
        sink_(text_);
        text_.clear();
    }

  private:
    static constexpr size_t kTextChunk = 64 * 1024;

    /// Decides what the first held byte is; false when it needs bytes not yet fed.
    bool Resolve(bool atEnd) {
        const uint8_t first = window_[0];
        if (first == 0) {
            ++zeros_;
            Drop(1);
            return true;
        }
        if (held_ < 3 && !atEnd && (first & 0x7F) == 0x0D) {
            return false;  // possibly a line end
        }
        EndZeroRun();
        if (held_ == 3 && (first & 0x7F) == 0x0D && (window_[1] & 0x7F) == 0x0A &&
            (window_[2] & 0x7F) == 0x0F) {
            text_ += '\n';
            lineStarted_ = false;
            Drop(3);
            return true;
        }
        auto c = static_cast<uint8_t>(first & 0x7F);
        if (c < 0x20 || c == 0x7F) {
            text_ += "<" + Hex(c, 2) + ">";
        } else {
            text_ += static_cast<char>(c);
        }
        lineStarted_ = true;
        Drop(1);
        return true;
    }

    void Drop(int count) {
        for (int i = count; i < held_; ++i) {
            window_[i - count] = window_[i];
        }
        held_ -= count;
    }

    void EndZeroRun() {
        if (zeros_ == 0) {
            return;
        }
        uint64_t count = zeros_;
        zeros_ = 0;
        if (lineStarted_) {
            text_ += ZeroRunMarker(count, false);
            return;
        }
        // Leaders written back to back (a document appended to another) show as one leader
        // line each.
        for (; count >= kLeaderBytes; count -= kLeaderBytes) {
            text_ += ZeroRunMarker(kLeaderBytes, true) + "\n";
            if (text_.size() >= kTextChunk) {
                sink_(text_);
                text_.clear();
            }
        }
        if (count > 0) {
            text_ += ZeroRunMarker(count, true) + "\n";
        }
    }

    Sink sink_;
    OddByte oddByte_;
    std::string text_;
    uint8_t window_[3] = {};
    int held_ = 0;
    uint64_t zeros_ = 0;
    uint64_t offset_ = 0;
    bool lineStarted_ = false;  // the current line has content (possibly only spaces)
};

std::string OddParity(uint64_t offset, uint8_t byte) {
    return "offset " + std::to_string(offset) + " (" + Hex(unsigned(offset), 4) + "): byte " +
           Hex(byte, 2) + " has odd parity";
}

/// Reports shown one by one before the rest are only counted.
constexpr uint64_t kReportedOddBytes = 100;

}  // namespace

std::string DecodeEdl(const std::vector<uint8_t>& bytes, std::vector<std::string>* problems) {
    std::string text;
    Decoder decoder([&text](const std::string& piece) { text += piece; },
                    [problems](uint64_t offset, uint8_t byte) {
                        if (problems != nullptr) {
                            problems->push_back(OddParity(offset, byte));
                        }
                    });
    decoder.Feed(bytes.data(), bytes.size());
    decoder.Finish();
    return text;
}

int RunDecode(const std::string& path, std::ostream& out, std::ostream& err) {
    std::error_code error;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, error)) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        err << "ex-sony: cannot read " << path << "\n";
        return 1;
    }
    uint64_t oddBytes = 0;
    Decoder decoder([&out](const std::string& piece) { out << piece; },
                    [&](uint64_t offset, uint8_t byte) {
                        if (++oddBytes <= kReportedOddBytes) {
                            err << path << ": " << OddParity(offset, byte) << "\n";
                        }
                    });
    std::vector<char> buffer(256 * 1024);
    // Reading stops when standard output no longer takes the text: the program reports it.
    while (in && out) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        decoder.Feed(reinterpret_cast<const uint8_t*>(buffer.data()), size_t(in.gcount()));
    }
    if (in.bad()) {
        err << "ex-sony: cannot read " << path << "\n";
        return 1;
    }
    decoder.Finish();
    if (oddBytes > kReportedOddBytes) {
        err << path << ": and " << oddBytes - kReportedOddBytes << " more "
            << (oddBytes - kReportedOddBytes == 1 ? "byte" : "bytes") << " of odd parity\n";
    }
    return oddBytes == 0 && out ? 0 : 1;
}

}  // namespace cli
