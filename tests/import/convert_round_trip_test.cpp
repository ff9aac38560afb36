// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Round trips through `ex-sony convert`: a list or timeline converted and exported gives the
// same Sony list as the list or timeline exported as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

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

class SonyListThroughCmx : public ::testing::TestWithParam<Input> {};

/// A Sony list (as decode shows it, which the Sony reader reads) converted to CMX 3600 and
/// exported again is the same list, where the CMX form holds what the list holds.
TEST_P(SonyListThroughCmx, GivesTheSameSonyListBack) {
    const Input input = GetParam();
    TestHost host;
    const std::string arguments = "--no-broll --rate " + std::to_string(input.rate);
    const std::string list = Exported(Source(input.file), arguments);
    const fs::path listFile = host.dir() / "list.txt";
    std::ofstream(listFile, std::ios::binary) << list;
    cli::ConvertCommandOptions options;
    options.input = listFile.string();
    options.output = (host.dir() / "list.edl").string();
    options.read.rate = input.rate;
    options.reelLength = 15;
    std::ostringstream err;
    ASSERT_EQ(cli::RunConvert(options, err), 0) << err.str();
    EXPECT_EQ(Exported(options.output, arguments), list);
}

INSTANTIATE_TEST_SUITE_P(Examples, SonyListThroughCmx,
                         ::testing::Values(Input{"examples/interview.edl", 30},
                                           Input{"examples/film.json", 24},
                                           Input{"examples/pal.json", 25},
                                           Input{"examples/demo.json", 30}),
                         TestName);

}  // namespace
