// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// The wipe code table: 32 four-character transition type codes, by default or from a file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

// Holds one table of 32 codes for the whole program and copies it into the module's request on
// demand. The table starts from the defaults; SetWipeCodes replaces it and ResetWipeCodes brings
// the defaults back, while ReadWipeCodeFile just returns what it read and leaves the table alone.
// Each stored code is exactly four bytes long, which the copy in HostGetWipeCodeTable relies on.
constexpr uint32_t kWipeCodesCode = TypeCode("WIPS");
constexpr int32_t kRequestMagic = 18300;
constexpr size_t kCodeLength = 4;

std::array<std::string, 32>& Codes() {
    static std::array<std::string, 32> codes = host::DefaultWipeCodes();
    return codes;
}

// Fills a short code with blanks and cuts a long one: "C" gets three blanks, "W0012" becomes
// "W001".
std::string Padded(std::string code) {
    code.resize(kCodeLength, ' ');
    return code;
}

}  // namespace

namespace host {

std::array<std::string, 32> DefaultWipeCodes() {
    std::array<std::string, 32> codes;
    codes[0] = "D   ";  // dissolve
    codes[1] = "C   ";  // cut
    // n runs from 0 to 29, so codes[2] is W000 and codes[31] is W029, four characters without
    // padding.
    for (size_t n = 0; n + 2 < codes.size(); ++n) {
        char text[8];
        std::snprintf(text, sizeof text, "W%03zu", n);
        codes[n + 2] = text;
    }
    return codes;
}

void SetWipeCodes(const std::array<std::string, 32>& codes) {
    for (size_t i = 0; i < codes.size(); ++i) {
        Codes()[i] = Padded(codes[i]);
    }
}

std::array<std::string, 32> WipeCodes() {
    return Codes();
}

std::array<std::string, 32> ReadWipeCodeFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw std::runtime_error(path + ": cannot be read: is a directory");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path + ": cannot be read: " + std::strerror(errno));
    }
    std::array<std::string, 32> codes;
    std::string line;
    size_t count = 0;
    while (std::getline(in, line)) {
        ++count;
        // The file is opened as binary, so a CRLF line keeps its carriage return; left in, it
        // would make W001 five characters long and have it refused.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (count > codes.size()) {
            continue;  // counted for the message below
        }
        if (line.size() > kCodeLength) {
            throw std::runtime_error(path + ":" + std::to_string(count) + ": the wipe code \"" +
                                     line + "\" is longer than 4 characters");
        }
        codes[count - 1] = Padded(line);
    }
    // Tested before the count, so that a failed read is not reported as a file with too few lines.
    if (in.bad()) {
        throw std::runtime_error(path + ": cannot be read: " + std::strerror(errno));
    }
    if (count != codes.size()) {
        throw std::runtime_error(path + ":" + std::to_string(count) + ": the file has " +
                                 std::to_string(count) + " lines; a wipe code file has 32");
    }
    return codes;
}

namespace internal {

void ResetWipeCodes() {
    Codes() = DefaultWipeCodes();
}

}  // namespace internal
}  // namespace host

extern "C" void HostGetWipeCodeTable(uint32_t code, int16_t, WipeCodeRequest* request) {
    if (code != kWipeCodesCode || request == nullptr || request->magic != kRequestMagic ||
        request->table == nullptr) {
        return;
    }
    // Writes 32 x 4 = 128 bytes with no terminating zero; the request's table must have room for
    // them.
    for (size_t i = 0; i < Codes().size(); ++i) {
        std::memcpy(request->table + kCodeLength * i, Codes()[i].data(), kCodeLength);
    }
}
