// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// OpenTimelineIO timelines as OpenTimelineIO itself writes them: the bare literals it uses
// for numbers that are not finite, the track range its CMX 3600 reader writes, and what a
// source range leaves out. The timelines under tests/data/otio-from-cmx were written by
// OpenTimelineIO from the CMX lists under tests/data/cmx and give the same Sony lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "import/import_error.h"
#include "import/import_file.h"
#include "import/otio_reader.h"
#include "tests/import/sony_list.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kOptions = " --no-broll --audio follows --level-notes none";

Json Time(double value, double rate = 30) {
    return {{"OTIO_SCHEMA", "RationalTime.1"}, {"value", value}, {"rate", rate}};
}

Json Range(double start, double duration, double rate = 30) {
    return {{"OTIO_SCHEMA", "TimeRange.1"},
            {"start_time", Time(start, rate)},
            {"duration", Time(duration, rate)}};
}

Json Clip(const std::string& reel, double start, double duration) {
    return {{"OTIO_SCHEMA", "Clip.2"},
            {"name", reel},
            {"metadata", {{"cmx_3600", {{"reel", reel}}}}},
            {"source_range", Range(start, duration)}};
}

// The children are a vector, not a Json: a Json parameter given `{clip}` becomes that one
// clip with Clang and an array of it with GCC.
Json Timeline(std::vector<Json> children, Json trackRange = nullptr) {
    Json track = {{"OTIO_SCHEMA", "Track.1"},
                  {"kind", "Video"},
                  {"source_range", std::move(trackRange)},
                  {"children", Json(std::move(children))}};
    return {{"OTIO_SCHEMA", "Timeline.1"},
            {"name", "T"},
            {"tracks", {{"OTIO_SCHEMA", "Stack.1"}, {"children", Json::array({track})}}}};
}

/// The timeline's text with every number `marker` written as `literal` (the JSON writer
/// here has no way to write a bare NaN or Infinity).
std::string WithLiteral(const Json& timeline, double marker, const std::string& literal) {
    std::string text = timeline.dump(2);
    const std::string written = Json(marker).dump();
    for (size_t at = text.find(written); at != std::string::npos;
         at = text.find(written, at + literal.size())) {
        text.replace(at, written.size(), literal);
    }
    return text;
}

bool Says(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

TEST(OtioAsWritten, NonFiniteLiteralsReadWhereTheExportDoesNotNeedThem) {
    for (const char* literal : {"Infinity", "-Infinity", "NaN", "Inf", "-Inf"}) {
        Json timeline = Timeline({Clip("A", 0, 10), Clip("B", 0, 12)});
        timeline["tracks"]["children"][0]["children"][1]["metadata"]["level"] = 0.125;
        timeline["metadata"] = {{"peaks", {0.125, 1, 0.125}}};
        const cli::ImportResult result =
            cli::ImportOtio(WithLiteral(timeline, 0.125, literal), "meta.otio", {});
        EXPECT_EQ(result.document["clips"].size(), 2u) << literal;
        EXPECT_TRUE(result.warnings.empty()) << literal << ": " << result.warnings.front();
    }
}

TEST(OtioAsWritten, NonFiniteValuesTheExportNeedsAreRefusedAtTheirPath) {
    Json clipRate = Timeline({Clip("A", 0, 10), Clip("B", 0, 12)});
    clipRate["tracks"]["children"][0]["children"][1]["source_range"]["duration"]["rate"] = 0.125;
    Json firstRate = Timeline({Clip("A", 0, 10)});
    firstRate["tracks"]["children"][0]["children"][0]["source_range"]["duration"]["rate"] = 0.125;
    Json start = Timeline({Clip("A", 0.125, 10)});
    Json trackStart = Timeline({Clip("A", 0, 10)}, Range(0.125, 10));
    Json speed = Timeline({Clip("A", 0, 10)});
    speed["tracks"]["children"][0]["children"][0]["effects"] = {
        {{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", 0.125}}};
    struct Case {
        const char* name;
        Json timeline;
        const char* literal;
        cli::OtioOptions options;
        std::string place;
        std::string message;
    };
    const std::string clip = "tracks.children[0].children[0]";
    const Case kCases[] = {
        {"a clip's rate",
         clipRate,
         "Infinity",
         {},
         "tracks.children[0].children[1]"
         ".source_range.duration.rate",
         "is infinite"},
        {"the rate the timeline takes", firstRate, "NaN", {}, "tracks.children[0]", "is NaN"},
        {"a source start",
         start,
         "-Infinity",
         {},
         clip + ".source_range.start_time.value",
         "is infinite"},
        {"a track's start",
         trackStart,
         "NaN",
         {},
         "tracks.children[0].source_range.start_time"
         ".value",
         "is NaN"},
        {"a speed", speed, "Inf", {}, clip + ".effects[0].time_scalar", "is infinite"},
    };
    for (const Case& c : kCases) {
        try {
            cli::ImportOtio(WithLiteral(c.timeline, 0.125, c.literal), "bad.otio", c.options);
            ADD_FAILURE() << c.name << ": imported";
        } catch (const cli::ImportError& error) {
            EXPECT_EQ(error.file(), "bad.otio") << c.name;
            EXPECT_EQ(error.place(), c.place) << c.name << ": " << error.what();
            EXPECT_NE(error.message().find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

TEST(OtioAsWritten, TheTextIsRefusedAtTheLineAndColumnAtFault) {
    const std::string good = Timeline({Clip("A", 0, 10)}).dump();
    struct Case {
        const char* name;
        std::string text;
        const char* place;
        const char* message;
    };
    // A name given twice in a nested object, after names of other lengths and one whose
    // length is the same but for 64 (the check compares names of those lengths only).
    const std::string nestedTwice =
        "{\"OTIO_SCHEMA\": \"Timeline.1\", \"metadata\": [{\"a\": 1, \"" + std::string(65, 'a') +
        "\": 2, \"bb\": 3, \"a\": 4}]}";
    const std::string nestedTwicePlace =
        "line 1, column " + std::to_string(nestedTwice.rfind("\"a\"") + 1);
    const Case kCases[] = {
        {"a name twice in a nested object", nestedTwice, nestedTwicePlace.c_str(),
         "\"a\" is given twice"},
        {"a word that is no number", "{\"OTIO_SCHEMA\": \"Timeline.1\",\n \"x\": Infinit}",
         "line 2, column 14", "syntax error"},
        {"a member twice", "{\"OTIO_SCHEMA\": \"Timeline.1\", \"name\": \"a\", \"name\": \"b\"}",
         "line 1, column 44", "\"name\" is given twice"},
        {"deep nesting", "{\"OTIO_SCHEMA\": \"Timeline.1\", \"x\": " + std::string(700, '['),
         "line 1, column 636", "nest deeper than 600"},
        {"a NUL byte", good.substr(0, 20) + std::string(1, '\0') + good.substr(20),
         "line 1, column 21", "NUL"},
        {"not UTF-8", "{\"OTIO_SCHEMA\": \"Timeline.1\", \"name\": \"\xC3\x28\"}",
         "line 1, column 40", "syntax error"},
        {"text after the timeline", good + " {}", nullptr, "syntax error"},
    };
    for (const Case& c : kCases) {
        try {
            cli::ImportOtio(c.text, "bad.otio", {});
            ADD_FAILURE() << c.name << ": imported";
        } catch (const cli::ImportError& error) {
            if (c.place != nullptr) {
                EXPECT_EQ(error.place(), c.place) << c.name << ": " << error.what();
            } else {
                EXPECT_EQ(error.place().rfind("line 1, column ", 0), 0u) << error.what();
            }
            EXPECT_NE(error.message().find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

/// OpenTimelineIO's CMX reader gives the track a range from minus the list's first record
/// time: the clips stay and that time is the programme's start.
TEST(OtioAsWritten, ATrackRangeOfMinusTheStartKeepsTheClipsAndGivesTheStart) {
    const Json timeline = Timeline({Clip("A", 100, 10), Clip("B", 200, 12)}, Range(-108000, 22));
    const cli::ImportResult result = cli::ImportOtio(timeline.dump(), "cmx.otio", {});
    EXPECT_EQ(result.proposedStart, "01:00:00:00");
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_NE(result.notes[0].find("tracks.children[0].source_range"), std::string::npos)
        << result.notes[0];
    EXPECT_NE(result.notes[0].find("starts at 01:00:00:00"), std::string::npos) << result.notes[0];
    EXPECT_TRUE(result.warnings.empty());
    const std::vector<SonyLine> lines = EditLines(
        ExportDocument(result.document, "--start " + result.proposedStart.value_or("") + kOptions));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.substr(0, 79),
              "001 001 V     C              00:00:03:10  00:00:03:20  01:00:00:00  01:00:00:10");
    EXPECT_EQ(lines[1].text.substr(0, 79),
              "002 002 V     C              00:00:06:20  00:00:07:02  01:00:00:10  01:00:00:22");
}

TEST(OtioAsWritten, RangesThatTrimClipsAwaySayHowManyAndWhich) {
    const Json timeline = Timeline(
        {Clip("A", 0, 10), Clip("B", 0, 10), Clip("C", 0, 10), Clip("D", 0, 10)}, Range(15, 10));
    const cli::ImportResult result = cli::ImportOtio(timeline.dump(), "trim.otio", {});
    EXPECT_TRUE(Says(result.warnings,
                     "tracks.children[0].source_range: shows frames 15 to 25 of the track: 2 "
                     "clips lie outside it and are left out: tracks.children[0].children[0], "
                     "tracks.children[0].children[3]"))
        << ::testing::PrintToString(result.warnings);
    EXPECT_TRUE(Says(result.warnings,
                     "2 clips are cut to it: tracks.children[0].children[1], "
                     "tracks.children[0].children[2]"))
        << ::testing::PrintToString(result.warnings);
    EXPECT_EQ(result.document["clips"].size(), 2u);
}

TEST(OtioAsWritten, ATimelineThatYieldsNoEventIsRefused) {
    const Json kTimelines[] = {
        Timeline({Clip("A", 0, 10)}, Range(40, 10)),
        Timeline({Json{{"OTIO_SCHEMA", "Gap.1"}, {"source_range", Range(0, 10)}}})};
    for (const Json& timeline : kTimelines) {
        try {
            cli::ImportOtio(timeline.dump(), "empty.otio", cli::OtioOptions{30});
            ADD_FAILURE() << "imported: " << timeline.dump();
        } catch (const cli::ImportError& error) {
            EXPECT_EQ(error.file(), "empty.otio");
            EXPECT_NE(error.message().find("no event"), std::string::npos) << error.what();
        }
    }
    // Through the command: an input error, and no list written.
    const std::string path = ::testing::TempDir() + "/otio_as_written_empty.otio";
    { std::ofstream(path) << kTimelines[0].dump(); }
    int status = 0;
    std::string err;
    const std::string decoded = ExportFile(path, "--no-broll", status, err);
    EXPECT_EQ(status, 2) << err;
    EXPECT_NE(err.find("otio_as_written_empty.otio"), std::string::npos) << err;
    EXPECT_TRUE(decoded.empty());
}

struct Written {
    const char* name;
    const char* list;  // the CMX list it was read from
};

class FromCmx : public ::testing::TestWithParam<Written> {};

/// The CMX list and the timeline OpenTimelineIO read from it, each imported as the program
/// imports files (the list at the rate its time codes show), give the same Sony lines.
TEST_P(FromCmx, GivesTheSameSonyLinesAsTheList) {
    const Written written = GetParam();
    TestHost host;
    const cli::ImportResult cmx = cli::ImportText(ReadData(std::string("cmx/") + written.list),
                                                  cli::ImportKind::Cmx, written.list, {});
    const cli::ImportResult otio =
        cli::ImportText(ReadData(std::string("otio-from-cmx/") + written.name),
                        cli::ImportKind::Otio, written.name, {});
    ASSERT_TRUE(cmx.proposedStart);
    // A list that starts at 00:00:00:00 gives the track no range: the timeline says no start.
    if (*cmx.proposedStart != "00:00:00:00") {
        EXPECT_EQ(otio.proposedStart, cmx.proposedStart);
        EXPECT_TRUE(Says(otio.notes, "programme starts at " + *cmx.proposedStart));
    }
    const std::string arguments = "--start " + *cmx.proposedStart + kOptions;
    const std::string fromCmx = ExportDocument(cmx.document, arguments);
    const std::string fromOtio = ExportDocument(otio.document, arguments);
    EXPECT_FALSE(EditLines(fromCmx).empty());
    EXPECT_EQ(LinesWithoutTitle(fromOtio), LinesWithoutTitle(fromCmx));
    // What the list itself warns of (a freeze frame) is all the timeline warns of.
    for (const std::string& warning : otio.warnings) {
        EXPECT_NE(warning.find("freeze frame"), std::string::npos) << warning;
    }
    EXPECT_NO_THROW(LoadTestDocument(otio.document.dump()));
    EXPECT_TRUE(HostBlocksReturned());
}

// Left out: multi_audio.otio (OpenTimelineIO keeps neither its reel nor its third channel)
// and timecode_mismatch.otio (its list's source and record lengths disagree; OpenTimelineIO
// keeps the source lengths, the list's reader the record times).
INSTANTIATE_TEST_SUITE_P(
    Samples, FromCmx,
    ::testing::Values(Written{"25fps.otio", "25fps.edl"},
                      Written{"avid_example.otio", "avid_example.edl"},
                      Written{"dissolve_test.otio", "dissolve_test.edl"},
                      Written{"dissolve_test_2.otio", "dissolve_test_2.edl"},
                      Written{"gap_test.otio", "gap_test.edl"},
                      Written{"no_spaces_test.otio", "no_spaces_test.edl"},
                      Written{"speed_effects_small.otio", "speed_effects_small.edl"},
                      Written{"transition_duration.otio", "transition_duration.edl"},
                      Written{"wipe_test.otio", "wipe_test.edl"},
                      Written{"non_finite_metadata.otio", "dissolve_test.edl"}),
    [](const ::testing::TestParamInfo<Written>& info) {
        std::string name = info.param.name;
        name = name.substr(0, name.find('.'));
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

/// The timeline with Infinity, -Infinity and NaN in a clip's metadata goes through the
/// command as any other.
TEST(OtioAsWritten, NonFiniteMetadataExportsThroughTheCommand) {
    int status = 0;
    std::string err;
    const std::string decoded = ExportFile(
        std::string(EXSONY_SOURCE_DIR) + "/tests/data/otio-from-cmx/non_finite_metadata.otio",
        "--no-broll", status, err);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(EditLines(decoded).size(), 4u) << decoded;
    EXPECT_NE(err.find("the programme starts at 01:00:00:00"), std::string::npos) << err;
}

}  // namespace
