// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Imported timelines exported by the program itself, and the Sony list read back as edit
// lines with their reel names.
#include "tests/import/sony_list.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "cli/decode_command.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program's export in a temporary folder, decodes the EDL it wrote and cuts the
// decoded text into edit lines. ExportDocument saves JSON to a file and passes its path to
// ExportFile, which runs the program and gives the bytes to cli::DecodeEdl; EditLines and
// LinesWithoutTitle then work on that text alone. Each ExportFile call makes its own folder, so no
// output or stored choice carries over to the next run. The program starts inside that folder, so
// a relative input path would be looked up there.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Strips spaces only, so a tab or carriage return stays. Text of nothing but spaces gives an empty
// string.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Both columns are inclusive and count from 0. A short line gives what it has: columns 3 to 9 of
// "ABCDE" are "DE", and a start past the end gives "".
std::string Columns(const std::string& line, size_t from, size_t to) {
    return from >= line.size() ? "" : line.substr(from, std::min(line.size(), to + 1) - from);
}

/// A temporary folder for one program run, removed afterwards.
class RunFolder {
  public:
    RunFolder() {
        std::string pattern = (fs::temp_directory_path() / "ex-sony-import-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in place, so the pattern is the path
        // afterwards. On failure path_ stays empty.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~RunFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

int Run(const fs::path& folder, const std::string& arguments, std::string* err) {
    const fs::path errors = folder / "stderr.txt";
    // The arguments go to the shell as they are, so a caller must quote paths in them. stdout.txt
    // lands in the folder because of the cd.
    const std::string command = "cd '" + folder.string() + "' && XDG_CONFIG_HOME='" +
                                folder.string() + "/config' '" EXSONY_BINARY_DIR "/ex-sony' " +
                                arguments + " > stdout.txt 2> '" + errors.string() + "'";
    const int status = std::system(command.c_str());
    if (err != nullptr) {
        *err = ReadFile(errors);
    }
    // std::system returns a wait status, not the exit code, so it has to be unpacked; -1 stands
    // for a shell that did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string ReadData(const std::string& relative) {
    return ReadFile(fs::path(EXSONY_SOURCE_DIR) / "tests" / "data" / relative);
}

std::string ExportFile(const std::string& file, const std::string& arguments, int& status,
                       std::string& err) {
    RunFolder folder;
    status = Run(folder.path(), "export '" + file + "' -o out.EDL " + arguments, &err);
    // A missing EDL is no test failure here: status and err are already set, so a caller can check
    // a refused export.
    if (!fs::exists(folder.path() / "out.EDL")) {
        return "";
    }
    const std::string bytes = ReadFile(folder.path() / "out.EDL");
    std::vector<std::string> problems;
    std::string decoded =
        cli::DecodeEdl(std::vector<uint8_t>(bytes.begin(), bytes.end()), &problems);
    EXPECT_TRUE(problems.empty());
    return decoded;
}

std::string ExportDocument(const nlohmann::json& document, const std::string& arguments) {
    RunFolder folder;
    const fs::path timeline = folder.path() / "timeline.json";
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // the program reads it.
    std::ofstream(timeline) << document.dump(1);
    int status = 0;
    std::string err;
    std::string decoded = ExportFile(timeline.string(), arguments, status, err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_FALSE(decoded.empty()) << err;
    return decoded;
}

std::vector<SonyLine> EditLines(const std::string& decoded) {
    // Black has no REEL note to name it, so it is entered beforehand.
    std::map<std::string, std::string> reels = {{"BLK", "BLK"}};
    std::vector<SonyLine> lines;
    std::istringstream in(decoded);
    for (std::string text; std::getline(in, text);) {
        const std::string trimmed = Trim(text);
        if (trimmed.rfind("REEL ", 0) == 0) {
            const size_t is = trimmed.find(" IS ");
            if (is != std::string::npos) {
                // In "REEL 001 IS TAPE1" the " IS " is found at 8, so the id is the 3 characters
                // from 5 and the name starts at 12.
                reels[trimmed.substr(5, is - 5)] = trimmed.substr(is + 4);
            }
            continue;
        }
        // The record out time ends at column 78, so a shorter line cannot hold all four times. The
        // leading digit and the space after three characters tell edit lines from headings and
        // notes.
        if (text.size() < 79 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
            text[3] != ' ') {
            continue;
        }
        SonyLine line;
        line.text = text;
        line.number = Columns(text, 0, 2);
        const std::string id = Columns(text, 4, 6);
        // Notes count only for the edit lines after them; an id not yet named shows as "?001"
        // rather than as an empty reel.
        line.reel = reels.count(id) != 0 ? reels[id] : "?" + id;
        line.mode = Trim(Columns(text, 8, 12));
        line.type = Trim(Columns(text, 14, 17));
        line.duration = Trim(Columns(text, 23, 27));
        line.sourceIn = Columns(text, 29, 39);
        line.sourceOut = Columns(text, 42, 52);
        line.recordIn = Columns(text, 55, 65);
        line.recordOut = Columns(text, 68, 78);
        // The last two fields lie beyond the 79 characters checked above, so they are empty on a
        // shorter line.
        line.speed = Trim(Columns(text, 84, 89));
        line.extra = Trim(Columns(text, 94, 97));
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> LinesWithoutTitle(const std::string& decoded) {
    std::vector<std::string> lines;
    std::istringstream in(decoded);
    for (std::string text; std::getline(in, text);) {
        if (Trim(text).rfind("TITLE: ", 0) != 0) {
            lines.push_back(text);
        }
    }
    return lines;
}
