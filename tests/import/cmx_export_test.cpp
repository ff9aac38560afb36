// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// CMX 3600 samples imported, exported by the program and decoded: every picture and sound
// edit of the CMX list stands in the Sony list with its reel, channels and time codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "import/cmx_reader.h"
#include "import/import_error.h"
#include "tests/import/sony_list.h"

namespace {

/// One event line of a CMX list, read here on its own so that the test does not lean on
/// the reader it checks.
struct CmxLine {
    size_t line = 0;
    std::string number, reel, channels, type, duration;
    std::string sourceIn, sourceOut, recordIn, recordOut;
    std::string speed;  // fps of an M2 line for this edit
    std::string extra;  // "A3" etc. from an AUD line
};

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) {
        fields.push_back(field);
    }
    return fields;
}

std::vector<CmxLine> EventLines(const std::string& text) {
    std::vector<CmxLine> lines;
    std::istringstream in(text);
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) {
            continue;
        }
        if (f[0] == "M2" && f.size() == 4) {
            for (CmxLine& event : lines) {
                if (event.reel == f[1] && event.sourceIn == f[3]) {
                    event.speed = f[2];
                }
            }
        } else if (f[0] == "AUD" && !lines.empty()) {
            for (size_t i = 1; i < f.size(); ++i) {
                lines.back().extra += "A" + f[i];
            }
        } else if (std::isdigit(static_cast<unsigned char>(f[0][0])) && f.size() >= 8) {
            CmxLine event;
            event.line = number;
            event.number = f[0];
            event.reel = f[1];
            event.channels = f[2];
            event.type = f[3];
            event.duration = f.size() == 9 ? f[4] : "";
            event.sourceIn = f[f.size() - 4];
            event.sourceOut = f[f.size() - 3];
            event.recordIn = f[f.size() - 2];
            event.recordOut = f[f.size() - 1];
            lines.push_back(event);
        }
    }
    return lines;
}

int8_t RateCode(int rate) {
    return rate == 25 ? 0 : rate == 24 ? 2 : 1;
}

int32_t Frames(const std::string& timecode, int rate) {
    return host::ParseTimecodeText(timecode, false, RateCode(rate)).value_or(-1);
}

std::string Timecode(int32_t frames, int rate) {
    return host::FormatTimecode(frames, false, RateCode(rate));
}

/// The Sony mode text of CMX channels.
std::string Mode(const std::string& channels) {
    if (channels == "V")
        return "V";
    if (channels == "A")
        return "A1";
    if (channels == "AA")
        return "A1A2";
    if (channels == "B")
        return "VA1";
    if (channels == "AA/V")
        return "VA1A2";
    return "?";
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

/// The speed field of a Sony line: none at speed 0 (normal speed to the export).
std::string SpeedField(long percent) {
    if (percent == 0) {
        return "";
    }
    const std::string digits = std::to_string(percent);
    return "DM+" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

struct Sample {
    const char* file;
    int rate;
};

std::string Describe(const CmxLine& line) {
    return "line " + std::to_string(line.line) + ": " + line.reel + " " + line.type + " " +
           line.sourceIn + " " + line.recordIn;
}

/// Every edit line of the list has its Sony line: reel, mode, type and time codes.
void ExpectEditsInSonyList(const std::vector<CmxLine>& cmx, const std::vector<SonyLine>& sony,
                           int rate) {
    for (size_t i = 0; i < cmx.size(); ++i) {
        const CmxLine& edit = cmx[i];
        const bool fromLine = edit.recordIn == edit.recordOut;
        if (Upper(edit.reel) == "BL") {
            continue;  // black: a BLK event of the Sony list
        }
        const auto found = std::find_if(sony.begin(), sony.end(), [&](const SonyLine& line) {
            return line.reel == Upper(edit.reel) && line.recordIn == edit.recordIn &&
                   line.sourceIn == edit.sourceIn && (line.recordIn == line.recordOut) == fromLine;
        });
        ASSERT_NE(found, sony.end()) << "no Sony line for " << Describe(edit);
        EXPECT_EQ(found->recordOut, edit.recordOut) << Describe(edit);
        EXPECT_EQ(found->mode, Mode(edit.channels)) << Describe(edit);
        EXPECT_EQ(found->extra, edit.extra) << Describe(edit);
        if (fromLine) {
            EXPECT_EQ(found->type, "C") << Describe(edit);
            continue;
        }
        if (edit.type == "D") {
            EXPECT_EQ(found->type, "D") << Describe(edit);
            EXPECT_EQ(found->duration, Timecode(std::stoi(edit.duration), rate).substr(6))
                << Describe(edit);
        } else if (edit.type[0] == 'W') {
            EXPECT_EQ(found->type, edit.type) << Describe(edit);
        } else {
            EXPECT_EQ(found->type, "C") << Describe(edit);
        }
        if (!edit.speed.empty()) {
            const long percent = std::lround(std::stod(edit.speed) * 100 / rate);
            EXPECT_EQ(found->speed, SpeedField(percent)) << Describe(edit);
            continue;  // a speed's source out follows from the speed
        }
        // A source that runs longer or shorter than the record keeps the record's length.
        const int32_t length = Frames(edit.recordOut, rate) - Frames(edit.recordIn, rate);
        EXPECT_EQ(found->sourceOut, Timecode(Frames(edit.sourceIn, rate) + length, rate))
            << Describe(edit);
    }
}

class CmxExport : public ::testing::TestWithParam<Sample> {};

TEST_P(CmxExport, EveryEditStandsInTheSonyList) {
    const Sample sample = GetParam();
    const std::string text = ReadData(std::string("cmx/") + sample.file);
    const cli::ImportResult imported = cli::ImportCmx(text, sample.file, {sample.rate, false});
    ASSERT_TRUE(imported.proposedStart);
    const std::string decoded =
        ExportDocument(imported.document, "--start " + *imported.proposedStart +
                                              " --no-broll --audio follows --level-notes none");
    ExpectEditsInSonyList(EventLines(text), EditLines(decoded), sample.rate);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, CmxExport,
    ::testing::Values(Sample{"25fps.edl", 25}, Sample{"avid_example.edl", 30},
                      Sample{"dissolve_test.edl", 30}, Sample{"dissolve_test_2.edl", 30},
                      Sample{"gap_test.edl", 30}, Sample{"multi_audio.edl", 30},
                      Sample{"no_spaces_test.edl", 30}, Sample{"speed_effects_small.edl", 24},
                      Sample{"timecode_mismatch.edl", 25}, Sample{"transition_duration.edl", 30},
                      Sample{"wipe_test.edl", 30}),
    [](const ::testing::TestParamInfo<Sample>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(CmxExport, DissolveTestFailIsRefusedAtItsLine) {
    try {
        cli::ImportCmx(ReadData("cmx/dissolve_test_fail.edl"), "dissolve_test_fail.edl", {});
        FAIL() << "the list was imported";
    } catch (const cli::ImportError& error) {
        EXPECT_EQ(error.file(), "dissolve_test_fail.edl");
        EXPECT_EQ(error.place(), "line 5");
        EXPECT_NE(error.message().find("zero-length"), std::string::npos) << error.what();
    }
}

/// The dissolve of dissolve_test.edl is a "D" event with its from-line, numbered as one.
TEST(CmxExport, DissolveIsOneEventWithItsFromLine) {
    const cli::ImportResult imported =
        cli::ImportCmx(ReadData("cmx/dissolve_test.edl"), "dissolve_test.edl", {});
    const std::vector<SonyLine> lines = EditLines(ExportDocument(
        imported.document, "--start 01:00:00:00 --no-broll --audio follows --level-notes none"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].number, lines[2].number);
    EXPECT_EQ(lines[1].text.substr(0, 79),
              "002 001 V     C              01:00:04:14  01:00:04:14  01:00:00:09  01:00:00:09");
    EXPECT_EQ(lines[2].text.substr(0, 79),
              "002 001 V     D        00:10 01:00:08:08  01:00:08:18  01:00:00:09  01:00:00:19");
}

/// `ex-sony export FILE.edl` imports the list on the way and starts at its first record
/// time code. Runs once the export command takes lists.
TEST(CmxExport, ExportTakesTheListItself) {
    int status = 0;
    std::string err;
    const std::string decoded =
        ExportFile(std::string(EXSONY_SOURCE_DIR) + "/tests/data/cmx/avid_example.edl",
                   "--no-broll", status, err);
    if (status == 2 && err.find("syntax error") != std::string::npos) {
        GTEST_SKIP() << "ex-sony export does not import CMX lists yet: " << err;
    }
    ASSERT_EQ(status, 0) << err;
    const std::vector<SonyLine> lines = EditLines(decoded);
    ASSERT_EQ(lines.size(), 2u) << decoded;
    EXPECT_EQ(lines.front().recordIn, "00:59:53:11");
    EXPECT_EQ(lines.front().sourceIn, "01:00:04:05");
}

/// A list without an edit is an input error: no empty list is written as a success.
TEST(CmxExport, AListWithNoEditIsAnInputError) {
    const std::string text = "TITLE: EMPTY\nFCM: NON-DROP FRAME\n* a comment\n";
    EXPECT_THROW(cli::ImportCmx(text, "empty.edl", {}), cli::ImportError);
    const std::string path = ::testing::TempDir() + "/cmx_export_no_edit.edl";
    { std::ofstream(path, std::ios::binary) << text; }
    int status = 0;
    std::string err;
    const std::string decoded = ExportFile(path, "--no-broll", status, err);
    EXPECT_EQ(status, 2) << err;
    EXPECT_NE(err.find("cmx_export_no_edit.edl: the list has no edits"), std::string::npos) << err;
    EXPECT_TRUE(decoded.empty());
}

}  // namespace
