// ex-sony program
// `ex-sony decode`: an EDL file shown as readable text, with every byte's parity checked.
#include "cli/decode_command.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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

bool IsLineEnd(const std::vector<uint8_t>& bytes, size_t at) {
    return at + 2 < bytes.size() && (bytes[at] & 0x7F) == 0x0D && (bytes[at + 1] & 0x7F) == 0x0A &&
           (bytes[at + 2] & 0x7F) == 0x0F;
}

}  // namespace

std::string DecodeEdl(const std::vector<uint8_t>& bytes, std::vector<std::string>* problems) {
    if (problems != nullptr) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (std::popcount(static_cast<unsigned>(bytes[i])) % 2 != 0) {
                problems->push_back("offset " + std::to_string(i) + " (" + Hex(unsigned(i), 4) +
                                    "): byte " + Hex(bytes[i], 2) + " has odd parity");
            }
        }
    }
    std::string text;
    std::string line;
    bool lineStarted = false;  // the current line has content (possibly only spaces)
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] == 0) {
            size_t end = at;
            while (end < bytes.size() && bytes[end] == 0) {
                ++end;
            }
            size_t count = end - at;
            if (lineStarted) {
                line += ZeroRunMarker(count, false);
            } else {
                // Leaders written back to back (a document appended to another) show as one
                // leader line each.
                for (; count >= kLeaderBytes; count -= kLeaderBytes) {
                    text += ZeroRunMarker(kLeaderBytes, true) + "\n";
                }
                if (count > 0) {
                    text += ZeroRunMarker(count, true) + "\n";
                }
            }
            at = end;
            continue;
        }
        if (IsLineEnd(bytes, at)) {
            text += line + "\n";
            line.clear();
            lineStarted = false;
            at += 3;
            continue;
        }
        auto c = static_cast<uint8_t>(bytes[at] & 0x7F);
        if (c < 0x20 || c == 0x7F) {
            line += "<" + Hex(c, 2) + ">";
        } else {
            line += static_cast<char>(c);
        }
        lineStarted = true;
        ++at;
    }
    if (lineStarted) {
        text += line + "<no line end>\n";
    }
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
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        err << "ex-sony: cannot read " << path << "\n";
        return 1;
    }
    std::vector<std::string> problems;
    out << DecodeEdl(bytes, &problems);
    for (const std::string& problem : problems) {
        err << path << ": " << problem << "\n";
    }
    return problems.empty() ? 0 : 1;
}

}  // namespace cli
