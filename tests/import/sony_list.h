// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Imported timelines exported by the program itself, and the Sony list read back as edit
// lines with their reel names.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

/// One edit line of a decoded Sony list, its fields cut at their columns.
struct SonyLine {
    std::string text;
    std::string number;
    std::string reel;      // the reel's name from its REEL note, "BLK" for black
    std::string mode;      // columns 8-12, trimmed
    std::string type;      // columns 14-17, trimmed
    std::string duration;  // columns 23-27, trimmed
    std::string sourceIn, sourceOut, recordIn, recordOut;
    std::string speed;  // "DM+050" or empty
    std::string extra;  // columns 94-97, trimmed ("A3")
};

/// The text of a file under tests/data/.
std::string ReadData(const std::string& relative);

/// Runs `ex-sony export FILE -o out.EDL` with `arguments` in a fresh folder (its working
/// directory and its stored choices) and returns the decoded EDL, empty when none was
/// written; `status` and `err` get the exit status and what it wrote on standard error.
std::string ExportFile(const std::string& file, const std::string& arguments, int& status,
                       std::string& err);

/// Writes the document to a temporary file and exports it as ExportFile does. Fails the test
/// when the program does not write the EDL.
std::string ExportDocument(const nlohmann::json& document, const std::string& arguments);

/// The edit lines of a decoded EDL, with reel names for their reel ids.
std::vector<SonyLine> EditLines(const std::string& decoded);

/// The decoded EDL's lines without its TITLE line.
std::vector<std::string> LinesWithoutTitle(const std::string& decoded);
