// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Timeline documents turned into whole exports, and the EDLs they write as text lines.

#include "tests/reliability/export_inputs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/decode_command.h"
#include "document/loader.h"
#include "host/host.h"

namespace reliability {

namespace {

namespace fs = std::filesystem;

// Turns JSON timelines into export inputs, and the EDL bytes of an export into text lines that can
// be judged. InputOf and CorpusDocuments go through the host's document parser and reset the host
// around it. Decoded makes the Lines that EditLines, FrameFault and InventedContent then read.
// Those judgements rest on fixed columns and on the leader and creator lines being spelt exactly
// as in these two constants, so a change to either text in the decoded output has to be followed
// here.
constexpr const char* kLeader = "<leader: 80 zero bytes>";
constexpr const char* kCreator = "          @CREATED BY TOVAK VELLANOR 4.0";

// The three common rates become the choices 0, 1 and 2. Another rate is passed on as a number cut
// to 8 bits, so 60 stays 60.
uint8_t FrameRateChoice(int16_t frameRate) {
    switch (frameRate) {
        case 30:
            return 0;
        case 25:
            return 1;
        case 24:
            return 2;
        default:
            return uint8_t(frameRate);
    }
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Accepts a line such as "007 ...". The length test comes first so that line[3] exists, and the
// casts keep std::isdigit from getting a negative char, for which it is undefined.
bool IsEditLine(const std::string& line) {
    return line.size() > 3 && std::isdigit(uint8_t(line[0])) && std::isdigit(uint8_t(line[1])) &&
           std::isdigit(uint8_t(line[2])) && line[3] == ' ';
}

/// The lines of the first document: up to the creator line of a second one.
Lines MainDocument(const Lines& lines) {
    Lines main;
    int creators = 0;
    for (const std::string& line : lines) {
        // The comparison adds 1 for a creator line. The second one ends the loop before it is
        // stored, and with fewer than two the result is the whole input.
        creators += line == kCreator;
        if (creators > 1) {
            break;
        }
        main.push_back(line);
    }
    return main;
}

/// The record in and out of an edit line: its last two time codes.
std::vector<std::string> RecordTimes(const std::string& line) {
    std::vector<std::string> times;
    // A time code takes 11 characters. Adding to the index, rather than subtracting from the size,
    // keeps a short or empty line from wrapping below zero.
    for (size_t at = 0; at + 11 <= line.size(); ++at) {
        const std::string part = line.substr(at, 11);
        if (part[2] == ':' && part[5] == ':' && (part[8] == ':' || part[8] == ';') &&
            std::isdigit(uint8_t(part[0])) && std::isdigit(uint8_t(part[10]))) {
            // Writes the last separator as a colon, so "01:00:10;05" becomes "01:00:10:05" and
            // both forms compare alike as text.
            times.push_back(part.substr(0, 8) + ":" + part.substr(9));
            // Together with the loop's own step this moves past the whole time code just read.
            at += 10;
        }
    }
    // Of four time codes the first two are dropped. A line with two or fewer keeps what it has.
    if (times.size() > 2) {
        times.erase(times.begin(), times.end() - 2);
    }
    return times;
}

std::string ReelName(const std::string& line) {
    const size_t is = line.find(" IS ");
    // The word must stand exactly at index 10, so a line that mentions a reel elsewhere gives "".
    // The name is everything after the first " IS ", up to the end of the line.
    return line.find("REEL ") == 10 && is != std::string::npos ? line.substr(is + 4) : "";
}

}  // namespace

// Gathers the range of record times and the reel names from the full list, then holds the
// shortened one against them and returns the first line that does not fit. Time codes have a fixed
// width with the hours first, so comparing them as text puts them in order of time.
std::string InventedContent(const Lines& full, const Lines& shortened) {
    // The bounds start crossed so that the first time found replaces both. If the full list has no
    // edit lines they stay crossed, and any record time in the shortened one is reported.
    std::string first = "99:99:99:99";
    std::string last = "00:00:00:00";
    std::vector<std::string> reels;
    for (const std::string& line : MainDocument(full)) {
        for (const std::string& time : IsEditLine(line) ? RecordTimes(line) : Lines{}) {
            first = std::min(first, time);
            last = std::max(last, time);
        }
        if (!ReelName(line).empty()) {
            reels.push_back(ReelName(line));
        }
    }
    for (const std::string& line : MainDocument(shortened)) {
        for (const std::string& time : IsEditLine(line) ? RecordTimes(line) : Lines{}) {
            // The ends themselves are allowed: in a programme from 01:00:00:00 to 01:00:17:00, an
            // edit that ends at 01:00:17:00 passes and one at 01:00:17:01 does not.
            if (time < first || time > last) {
                return "\"" + line + "\" lies outside the programme " + first + " to " + last;
            }
        }
        const std::string reel = ReelName(line);
        if (!reel.empty() && std::find(reels.begin(), reels.end(), reel) == reels.end()) {
            return "\"" + line + "\" names a reel the full EDL does not have";
        }
    }
    return "";
}

// The numbers depend on each other. Tracks 0 and 1 overlap at 80 to 100 and at 250 to 260, which
// is where the first two effects on track 3 lie; the third, 480 to 500, covers the tail of the
// last record, where track 0 has nothing. Moving a record means moving its effect too.
const char* const kEveryKindOfEdit = R"({ "name": "Every Edit", "frameRate": 30, "end": 520,
  "files": [ { "key": 1, "reel": "TAPEB", "tapeStart": "01:00:00:00" },
             { "key": 2, "reel": "TAPEA", "tapeStart": "02:00:00:00" },
             { "key": 3, "reel": "TAPEC" } ],
  "clips": [ { "key": 1, "file": 1 }, { "key": 2, "file": 2 },
             { "key": 3, "file": 3, "sourceIn": 40, "speed": 50 } ],
  "tracks": [
    { "key": 0, "records": [ { "clip": 2, "in": 0, "out": 100 }, { "clip": 1, "in": 250, "out": 400 } ] },
    { "key": 1, "records": [ { "clip": 1, "in": 80, "out": 260 }, { "clip": 3, "in": 400, "out": 500 } ] },
    { "key": 3, "records": [
        { "clip": 1, "in": 80, "out": 100, "effect": { "code": "DISS", "direction": 0 } },
        { "clip": 1, "in": 250, "out": 260, "effect": { "code": "WI02", "direction": 1 } },
        { "clip": 1, "in": 480, "out": 500, "effect": { "code": "DISS", "direction": 1 } } ] },
    { "key": 4, "superimpose": true, "records": [ { "clip": 2, "in": 50, "out": 300, "keyType": 3,
        "levels": { "points": [[0, 0], [20, 10], [100, 0], [120, 10], [200, 10], [250, 0]] } } ] },
    { "key": 5, "superimpose": true, "records": [ { "clip": 1, "in": 120, "out": 180,
        "levels": { "points": [[0, 10], [60, 10]] } } ] },
    { "key": 6, "audio": true, "records": [
        { "clip": 2, "in": 0, "out": 100 },
        { "clip": 1, "in": 100, "out": 300, "levels": { "points": [[0, 10], [150, 10], [200, 0]] } } ] },
    { "key": 7, "audio": true, "records": [
        { "clip": 2, "in": 250, "out": 450, "levels": { "points": [[0, 0], [50, 10], [200, 10]] } } ] },
    { "key": 8, "audio": { "channels": 4 }, "records": [
        { "clip": 1, "in": 40, "out": 90, "levels": { "points": [[0, 0], [10, 10], [50, 0]] } },
        { "clip": 3, "in": 400, "out": 500, "levels": { "points": [[0, 10], [30, 0], [60, 10], [100, 10]] } } ] } ] })";

// The host is reset before parsing, so nothing from an earlier document carries over, and again
// once the tree is encoded. If ParseDocument throws, the second reset is skipped and the next call
// starts with its own.
fuzzing::ExportInput InputOf(const std::string& json, uint8_t choices, const std::string& name) {
    host::Reset();
    host::SetMessageSink(nullptr);
    const host::Document document = host::ParseDocument(json, name);
    fuzzing::ExportInput input;
    input.choices = choices;
    input.frameRate = FrameRateChoice(document.frameRate);
    // Cuts a longer name to its first 255 bytes.
    input.title = document.name.substr(0, 255);
    input.start = "01:00:00:00";
    input.modules = document.modules;
    input.tree = fuzzing::EncodeChunkTree(document.root);
    host::Reset();
    return input;
}

std::vector<std::pair<std::string, std::string>> CorpusDocuments() {
    std::vector<fs::path> paths;
    for (const char* folder :
         {EXSONY_SOURCE_DIR "/examples", EXSONY_SOURCE_DIR "/tests/data/documents"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".json") {
                paths.push_back(entry.path());
            }
        }
    }
    // A directory is listed in no particular order, so sorting makes the corpus the same on every
    // run.
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, std::string>> documents;
    for (const fs::path& path : paths) {
        std::string text = FileText(path);
        try {
            // A trial parse whose result is dropped: only whether it throws matters, and the raw
            // text is what gets returned.
            host::ParseDocument(text, path.filename().string());
        } catch (const host::DocumentError&) {
            continue;  // documents made to be refused have nothing to export
        }
        documents.emplace_back(path.filename().string(), std::move(text));
    }
    // Clears what the last trial parse left in the host.
    host::Reset();
    return documents;
}

Lines Decoded(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> problems;
    std::istringstream text(cli::DecodeEdl(bytes, &problems));
    Lines lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    for (const std::string& problem : problems) {
        lines.push_back("PARITY: " + problem);
    }
    return lines;
}

Lines EditLines(const Lines& lines) {
    Lines edits;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(edits), IsEditLine);
    return edits;
}

std::string FrameFault(const Lines& lines) {
    // Three lines at the front and four at the end are tested by position, hence at least 7. The
    // size test stands first so that the indexes here and n - 4 below stay in range.
    if (lines.size() < 7 || lines[0] != kLeader || lines[1] != "" || lines[2] != kCreator) {
        return "does not begin with a leader and the creator line";
    }
    const size_t n = lines.size();
    if (lines[n - 1] != kLeader || lines[n - 2] != "" || lines[n - 3] != "" || lines[n - 4] != "") {
        return "does not end with three line ends and a leader";
    }
    int number = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        if (line.rfind("PARITY: ", 0) == 0) {
            return line;
        }
        if (line == kCreator) {
            number = 0;  // a second document numbers its events afresh
        } else if (IsEditLine(line)) {
            // IsEditLine has shown three digits, so the conversion cannot throw: "007" gives 7.
            const int given = std::stoi(line.substr(0, 3));
            // An event may take several edit lines, so the number may repeat or rise by one. After
            // event 3 another 003 or 004 is accepted, while 005 or 002 is reported.
            if (given != number && given != number + 1) {
                return "line " + std::to_string(i + 1) + " has event " + std::to_string(given) +
                       " after event " + std::to_string(number);
            }
            if (line.size() < 80) {
                return "line " + std::to_string(i + 1) + " is shorter than an edit line";
            }
            number = given;
        }
    }
    return "";
}

}  // namespace reliability
