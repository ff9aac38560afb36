// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Reading a reel map: one rename a line, SOURCE-REEL<TAB>LIST-REEL.
#include "cli/reel_map.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/exit_status.h"
#include "host/windows1252.h"
#include "import/printable_text.h"

namespace cli {

namespace {

// The list keeps this many characters of a reel name.
constexpr size_t kListReelLength = 15;

// Both names of a line pass through here, so the later length and duplicate checks count and
// compare Windows-1252 bytes, one a character. On failure the encoder reports the character it
// refused, and the error names that character and the line.
std::string Bytes(const std::string& name, const std::string& place) {
    std::string bytes;
    char32_t refused = 0;
    if (!host::EncodeWindows1252(name, bytes, refused)) {
        throw UsageError("ex-sony: " + place + ": the reel name \"" + PrintableText(name) +
                         "\" holds " + host::CharacterName(refused) +
                         ", which a reel name cannot hold (Windows-1252)");
    }
    return bytes;
}

}  // namespace

std::vector<ReelRename> ParseReelMap(const std::string& text, const std::string& fileName) {
    std::vector<ReelRename> renames;
    std::istringstream in(text);
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // getline takes off only the newline; in a file with CRLF line ends the carriage return
        // would otherwise become the last character of the list name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        const std::string place = fileName + ": line " + std::to_string(number);
        const size_t tab = line.find('\t');
        // For A001 followed by a tab and nothing more, tab is 4 and the size is 5, so the list
        // name is empty and the line is refused. The last test finds a second tab.
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size() ||
            line.find('\t', tab + 1) != std::string::npos) {
            throw UsageError("ex-sony: " + place + ": \"" + PrintableText(line) +
                             "\" is not SOURCE-REEL<TAB>LIST-REEL (two names and one tab "
                             "between them)");
        }
        ReelRename rename;
        rename.line = number;
        rename.source = Bytes(line.substr(0, tab), place);
        const std::string list = line.substr(tab + 1);
        rename.list = Bytes(list, place);
        if (rename.list.size() > kListReelLength || rename.list.find(' ') != std::string::npos) {
            throw UsageError("ex-sony: " + place + ": the list reel name \"" + PrintableText(list) +
                             "\" would be cut: a list keeps 15 characters of a reel name, up to "
                             "its first space");
        }
        // The match is byte for byte, so A001 and a001 count as two reels. Only sources are
        // compared: several may take the same list name.
        const auto earlier = std::find_if(renames.begin(), renames.end(), [&](const ReelRename& r) {
            return r.source == rename.source;
        });
        if (earlier != renames.end()) {
            throw UsageError("ex-sony: " + place + ": the reel \"" +
                             PrintableText(line.substr(0, tab)) + "\" is renamed on line " +
                             std::to_string(earlier->line) + " already");
        }
        renames.push_back(std::move(rename));
    }
    return renames;
}

std::vector<ReelRename> ReadReelMap(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw UsageError("ex-sony: --reel-map \"" + path +
                         "\" cannot be read: " + std::strerror(errno));
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets failbit on text alone, so it parses as a map without
    // renames.
    text << in.rdbuf();
    if (in.bad()) {
        throw UsageError("ex-sony: --reel-map \"" + path + "\" cannot be read");
    }
    return ParseReelMap(text.str(), path);
}

}  // namespace cli
