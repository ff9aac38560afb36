// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Stored preferences: one small file per (owner, kind, id) block in the preference folder.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "host/file_replacement.h"
#include "host/host.h"
#include "host/services_internal.h"

namespace {

constexpr int16_t kWrite = 113;
constexpr int16_t kRead = 114;
constexpr int16_t kFailed = 1;

struct PreferenceState {
    std::string dir;  // empty: the default folder
};

PreferenceState& State() {
    static PreferenceState state;
    return state;
}

/// A type code as file name text: its four characters, a character that a file name should
/// not hold written as two hex digits.
std::string CodeText(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned c = (code >> shift) & 0xFF;
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            text += char(c);
        } else {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", c);
            text += hex;
        }
    }
    return text;
}

std::filesystem::path BlockFile(uint32_t owner, uint32_t kind, int16_t id) {
    return std::filesystem::path(host::PreferencesDir()) /
           (CodeText(owner) + "-" + CodeText(kind) + "-" + std::to_string(id) + ".pref");
}

/// Whether the file holds exactly these bytes.
bool Holds(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> content(bytes.size() + 1);
    in.read(content.data(), std::streamsize(content.size()));
    return !in.bad() && size_t(in.gcount()) == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), content.begin());
}

/// Writes the block as its whole file, replaced only once the new one is whole (a reader never
/// sees half of it, and a failed write leaves the old one). A block stored already as it is
/// is not written again: an export stores its choices each time, mostly unchanged.
int16_t WriteBlock(const std::filesystem::path& file, const void* buffer, int32_t size) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return kFailed;
    }
    const std::string_view bytes(static_cast<const char*>(buffer), size_t(size));
    if (Holds(file, bytes)) {
        return 0;
    }
    return host::WriteWholeFile(file.string(), bytes).empty() ? 0 : kFailed;
}

/// Reads a block of exactly `size` bytes; anything else leaves the buffer untouched.
int16_t ReadBlock(const std::filesystem::path& file, void* buffer, int32_t size) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return kFailed;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return kFailed;
    }
    std::vector<char> content(size_t(size) + 1);
    in.read(content.data(), std::streamsize(content.size()));
    if (in.bad() || in.gcount() != size) {
        return kFailed;  // missing bytes, or more than the block holds
    }
    std::copy(content.begin(), content.begin() + size, static_cast<char*>(buffer));
    return 0;
}

}  // namespace

namespace host {

void SetPreferencesDir(std::string dir) {
    State().dir = std::move(dir);
}

std::string PreferencesDir() {
    if (!State().dir.empty()) {
        return State().dir;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config == '/') {
        return std::string(config) + "/ex-sony";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/ex-sony";
}

namespace internal {

void ResetPreferences() {
    State() = PreferenceState{};
}

}  // namespace internal
}  // namespace host

extern "C" int16_t HostPreferences(uint32_t owner, int16_t operation, uint32_t kind, int16_t id,
                                   void* buffer, int32_t size) {
    if (buffer == nullptr || size < 0) {
        return kFailed;
    }
    const std::filesystem::path file = BlockFile(owner, kind, id);
    switch (operation) {
        case kWrite:
            return WriteBlock(file, buffer, size);
        case kRead:
            return ReadBlock(file, buffer, size);
        default:
            return kFailed;
    }
}
