// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Round trips through `ex-sony convert`: a list or timeline converted and exported gives the
// same Sony list as the list or timeline exported as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "cli/convert_command.h"
#include "tests/import/sony_list.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

struct Input {
    const char* file;  // under the source folder
    int rate;
    size_t reelLength = 8;  // the CMX reel field's length
};

std::string Source(const std::string& relative) {
    return (fs::path(EXSONY_SOURCE_DIR) / relative).string();
}

std::string Exported(const std::string& file, const std::string& arguments) {
    int status = 0;
    std::string err;
    const std::string decoded = ExportFile(file, arguments, status, err);
    EXPECT_EQ(status, 0) << file << ": " << err;
    EXPECT_FALSE(decoded.empty()) << file << ": " << err;
    return decoded;
}

/// Converts the input to `output` (its kind from the name) at the input's rate.
void Convert(const Input& input, const fs::path& output) {
    cli::ConvertCommandOptions options;
    options.input = Source(input.file);
    options.output = output.string();
    options.read.rate = input.rate;
    options.reelLength = input.reelLength;
    std::ostringstream err;
    ASSERT_EQ(cli::RunConvert(options, err), 0) << err.str();
}

std::string TestName(const ::testing::TestParamInfo<Input>& info) {
    std::string name = fs::path(info.param.file).filename().string();
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class ThroughCmx : public ::testing::TestWithParam<Input> {};

TEST_P(ThroughCmx, GivesTheSameSonyList) {
    const Input input = GetParam();
    TestHost host;
    const fs::path converted = host.dir() / "converted.edl";
    Convert(input, converted);
    const std::string rate = "--rate " + std::to_string(input.rate);
    EXPECT_EQ(Exported(converted.string(), rate), Exported(Source(input.file), rate));
}

INSTANTIATE_TEST_SUITE_P(Samples, ThroughCmx,
                         ::testing::Values(Input{"tests/data/cmx/25fps.edl", 25},
                                           Input{"tests/data/cmx/avid_example.edl", 30},
                                           Input{"tests/data/cmx/dissolve_test.edl", 30},
                                           Input{"tests/data/cmx/dissolve_test_2.edl", 30},
                                           Input{"tests/data/cmx/gap_test.edl", 30},
                                           Input{"tests/data/cmx/multi_audio.edl", 30},
                                           Input{"tests/data/cmx/no_spaces_test.edl", 30},
                                           Input{"tests/data/cmx/speed_effects_small.edl", 24},
                                           Input{"tests/data/cmx/timecode_mismatch.edl", 25},
                                           Input{"tests/data/cmx/transition_duration.edl", 30},
                                           Input{"tests/data/cmx/wipe_test.edl", 30},
                                           Input{"examples/interview.edl", 30},
                                           Input{"examples/interview.otio", 30},
                                           Input{"examples/audio.json", 30},
                                           Input{"examples/film.json", 24},
                                           // A spaced reel name (the Sony list shows its
                                           // first word) and black past the last dissolve;
                                           // its 9-letter reels need a longer reel field.
                                           Input{"examples/demo.json", 30, 15}),
                         TestName);

/// A decoded Sony list with what a CMX 3600 list cannot hold made alike, so that a list
/// through CMX compares equal wherever else it is the same:
/// - key types: a `KEY TYPE IS ...` note says nothing of the type;
/// - key levels: the level column of a `KB` line (columns 19-21) is blank, and a
///   `KEY LEVEL IS ...% AT` note says nothing of the level;
/// - gain levels: an `AUDIO GAIN IS ... AT` note of a gain other than 0 dB is left out;
/// - a second source at once on the same channels: a sub-event line (one with no edit
///   type: sound that plays beside the event's own sound on its channels, or picture a key
///   covers) is left out, and with it the last REEL note of its event naming its reel; a
///   reel that no other edit line shows then has no number, and the reels numbered after it
///   are numbered one lower (as the export numbers the reels the list shows).
std::string WithoutWhatCmxCannotHold(const std::string& decoded) {
    std::vector<std::string> lines;
    std::istringstream in(decoded);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    const std::regex editLine(R"(^\d{3} (\d{3}|BLK) .{70,}$)");
    std::vector<bool> left(lines.size(), false);
    size_t groupStart = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        if (line == "<group end>") {
            groupStart = i + 1;
        } else if (const size_t at = line.find("KEY TYPE IS "); at != std::string::npos) {
            line = line.substr(0, at) + "KEY TYPE IS (a type)";
        } else if (const size_t level = line.find("KEY LEVEL IS "); level != std::string::npos) {
            line = line.substr(0, level) + "KEY LEVEL IS (a level)" +
                   line.substr(line.find("% AT ") + 1);
        } else if (line.find("AUDIO GAIN IS ") != std::string::npos &&
                   line.find("AUDIO GAIN IS 0 DB AT ") == std::string::npos) {
            left[i] = true;
        } else if (std::regex_match(line, editLine) && line.substr(14, 4) == "KB  ") {
            line.replace(18, 4, "    ");
        } else if (std::regex_match(line, editLine) && line.substr(14, 4) == "    ") {
            left[i] = true;
            const std::string note = "REEL " + line.substr(4, 3) + " IS ";
            for (size_t j = i; j > groupStart; --j) {
                if (!left[j - 1] && lines[j - 1].find(note) != std::string::npos) {
                    left[j - 1] = true;
                    break;
                }
            }
        }
    }
    // The reels only left-out lines showed, and the reels numbered after them.
    std::vector<int> shown;
    std::vector<int> gone;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (std::regex_match(lines[i], editLine) && lines[i].substr(4, 3) != "BLK") {
            const int reel = std::stoi(lines[i].substr(4, 3));
            (left[i] ? gone : shown).push_back(reel);
        }
    }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    gone.erase(std::remove_if(gone.begin(), gone.end(),
                              [&](int reel) {
                                  return std::find(shown.begin(), shown.end(), reel) != shown.end();
                              }),
               gone.end());
    auto renumbered = [&](const std::string& number) {
        const int reel = std::stoi(number);
        const auto below = std::lower_bound(gone.begin(), gone.end(), reel) - gone.begin();
        char text[8];
        std::snprintf(text, sizeof text, "%03d", reel - int(below));
        return std::string(text);
    };
    const std::regex reelNote(R"(^( *REEL )(\d{3})( IS .*)$)");
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (left[i]) {
            continue;
        }
        std::string line = lines[i];
        std::smatch note;
        if (std::regex_match(line, editLine) && line.substr(4, 3) != "BLK") {
            line.replace(4, 3, renumbered(line.substr(4, 3)));
        } else if (std::regex_match(line, note, reelNote)) {
            line = note[1].str() + renumbered(note[2].str()) + note[3].str();
        }
        text += line + "\n";
    }
    return text;
}

TEST(WithoutWhatCmxCannotHold, MakesAlikeOnlyKeyTypesLevelsGainsAndSubEvents) {
    const std::string list =
        "          REEL 001 IS TAPE1\n"
        "          REEL 002 IS GFX\n"
        "          REEL 003 IS LOGO\n"
        "          AUDIO GAIN IS 0 DB AT 01:00:00:00\n"
        "          AUDIO GAIN IS +2.9 DB AT 01:00:02:15\n"
        "          KEY LEVEL IS  80% AT 01:00:01:15\n"
        "          KEY TYPE IS LUMINANCE\n"
        "001 001 V     KB   80        01:00:10:00  01:00:14:00  01:00:00:00  01:00:04:00 \n"
        "001 003 V     KI 0080  00:15 10:00:00:00  10:00:03:00  01:00:01:00  01:00:04:00 \n"
        "001 002 V                    10:00:03:00  10:00:04:00  01:00:01:00  01:00:04:00 \n"
        "<group end>\n";
    const std::string alike =
        "          REEL 001 IS TAPE1\n"
        "          REEL 002 IS LOGO\n"
        "          AUDIO GAIN IS 0 DB AT 01:00:00:00\n"
        "          KEY LEVEL IS (a level) AT 01:00:01:15\n"
        "          KEY TYPE IS (a type)\n"
        "001 001 V     KB             01:00:10:00  01:00:14:00  01:00:00:00  01:00:04:00 \n"
        "001 002 V     KI 0080  00:15 10:00:00:00  10:00:03:00  01:00:01:00  01:00:04:00 \n"
        "<group end>\n";
    EXPECT_EQ(WithoutWhatCmxCannotHold(list), alike);
    // GFX, which only the left-out line showed, leaves its number to LOGO; a reel that
    // another line shows keeps its number.
    std::string shownTwice = list;
    shownTwice.replace(shownTwice.find("001 003 V     KI"), 16, "001 002 V     KI");
    EXPECT_NE(WithoutWhatCmxCannotHold(shownTwice).find("001 002 V     KI"), std::string::npos);
    EXPECT_NE(WithoutWhatCmxCannotHold(shownTwice).find("REEL 003 IS LOGO"), std::string::npos);
    // Anything else still tells the lists apart: a KI line's fade, a reel, a time.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"0080  00:15", "0080  00:10"},
             {"REEL 003 IS LOGO", "REEL 003 IS LOGO2"},
             {"001 003 V     KI", "001 001 V     KI"},
             {"01:00:14:00  01:00:00:00", "01:00:14:01  01:00:00:00"},
             {"0 DB AT 01:00:00:00", "0 DB AT 01:00:00:01"},
             {"80% AT 01:00:01:15", "80% AT 01:00:01:16"}}) {
        std::string changed = list;
        changed.replace(changed.find(from), from.size(), to);
        EXPECT_NE(WithoutWhatCmxCannotHold(changed), alike) << to;
    }
}

/// Timelines with more than a CMX 3600 list holds, converted as they are: the Sony list is the
/// same but for that (WithoutWhatCmxCannotHold), and ex-sony reads the list it wrote.
class ThroughCmxAsFarAsItHolds : public ::testing::TestWithParam<Input> {};

TEST_P(ThroughCmxAsFarAsItHolds, GivesTheSameSonyList) {
    const Input input = GetParam();
    TestHost host;
    const fs::path converted = host.dir() / "converted.edl";
    Convert(input, converted);
    const std::string rate = "--rate " + std::to_string(input.rate);
    const std::string direct = Exported(Source(input.file), rate);
    const std::string back = Exported(converted.string(), rate);
    EXPECT_EQ(WithoutWhatCmxCannotHold(back), WithoutWhatCmxCannotHold(direct));
    EXPECT_NE(back, direct) << "holds all it has: test it in ThroughCmx";
}

// nine-cuts.json: the R6 sound on A1A2 beside the sound of the picture edit it plays with
// (a sub-event). key-pair.json: a key of type 3 (the KEY TYPE IS note).
INSTANTIATE_TEST_SUITE_P(Timelines, ThroughCmxAsFarAsItHolds,
                         ::testing::Values(Input{"tests/data/e2e/nine-cuts.json", 30},
                                           Input{"tests/data/e2e/key-pair.json", 30}),
                         TestName);

struct Example {
    std::string file;     // under the source folder
    const char* options;  // the export's --audio and --level-notes
    const char* through;  // "edl" or "otio"
};

/// Every example (timeline documents, the CMX list, the OpenTimelineIO timeline and the
/// Sony list), test document and end-to-end timeline, by its path under the source folder.
std::vector<std::string> ExampleDocuments() {
    std::vector<std::string> files;
    for (const char* folder : {"examples", "tests/data/documents", "tests/data/e2e"}) {
        for (const auto& entry : fs::directory_iterator(Source(folder))) {
            if (entry.path().extension() != ".md") {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Example> Examples() {
    std::vector<Example> examples;
    for (const std::string& file : ExampleDocuments()) {
        for (const char* options :
             {"--audio follows", "--audio follows --level-notes audio-and-keys",
              "--audio separately --level-notes audio-and-keys"}) {
            for (const char* through : {"edl", "otio"}) {
                examples.push_back(Example{file, options, through});
            }
        }
    }
    return examples;
}

// The documents the export refuses, as they are made to show an input fault.
const char* const kRefused[] = {"tests/data/documents/bad-record.json",
                                "tests/data/documents/unnamed-raw.json"};

class SonyListThrough : public ::testing::TestWithParam<Example> {};

/// An example exported to a Sony list (as decode shows it, which the Sony reader reads),
/// converted to CMX 3600 or OpenTimelineIO and exported again gives the same list: the same
/// bytes through OpenTimelineIO, and through CMX the same but for what a CMX 3600 list
/// cannot hold (WithoutWhatCmxCannotHold).
TEST_P(SonyListThrough, GivesTheSameSonyListBack) {
    const Example example = GetParam();
    // A document says its rate; the other examples are at 30 frames per second.
    int rate = 30;
    if (fs::path(example.file).extension() == ".json") {
        std::ifstream in(Source(example.file));
        rate = nlohmann::json::parse(in).value("frameRate", 30);
    }
    const std::string arguments =
        std::string("--no-broll ") + example.options + " --rate " + std::to_string(rate);
    int status = 0;
    std::string err;
    const std::string list = ExportFile(Source(example.file), arguments, status, err);
    if (std::find(std::begin(kRefused), std::end(kRefused), example.file) != std::end(kRefused)) {
        EXPECT_NE(status, 0) << example.file << " is exported";
        return;
    }
    ASSERT_EQ(status, 0) << example.file << ": " << err;
    TestHost host;
    const fs::path listFile = host.dir() / "list.txt";
    std::ofstream(listFile, std::ios::binary) << list;
    cli::ConvertCommandOptions options;
    options.input = listFile.string();
    options.output = (host.dir() / ("list." + std::string(example.through))).string();
    options.read.rate = rate;
    options.reelLength = 15;
    std::ostringstream convertErr;
    ASSERT_EQ(cli::RunConvert(options, convertErr), 0) << convertErr.str();
    const std::string back = Exported(options.output, arguments);
    if (std::string(example.through) == "otio") {
        EXPECT_EQ(back, list);
    } else {
        EXPECT_EQ(WithoutWhatCmxCannotHold(back), WithoutWhatCmxCannotHold(list));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SonyListThrough, ::testing::ValuesIn(Examples()),
    [](const ::testing::TestParamInfo<Example>& info) {
        std::string name = info.param.file + "_" + info.param.options + "_" + info.param.through;
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

}  // namespace
