// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// OpenTimelineIO samples imported, exported by the program and decoded: every clip's reel
// and time codes stand in the Sony list; a programme written as a CMX list and as a
// timeline gives the same Sony list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/host.h"
#include "import/cmx_reader.h"
#include "import/otio_reader.h"
#include "tests/import/sony_list.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kOptions = "--no-broll --audio follows --level-notes none";

std::string Upper(std::string text) {
    for (char& c : text) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

/// A clip as the Sony list should show it.
struct Expected {
    std::string reel;
    int32_t sourceIn, sourceOut, recordIn, recordOut;
};

/// The clips of a timeline whose tracks hold only clips and gaps, read here on their own:
/// record times from the track's start (and its source range), source times from each
/// clip's source range, reels from the media reference's name or "UND" and a number.
std::vector<Expected> CutClips(const Json& timeline) {
    std::vector<Expected> clips;
    int unnamed = 0;
    for (const Json& track : timeline["tracks"]["children"]) {
        if (track["kind"] != "Video") {
            continue;
        }
        int32_t offset = 0;
        if (track.contains("source_range") && !track["source_range"].is_null()) {
            offset = -int32_t(track["source_range"]["start_time"]["value"].get<double>());
        }
        int32_t position = 0;
        for (const Json& item : track["children"]) {
            // A clip without a source range shows its media's available range.
            const Json& range = item.contains("source_range") && !item["source_range"].is_null()
                                    ? item["source_range"]
                                    : item["media_reference"]["available_range"];
            const auto start = int32_t(range["start_time"]["value"].get<double>());
            const auto length = int32_t(range["duration"]["value"].get<double>());
            if (item["OTIO_SCHEMA"] == "Clip.1") {
                const Json& reference = item["media_reference"];
                std::string reel;
                if (reference.contains("name") && reference["name"].is_string()) {
                    reel = Upper(reference["name"].get<std::string>()).substr(0, 15);
                } else {
                    reel = "UND00" + std::to_string(++unnamed);
                }
                clips.push_back(
                    {reel, start, start + length, position + offset, position + offset + length});
            }
            position += length;
        }
    }
    return clips;
}

std::string Timecode(int32_t frames) {
    return host::FormatTimecode(frames, false, 2);
}

class OtioCutExport : public ::testing::TestWithParam<const char*> {};

TEST_P(OtioCutExport, EveryClipStandsInTheSonyList) {
    const std::string text = ReadData(std::string("otio/") + GetParam());
    const cli::ImportResult imported = cli::ImportOtio(text, GetParam(), {});
    const std::string start = imported.proposedStart.value_or("01:00:00:00");
    const int32_t startFrames = host::ParseTimecodeText(start, false, 2).value();
    const std::vector<SonyLine> lines =
        EditLines(ExportDocument(imported.document, "--start " + start + " " + kOptions));
    for (const Expected& clip : CutClips(Json::parse(text))) {
        const std::string what = clip.reel + " at " + Timecode(clip.recordIn);
        // A key may be cut where the main events under it change: its first piece has the
        // clip's in times, its last piece its out times.
        const bool in = std::any_of(lines.begin(), lines.end(), [&](const SonyLine& line) {
            return line.reel == clip.reel && line.sourceIn == Timecode(clip.sourceIn) &&
                   line.recordIn == Timecode(startFrames + clip.recordIn);
        });
        const bool out = std::any_of(lines.begin(), lines.end(), [&](const SonyLine& line) {
            return line.reel == clip.reel && line.sourceOut == Timecode(clip.sourceOut) &&
                   line.recordOut == Timecode(startFrames + clip.recordOut);
        });
        EXPECT_TRUE(in) << "no line starts " << what;
        EXPECT_TRUE(out) << "no line ends " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, OtioCutExport,
                         ::testing::Values("simple_cut.otio", "preflattened.otio",
                                           "multitrack.otio", "multiple_track.otio"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

std::vector<std::string> LineTexts(const std::string& decoded) {
    std::vector<std::string> texts;
    for (const SonyLine& line : EditLines(decoded)) {
        texts.push_back(line.text.substr(0, 79));
    }
    return texts;
}

TEST(OtioExport, TransitionsAreDissolvesWithTheirFromLines) {
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        {"transition.otio",
         {"001 001 V     C              00:00:00:03  00:00:00:06  00:00:00:00  00:00:00:03",
          "002 002 V     C              00:00:00:02  00:00:00:06  00:00:00:03  00:00:00:07",
          "003 002 V     C              00:00:00:06  00:00:00:06  00:00:00:07  00:00:00:07",
          "003 003 V     D        00:05 00:00:00:01  00:00:00:07  00:00:00:07  00:00:00:13",
          "004 004 V     C              00:00:04:04  00:00:04:10  00:00:00:13  00:00:00:19"}},
        // Out of black at the start (the in_offset before the track's start is cut), a
        // dissolve that needs frames before its incoming clip's source, into black at the end.
        {"transition_test.otio",
         {"001 BLK V     C              00:00:00:00  00:00:00:00  01:00:00:00  01:00:00:00",
          "001 001 V     D        00:10 00:00:00:00  00:00:01:16  01:00:00:00  01:00:01:16",
          "002 001 V     C              00:00:01:16  00:00:01:16  01:00:01:16  01:00:01:16",
          "002 002 V     D        00:20 23:59:59:14  00:00:02:02  01:00:01:16  01:00:04:04",
          "003 003 V     C              00:00:00:00  00:00:01:16  01:00:04:04  01:00:05:20",
          "004 003 V     C              00:00:01:16  00:00:01:16  01:00:05:20  01:00:05:20",
          "004 BLK V     D        00:20 00:00:00:00  00:00:00:20  01:00:05:20  01:00:06:16"}},
        {"clip_example.otio",
         {"001 BLK V     C              00:00:00:00  00:00:00:08  01:00:00:00  01:00:00:08",
          "002 001 V     C              00:00:00:03  00:00:00:04  01:00:00:08  01:00:00:09",
          "003 001 V     C              00:00:00:04  00:00:00:04  01:00:00:09  01:00:00:09",
          "003 BLK V     D        00:03 00:00:00:00  00:00:00:03  01:00:00:09  01:00:00:12"}},
    };
    for (const Case& c : kCases) {
        const cli::ImportResult imported =
            cli::ImportOtio(ReadData(std::string("otio/") + c.file), c.file, {});
        const std::string start = imported.proposedStart.value_or("01:00:00:00");
        EXPECT_EQ(LineTexts(ExportDocument(imported.document, "--start " + start + " " + kOptions)),
                  c.lines)
            << c.file;
    }
}

std::string ReadExample(const std::string& name) {
    std::ifstream in(std::filesystem::path(EXSONY_SOURCE_DIR) / "examples" / name,
                     std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// With "Audio Follows Video" the sound of both forms folds into the picture: the CMX list's
/// stereo edits (AA/V) and the timeline's two mono tracks (A1, A2) give the same events. In
/// the other modes each track is an event of its own, so the forms differ as their tracks do.
class SameProgramme : public ::testing::TestWithParam<const char*> {};

TEST_P(SameProgramme, AsCmxListAndAsTimelineGivesTheSameSonyList) {
    const cli::ImportResult cmx = cli::ImportCmx(ReadExample("interview.edl"), "interview.edl", {});
    const cli::ImportResult otio =
        cli::ImportOtio(ReadExample("interview.otio"), "interview.otio", {});
    ASSERT_EQ(cmx.proposedStart, otio.proposedStart);
    const std::string arguments =
        "--start " + cmx.proposedStart.value_or("") + " --no-broll --audio follows " + GetParam();
    const std::string fromCmx = ExportDocument(cmx.document, arguments);
    const std::string fromOtio = ExportDocument(otio.document, arguments);
    EXPECT_EQ(fromCmx, fromOtio);
    // The programme itself: picture with its sound, a dissolve out of it into picture alone,
    // a gap, and sound of its own.
    EXPECT_GE(EditLines(fromCmx).size(), 7u) << fromCmx;
}

INSTANTIATE_TEST_SUITE_P(LevelNotes, SameProgramme,
                         ::testing::Values("--level-notes audio-and-keys", "--level-notes none"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::string(info.param).substr(14);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
