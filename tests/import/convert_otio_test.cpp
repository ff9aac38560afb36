// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Timelines written as OpenTimelineIO by `ex-sony convert`: read back by ex-sony's own
// reader they are the same timeline, exported they give the same Sony list, and a CMX list
// converted gives the clips, gaps and transitions OpenTimelineIO itself reads from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "cli/convert_command.h"
#include "import/document_programme.h"
#include "import/otio_reader.h"
#include "import/otio_writer.h"
#include "tests/import/sony_list.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Input {
    const char* file;  // under the source folder
    int rate;
};

std::string Source(const std::string& relative) {
    return (fs::path(EXSONY_SOURCE_DIR) / relative).string();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Convert(const Input& input, const fs::path& output) {
    cli::ConvertCommandOptions options;
    options.input = Source(input.file);
    options.output = output.string();
    options.read.rate = input.rate;
    std::ostringstream err;
    ASSERT_EQ(cli::RunConvert(options, err), 0) << err.str();
}

std::string Exported(const std::string& file, const std::string& arguments) {
    int status = 0;
    std::string err;
    const std::string decoded = ExportFile(file, arguments, status, err);
    EXPECT_EQ(status, 0) << file << ": " << err;
    EXPECT_FALSE(decoded.empty()) << file << ": " << err;
    return decoded;
}

std::string TestName(const ::testing::TestParamInfo<Input>& info) {
    // The test documents' names are the examples' too: theirs say where they are.
    const fs::path file = info.param.file;
    std::string name = (file.parent_path().filename() == "documents" ? "documents_" : "") +
                       file.filename().string();
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class ThroughOtio : public ::testing::TestWithParam<Input> {};

void ExpectTheSameSonyList(const Input& input) {
    TestHost host;
    const fs::path converted = host.dir() / "converted.otio";
    Convert(input, converted);
    const std::string rate = "--rate " + std::to_string(input.rate);
    EXPECT_EQ(Exported(converted.string(), rate), Exported(Source(input.file), rate));
}

TEST_P(ThroughOtio, GivesTheSameSonyList) {
    ExpectTheSameSonyList(GetParam());
}

/// Timelines whose written .otio keeps more than the reader takes back (a spaced reel name
/// is the reel the Sony list shows, the whole name only the clip's name): the Sony list is
/// the same, the timeline written again is not.
class ThroughOtioToTheList : public ::testing::TestWithParam<Input> {};

TEST_P(ThroughOtioToTheList, GivesTheSameSonyList) {
    ExpectTheSameSonyList(GetParam());
}

// A spaced reel name (the Sony list shows its first word) and black past the last dissolve.
INSTANTIATE_TEST_SUITE_P(Examples, ThroughOtioToTheList,
                         ::testing::Values(Input{"examples/demo.json", 30}), TestName);

/// The timeline written, read back by the reader and written again is the same timeline.
TEST_P(ThroughOtio, ReadsBackAsTheSameTimeline) {
    const Input input = GetParam();
    TestHost host;
    const fs::path converted = host.dir() / "converted.otio";
    Convert(input, converted);
    const std::string first = ReadFile(converted);
    const cli::ImportResult back = cli::ImportOtio(first, "converted.otio", {input.rate});
    std::vector<std::string> warnings;
    const cli::importing::Programme programme =
        cli::importing::ProgrammeOfDocument(back.document, "converted.otio", warnings);
    const Json timeline = Json::parse(first);
    const auto start = int32_t(timeline["global_start_time"]["value"].get<double>());
    EXPECT_EQ(cli::importing::WriteOtio(programme, start, warnings), timeline);
}

/// Sound on channels 3 and 4 alone, and sound beside the channels' own, come back on their
/// channels: the reader takes audio tracks as A1 to A4 in order, and the further tracks
/// ex-sony marks as beside a channel.
TEST(OtioWriter, SoundComesBackOnItsChannelsAndBesideTheirOwn) {
    using cli::importing::Edit;
    cli::importing::Programme programme;
    programme.name = "SOUND";
    Edit picture;
    picture.place = "picture";
    picture.source = cli::importing::Source{"PIC", 100, std::nullopt};
    picture.recordOut = 90;
    picture.picture = true;
    Edit music = picture;
    music.place = "music";
    music.source = cli::importing::Source{"MUSIC", 0, std::nullopt};
    music.picture = false;
    music.audio = cli::importing::kAudio3 | cli::importing::kAudio4;
    music.recordOut = 60;
    Edit song = music;
    song.place = "song";
    song.source = cli::importing::Source{"SONG", 300, std::nullopt};
    song.recordIn = 30;
    song.recordOut = 90;
    song.besideTrack = 0;
    programme.edits = {picture, music, song};
    std::vector<std::string> warnings;
    const Json written = cli::importing::WriteOtio(programme, 0, warnings);
    EXPECT_TRUE(warnings.empty());
    const cli::ImportResult back = cli::ImportOtio(written.dump(), "sound.otio", {30});
    const cli::importing::Programme again =
        cli::importing::ProgrammeOfDocument(back.document, "sound.otio", warnings);
    std::vector<std::string> sound;
    for (const Edit& edit : again.edits) {
        if (!edit.picture) {
            sound.push_back(
                edit.source->reel + " " + std::to_string(edit.audio) + " " +
                std::to_string(edit.recordIn) + "-" + std::to_string(edit.recordOut) +
                (edit.besideTrack ? " beside " + std::to_string(*edit.besideTrack) : ""));
        }
    }
    EXPECT_EQ(sound, (std::vector<std::string>{"MUSIC 12 0-60", "SONG 12 30-90 beside 0"}))
        << written.dump(1);
    EXPECT_EQ(cli::importing::WriteOtio(again, 0, warnings), written);
}

const Input kInputs[] = {
    {"tests/data/cmx/25fps.edl", 25},
    {"tests/data/cmx/avid_example.edl", 30},
    {"tests/data/cmx/dissolve_test.edl", 30},
    {"tests/data/cmx/dissolve_test_2.edl", 30},
    {"tests/data/cmx/gap_test.edl", 30},
    {"tests/data/cmx/multi_audio.edl", 30},
    {"tests/data/cmx/no_spaces_test.edl", 30},
    {"tests/data/cmx/speed_effects_small.edl", 24},
    {"tests/data/cmx/timecode_mismatch.edl", 25},
    {"tests/data/cmx/transition_duration.edl", 30},
    {"tests/data/cmx/wipe_test.edl", 30},
    {"tests/data/otio/clip_example.otio", 24},
    {"tests/data/otio/multiple_track.otio", 24},
    {"tests/data/otio/multitrack.otio", 24},
    {"tests/data/otio/preflattened.otio", 24},
    {"tests/data/otio/simple_cut.otio", 24},
    {"tests/data/otio/transition.otio", 24},
    {"tests/data/otio/transition_test.otio", 24},
    {"examples/interview.edl", 30},
    {"examples/interview.otio", 30},
    {"examples/audio.json", 30},
    {"examples/film.json", 24},
    {"examples/pal.json", 25},
    {"examples/broll.json", 30},
    {"examples/keys.json", 30},
    {"examples/sample.EDL", 30},
    // Gain on sound with picture and on sound of its own, kept in metadata.ex_sony.gain.
    {"tests/data/documents/gain.json", 30},
    // Sound on A1A2 beside the sound of the picture it plays with; a key with its type.
    {"tests/data/e2e/nine-cuts.json", 30},
    {"tests/data/e2e/key-pair.json", 30},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ThroughOtio, ::testing::ValuesIn(kInputs), TestName);

/// The records of a document as "reel@source in-out" per track, transitions as "code in-out":
/// what a timeline holds, whatever its clips and files are numbered. Without `sources`, only
/// the times of the records, and the tracks without their channels.
std::map<std::string, std::vector<std::string>> Layout(const Json& document, bool sources) {
    std::map<int, std::string> reels;
    for (const Json& file : document["files"]) {
        reels[file["key"]] = file.value("reel", std::string("?"));
    }
    std::map<int, std::string> clips;
    for (const Json& clip : document["clips"]) {
        clips[clip["key"]] = reels[clip["file"]] + "@" + std::to_string(clip.value("sourceIn", 0)) +
                             (clip.contains("speed") ? "x" + clip["speed"].dump() : "");
    }
    std::map<std::string, std::vector<std::string>> tracks;
    for (const Json& track : document["tracks"]) {
        const std::string name =
            track["key"].dump() +
            (track.contains("audio") && sources ? " audio " + track["audio"].dump() : "");
        for (const Json& record : track["records"]) {
            const std::string span =
                " " + record["in"].dump() + "-" + record["out"].dump() +
                (record.contains("levels") ? " " + record["levels"].dump() : "");
            tracks[name].push_back(record.contains("effect") ? record["effect"].dump() + span
                                   : sources ? clips[record["clip"].get<int>()] + span
                                             : span);
        }
    }
    return tracks;
}

struct Reference {
    Input input;
    /// Whether the reels, sources and channels are compared as well as the times. Where
    /// OpenTimelineIO reads a list otherwise than ex-sony does, only the times are: it leaves
    /// out reel AX and the AUD line (multi_audio) and the freeze frame of event 003
    /// (speed_effects_small).
    bool sources;
};

class AsOpenTimelineIoReadsIt : public ::testing::TestWithParam<Reference> {};

TEST_P(AsOpenTimelineIoReadsIt, SameClipsGapsAndTransitionsAtTheSameTimes) {
    const Input input = GetParam().input;
    const bool sources = GetParam().sources;
    TestHost host;
    const fs::path converted = host.dir() / "converted.otio";
    Convert(input, converted);
    const std::string theirs =
        "tests/data/otio-from-cmx/" + fs::path(input.file).stem().string() + ".otio";
    const cli::ImportResult ours =
        cli::ImportOtio(ReadFile(converted), "converted.otio", {input.rate});
    const cli::ImportResult reference =
        cli::ImportOtio(ReadFile(Source(theirs)), theirs, {input.rate});
    EXPECT_EQ(Layout(ours.document, sources), Layout(reference.document, sources));
}

// timecode_mismatch.edl is left out: its sources run longer or shorter than their records,
// and OpenTimelineIO keeps the source's length where ex-sony keeps the record's.
INSTANTIATE_TEST_SUITE_P(
    Samples, AsOpenTimelineIoReadsIt,
    ::testing::Values(Reference{{"tests/data/cmx/25fps.edl", 25}, true},
                      Reference{{"tests/data/cmx/avid_example.edl", 30}, true},
                      Reference{{"tests/data/cmx/dissolve_test.edl", 30}, true},
                      Reference{{"tests/data/cmx/dissolve_test_2.edl", 30}, true},
                      Reference{{"tests/data/cmx/gap_test.edl", 30}, true},
                      Reference{{"tests/data/cmx/multi_audio.edl", 30}, false},
                      Reference{{"tests/data/cmx/no_spaces_test.edl", 24}, true},
                      Reference{{"tests/data/cmx/speed_effects_small.edl", 24}, false},
                      Reference{{"tests/data/cmx/transition_duration.edl", 30}, true},
                      Reference{{"tests/data/cmx/wipe_test.edl", 30}, true}),
    [](const ::testing::TestParamInfo<Reference>& info) {
        return TestName(::testing::TestParamInfo<Input>(info.param.input, info.index));
    });

}  // namespace
