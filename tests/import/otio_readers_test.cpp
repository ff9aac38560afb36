// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A timeline is read with simdjson, or with RapidJSON when simdjson does not read it (a text
// with the bare non-finite literals OpenTimelineIO writes): both give the same import of the
// same timeline, down to every warning and fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/import_error.h"
#include "import/otio_reader.h"
#include "tests/import/sony_list.h"

namespace {

/// What importing a timeline gives: the document, the lines said, or the fault.
struct Outcome {
    std::string document;
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
    std::string proposedStart;
    std::string fault;
};

Outcome Import(const std::string& text, const cli::OtioOptions& options) {
    Outcome outcome;
    try {
        const cli::ImportResult result = cli::ImportOtio(text, "t.otio", options);
        outcome.document = result.document.dump();
        outcome.notes = result.notes;
        outcome.warnings = result.warnings;
        outcome.proposedStart = result.proposedStart.value_or("");
    } catch (const cli::ImportError& error) {
        outcome.fault = error.what();
    }
    return outcome;
}

/// The timeline's text with a NaN member first in its top object, which simdjson does not
/// read and the import ignores.
std::string WithNaNMember(const std::string& text) {
    const size_t open = text.find('{');
    return text.substr(0, open + 1) + "\"probe\": NaN, " + text.substr(open + 1);
}

void ExpectSame(const Outcome& simd, const Outcome& events, const std::string& name) {
    EXPECT_EQ(simd.document, events.document) << name;
    EXPECT_EQ(simd.notes, events.notes) << name;
    EXPECT_EQ(simd.warnings, events.warnings) << name;
    EXPECT_EQ(simd.proposedStart, events.proposedStart) << name;
    EXPECT_EQ(simd.fault, events.fault) << name;
}

TEST(OtioReaders, BothReadEveryTestTimelineAlike) {
    size_t read = 0;
    for (const char* folder : {"otio", "otio-from-cmx"}) {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(EXSONY_SOURCE_DIR) + "/tests/data/" + folder)) {
            if (entry.path().extension() != ".otio") {
                continue;
            }
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            const std::string text = ReadData(name);
            for (const std::optional<int> rate : {std::optional<int>(), std::optional<int>(25)}) {
                const Outcome simd = Import(text, {rate});
                ExpectSame(simd, Import(WithNaNMember(text), {rate}), name);
                read += simd.fault.empty() ? 1 : 0;
            }
        }
    }
    // Most of the timelines import; the rest fail alike.
    EXPECT_GT(read, 20u) << read;
}

TEST(OtioReaders, BothReadTheSameValuesAlike) {
    // Numbers of every kind where the readers take them (wipe numbers and key types must be
    // whole numbers, key levels pairs of them), texts with escapes, and faults of type.
    const std::vector<std::string> clipMetadata = {
        R"({"ex_sony": {"key": {"type": 3, "levels": [[0, 0], [15, 10]]}}})",
        R"({"ex_sony": {"key": {"type": 3.0, "levels": [[0, 0], [15, 10.5]]}}})",
        R"({"ex_sony": {"key": {"type": -0, "levels": [[0, 0, 1]]}}})",
        R"({"ex_sony": {"key": {"type": 18446744073709551615, "levels": []}}})",
        R"({"cmx_3600": {"reel": "R\u00e9el \"A\"\t1"}})",
        R"({"cmx_3600": {"reel": 7}})",
        R"({"cmx_3600": {"reel": ""}})",
    };
    const std::vector<std::string> values = {"12",         "12.0",   "1.2e1", "-0",   "12.5",
                                             "4294967296", "\"12\"", "null",  "true", "1e-400"};
    size_t read = 0;
    for (const std::string& metadata : clipMetadata) {
        for (const std::string& value : values) {
            const std::string items = R"({"OTIO_SCHEMA": "Clip.2", "metadata": )" + metadata +
                                      R"(, "source_range": {"OTIO_SCHEMA": "TimeRange.1",
                "start_time": {"OTIO_SCHEMA": "RationalTime.1", "value": )" +
                                      value + R"(, "rate": 30},
                "duration": {"OTIO_SCHEMA": "RationalTime.1", "value": 40, "rate": 30.0}}},
                {"OTIO_SCHEMA": "Transition.1", "in_offset": {"OTIO_SCHEMA": "RationalTime.1",
                "value": 5, "rate": 30}, "out_offset": {"OTIO_SCHEMA": "RationalTime.1",
                "value": 5, "rate": 30}, "metadata": {"cmx_3600": {"wipe_number": )" +
                                      value + R"(}}},
                {"OTIO_SCHEMA": "Clip.1", "media_reference": {"OTIO_SCHEMA":
                "ExternalReference.1", "target_url": "file:///x/take_2.mov"},
                "source_range": {"OTIO_SCHEMA": "TimeRange.1",
                "start_time": {"OTIO_SCHEMA": "RationalTime.1", "value": 0, "rate": 30},
                "duration": {"OTIO_SCHEMA": "RationalTime.1", "value": 30, "rate": 30}}})";
            // The same items on the picture track and on a further video track, where keys
            // count.
            const std::string track =
                R"({"OTIO_SCHEMA": "Track.1", "kind": "Video", "children": [)" + items + "]}";
            const std::string text =
                R"({"OTIO_SCHEMA": "Timeline.1", "name": "T", "tracks": {"OTIO_SCHEMA":
                "Stack.1", "children": [)" +
                track + ", " + track + "]}}";
            const Outcome simd = Import(text, {});
            ExpectSame(simd, Import(WithNaNMember(text), {}), metadata + " / " + value);
            read += simd.fault.empty() ? 1 : 0;
        }
    }
    // Most of the timelines import; the rest fail alike.
    EXPECT_GT(read, clipMetadata.size() * values.size() / 2) << read;
}

}  // namespace
