// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Reading OpenTimelineIO timelines: tracks, clips, gaps and transitions as a timeline
// document, the rate, the reels and speeds, and the paths a timeline is refused at.

#include <gtest/gtest.h>

#include "import/import_error.h"
#include "import/otio_reader.h"
#include "tests/import/sony_list.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"

namespace {

using Json = nlohmann::json;

Json Time(double value, double rate = 24) {
    return {{"OTIO_SCHEMA", "RationalTime.1"}, {"value", value}, {"rate", rate}};
}

Json Range(double start, double duration, double rate = 24) {
    return {{"OTIO_SCHEMA", "TimeRange.1"},
            {"start_time", Time(start, rate)},
            {"duration", Time(duration, rate)}};
}

// The clip has no cmx_3600 metadata and its media has no name, so its reel comes from the file
// name in the URL, which is the clip's name. Tests that need another source for the reel add it to
// the finished object.
Json Clip(const std::string& name, double start, double duration, double rate = 24) {
    return {{"OTIO_SCHEMA", "Clip.1"},
            {"name", name},
            {"source_range", Range(start, duration, rate)},
            {"media_reference",
             {{"OTIO_SCHEMA", "ExternalReference.1"},
              {"target_url", "file:///media/" + name + ".mov"}}}};
}

// A gap makes no record but moves what follows it: Gap(12) before a clip of 12 frames puts that
// clip at 12 to 24.
Json Gap(double duration) {
    return {{"OTIO_SCHEMA", "Gap.1"}, {"source_range", Range(0, duration)}};
}

// A transition takes up no time of its own in the track. It reaches in frames back and out frames
// on from the cut it stands at, and its children before and after keep their places.
Json Transition(double in, double out, const std::string& type = "SMPTE_Dissolve") {
    return {{"OTIO_SCHEMA", "Transition.1"},
            {"transition_type", type},
            {"in_offset", Time(in)},
            {"out_offset", Time(out)}};
}

// The children are a vector, not a Json: a Json parameter given `{track}` becomes that one
// track with Clang and an array of it with GCC.
Json Track(const std::string& kind, std::vector<Json> children) {
    return {{"OTIO_SCHEMA", "Track.1"}, {"kind", kind}, {"children", Json(std::move(children))}};
}

// No global_start_time is set, so an import proposes no start time unless the test adds one.
Json Timeline(std::vector<Json> tracks) {
    return {{"OTIO_SCHEMA", "Timeline.1"},
            {"name", "T"},
            {"tracks", {{"OTIO_SCHEMA", "Stack.1"}, {"children", Json(std::move(tracks))}}}};
}

// The timeline goes through its text form, so the parser is tested along with the reader. With the
// default options the frame rate has to come from the timeline's own times.
cli::ImportResult Import(const Json& timeline, cli::OtioOptions options = {}) {
    return cli::ImportOtio(timeline.dump(), "test.otio", options);
}

// Tracks are found by their key, not by their position in the list. The result refers into the
// document passed in, so that document has to outlive it.
const Json& DocumentTrack(const Json& document, int key) {
    for (const Json& track : document["tracks"]) {
        if (track["key"] == key) {
            return track;
        }
    }
    // Static, because the function returns a reference and the empty object must still exist after
    // the return.
    static const Json kNone = Json::object();
    ADD_FAILURE() << "no track " << key;
    return kNone;
}

// Each record becomes [clip, in, out]. Clip numbers count from 1 while document["clips"] is
// indexed from 0, so clip 2 is clips[1]. The out time is the first frame after the record, which
// is why neighbours such as [2,42,96] and [3,96,128] share a number.
Json Spans(const Json& track) {
    Json spans = Json::array();
    for (const Json& record : track["records"]) {
        spans.push_back({record["clip"], record["in"], record["out"]});
    }
    return spans;
}

bool Warned(const cli::ImportResult& result, const std::string& part) {
    for (const std::string& warning : result.warnings) {
        if (warning.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(OtioReader, TransitionsSpanTheirOffsetsAroundTheCut) {
    const cli::ImportResult result =
        Import(Timeline({Track("Video", {Clip("a", 100, 48), Transition(6, 12), Clip("b", 200, 48),
                                         Clip("c", 300, 24), Transition(4, 8)})}));
    const Json& document = result.document;
    EXPECT_EQ(document["frameRate"], 24);
    // a ends 6 frames before the cut and runs on for the 18-frame dissolve; b starts 6
    // frames early in its source; c follows b on track B, and runs on into black.
    EXPECT_EQ(Spans(DocumentTrack(document, 0)), Json::parse("[[1,0,60]]"));
    EXPECT_EQ(Spans(DocumentTrack(document, 1)), Json::parse("[[2,42,96],[3,96,128]]"));
    EXPECT_EQ(document["clips"][1]["sourceIn"], 194);
    // Track 3 holds the transitions. The first cut is at 48, so offsets 6 and 12 give 42 to 60;
    // the material ends at 120, so offsets 4 and 8 give 116 to 128. Direction 0 goes from track 0
    // to track 1, and direction 1 leaves track 1, here for black.
    const Json& items = DocumentTrack(document, 3)["records"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["in"], 42);
    EXPECT_EQ(items[0]["out"], 60);
    EXPECT_EQ(items[0]["effect"]["direction"], 0);
    EXPECT_EQ(items[1]["in"], 116);
    EXPECT_EQ(items[1]["out"], 128);
    EXPECT_EQ(items[1]["effect"]["direction"], 1);
    EXPECT_FALSE(result.proposedStart);
}

TEST(OtioReader, TransitionTypesAndMetadataGiveDissolvesAndWipes) {
    // All three custom transitions have the same type, so the metadata alone decides: "W012" gives
    // WI12, the number 3 is padded to WI03, and the one without metadata falls back to a dissolve.
    Json wipe = Transition(5, 5, "Custom_Transition");
    wipe["metadata"] = {{"cmx_3600", {{"transition", "W012"}}}};
    Json numbered = Transition(5, 5, "Custom_Transition");
    numbered["metadata"] = {{"cmx_3600", {{"wipe_number", 3}}}};
    const cli::ImportResult result = Import(Timeline({Track(
        "Video", {Clip("a", 0, 48), wipe, Clip("b", 0, 48), Transition(5, 5, "Custom_Transition"),
                  Clip("c", 0, 48), numbered, Clip("d", 0, 48)})}));
    const Json& items = DocumentTrack(result.document, 3)["records"];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["effect"]["code"], "WI12");
    EXPECT_EQ(items[1]["effect"]["code"], "DISS");
    EXPECT_EQ(items[2]["effect"]["code"], "WI03");
}

TEST(OtioReader, ReelsComeFromMetadataThenTheMediaReference) {
    Json withMetadata = Clip("x", 0, 10);
    withMetadata["metadata"] = {{"cmx_3600", {{"reel", "TAPE7"}}}};
    Json named = Clip("x", 0, 10);
    // A media name keeps its extension and has its space replaced by an underscore, whereas a reel
    // taken from a URL loses both folder and extension.
    named["media_reference"]["name"] = "My Media.mov";
    Json black = Clip("x", 0, 10);
    black["metadata"] = {{"cmx_3600", {{"reel", "BL"}}}};
    Json disabled = Clip("x", 0, 10);
    disabled["enabled"] = false;
    // The reference under DEFAULT_MEDIA has a name, which would win over a URL within one
    // reference. The active key points to HIGH, so LOW must not turn up as a reel.
    Json clip2 = {{"OTIO_SCHEMA", "Clip.2"},
                  {"source_range", Range(0, 10)},
                  {"active_media_reference_key", "HIGH"},
                  {"media_references",
                   {{"DEFAULT_MEDIA", {{"OTIO_SCHEMA", "MissingReference.1"}, {"name", "LOW"}}},
                    {"HIGH",
                     {{"OTIO_SCHEMA", "ExternalReference.1"},
                      {"target_url", "file:///a/b/high_res_take_0001.exr"}}}}}};
    const cli::ImportResult result = Import(Timeline(
        {Track("Video", {withMetadata, named, black, disabled, clip2, Clip("url_name", 0, 10)})}));
    const Json& files = result.document["files"];
    // Six clips give four files, as the black one and the disabled one add none. Both still take
    // up their 10 frames, so the third file's clip starts at 40 and not at 20.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0]["reel"], "TAPE7");
    EXPECT_EQ(files[1]["reel"], "My_Media.mov");
    EXPECT_EQ(files[2]["reel"], "high_res_take_0001");  // the list cuts it to 15
    EXPECT_EQ(files[3]["reel"], "url_name");
    // Black and disabled clips leave gaps.
    EXPECT_EQ(Spans(DocumentTrack(result.document, 0)),
              Json::parse("[[1,0,10],[2,10,20],[3,40,50],[4,50,60]]"));
}

TEST(OtioReader, TimeWarpsGiveSpeeds) {
    Json slow = Clip("a", 100, 10);
    // An effect with a schema the reader does not know stands beside the time warp and must leave
    // the speed at 50. The source in point is 100 / 0.5 = 200, because the clip's range counts
    // frames after the warp.
    slow["effects"] = {{{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", 0.5}},
                       {{"OTIO_SCHEMA", "SomeVendorEffect.3"}, {"strength", 2}}};
    Json frozen = Clip("b", 100, 10);
    frozen["effects"] = {{{"OTIO_SCHEMA", "FreezeFrame.1"}, {"time_scalar", 0}}};
    const cli::ImportResult result = Import(Timeline({Track("Video", {slow, frozen})}));
    const Json& clips = result.document["clips"];
    EXPECT_EQ(clips[0]["speed"], 50);
    EXPECT_EQ(clips[0]["sourceIn"], 200);  // shows frame 100 at half speed
    EXPECT_EQ(clips[1]["speed"], 0);
    EXPECT_TRUE(Warned(result, "freeze frame"));
}

TEST(OtioReader, ATimeWarpThatStopsTheClipIsAFreezeFrameAndSpeedsPastTheListAreCut) {
    struct Case {
        double scalar;
        int percent;
        const char* warning;  // a part of it, or "" for none
    };
    // Speeds are whole percents, so 0.004 (0.4%) becomes 0 and counts as a freeze frame. 3.0 gives
    // 300, the highest speed kept, without a warning. 6.0 is cut to 300 and -12.5 to -999, and the
    // warning names the speed before the cut.
    const Case kCases[] = {
        {0.0, 0, "effects: a freeze frame (time_scalar 0) cannot be shown in a Sony list"},
        {0.004, 0, "a freeze frame"},
        {3.0, 300, ""},
        {6.0, 300, "a speed of 600% cannot be shown in a Sony list"},
        {-12.5, -999, "a speed of -1250% cannot be shown in a Sony list"},
    };
    for (const Case& c : kCases) {
        TestHost host;
        Json clip = Clip("a", 100, 10);
        clip["effects"] = {{{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", c.scalar}}};
        const cli::ImportResult result = Import(Timeline({Track("Video", {clip})}));
        EXPECT_EQ(result.document["clips"][0]["speed"], c.percent) << c.scalar;
        if (*c.warning == 0) {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(result.warnings.empty()) << c.scalar << ": " << result.warnings.front();
        } else {
            EXPECT_TRUE(Warned(result, c.warning)) << c.scalar;
        }
        // The document must also load, which shows that the cut speed is one the program accepts
        // and not merely the expected number.
        EXPECT_NO_THROW(LoadTestDocument(result.document.dump())) << c.scalar;
    }
}

TEST(OtioReader, TimesAreFramesAtTheTimelineRate) {
    struct Case {
        double clipRate;
        std::optional<int> option;
        int rate;
        int frames;  // of a 48-frame clip at clipRate
    };
    // Without an option the clip's rate is rounded to a whole one and the frame count stays: 48
    // frames at 23.976 are 48 at 24. With an option the times are converted: 48 frames at 48 are
    // one second, so 24 frames at 24, and 48 frames at 24 are two seconds, so 60 at 30.
    const Case kCases[] = {{24, std::nullopt, 24, 48},
                           {23.976, std::nullopt, 24, 48},
                           {29.97, std::nullopt, 30, 48},
                           {25, std::nullopt, 25, 48},
                           {48, 24, 24, 24},
                           {24, 30, 30, 60}};
    for (const Case& c : kCases) {
        const cli::ImportResult result =
            Import(Timeline({Track("Video", {Clip("a", 0, 48, c.clipRate)})}), {c.option});
        EXPECT_EQ(result.document["frameRate"], c.rate) << c.clipRate;
        // The clip starts at 0, so the out time of its record is also its length in frames.
        EXPECT_EQ(Spans(DocumentTrack(result.document, 0))[0][2], c.frames) << c.clipRate;
    }
}

TEST(OtioReader, FurtherTracksBecomeLayersAndAudioChannels) {
    Json tracks = {Track("Video", {Clip("a", 0, 48)}), Track("Video", {Gap(12), Clip("b", 0, 12)})};
    for (int k = 0; k < 5; ++k) {
        tracks.push_back(Track("Audio", {Clip("s" + std::to_string(k), 0, 48)}));
    }
    // The Json array converts to the vector that Timeline takes; having two tracks from the start,
    // it was an array before the audio tracks were added.
    Json timeline = Timeline(tracks);
    // 86400 frames at 24 a second are 3600 seconds, hence the proposed start of one hour.
    timeline["global_start_time"] = Time(86400);
    const cli::ImportResult result = Import(timeline);
    EXPECT_EQ(result.proposedStart, "01:00:00:00");
    const Json& layer = DocumentTrack(result.document, 10);
    EXPECT_EQ(layer["superimpose"], true);
    // Clip b has number 6 although its track comes second: the first video track's clip is 1 and
    // the four audio clips that are kept take 2 to 5, ahead of the layer.
    EXPECT_EQ(Spans(layer), Json::parse("[[6,12,24]]"));
    // Each audio track has one bit of the channel mask, so four tracks give 1, 2, 4 and 8. The
    // fifth gets no track, just the warning.
    std::vector<int> masks;
    for (const Json& track : result.document["tracks"]) {
        if (track.contains("audio")) {
            masks.push_back(track["audio"]["channels"]);
        }
    }
    EXPECT_EQ(masks, (std::vector<int>{1, 2, 4, 8}));
    EXPECT_TRUE(Warned(result, "only four audio tracks"));
}

TEST(OtioReader, TrackSourceRangesShowPartOfTheirTrack) {
    Json track = Track("Video", {Clip("a", 100, 9)});
    // The range starts 7 frames before the track does, so everything in it moves 7 frames later:
    // the clip at 0 to 9 shows at 7 to 16.
    track["source_range"] = Range(-7, 16);
    const cli::ImportResult result = Import(Timeline({Track("Video", {Clip("b", 0, 16)}), track}));
    EXPECT_EQ(Spans(DocumentTrack(result.document, 10)), Json::parse("[[2,7,16]]"));
}

TEST(OtioReader, SamplesImportOrAreRefusedAtTheirPath) {
    struct Case {
        const char* file;
        const char* refusedAt;  // null: imports
    };
    const Case kCases[] = {{"clip_example.otio", nullptr},
                           {"multiple_track.otio", nullptr},
                           {"multitrack.otio", nullptr},
                           {"preflattened.otio", nullptr},
                           {"simple_cut.otio", nullptr},
                           {"transition.otio", nullptr},
                           {"transition_test.otio", nullptr},
                           {"nested_example.otio", "tracks.children[0].children[1]"}};
    TestHost host;
    for (const Case& c : kCases) {
        try {
            const cli::ImportResult result =
                cli::ImportOtio(ReadData(std::string("otio/") + c.file), c.file, {});
            EXPECT_EQ(c.refusedAt, nullptr) << c.file << " was imported";
            EXPECT_NO_THROW(LoadTestDocument(result.document.dump())) << c.file;
        } catch (const cli::ImportError& error) {
            // This has to be an ASSERT: it ends the test when a sample that should import was
            // refused, before the null pointer would be compared as a text.
            ASSERT_NE(c.refusedAt, nullptr) << error.what();
            EXPECT_EQ(error.place(), c.refusedAt);
            EXPECT_NE(error.message().find("flatten the timeline first"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(OtioReader, TimelinesAreRefusedAtThePathAtFault) {
    Json unknownItem =
        Timeline({Track("Video", {Clip("a", 0, 10), {{"OTIO_SCHEMA", "Marker.2"}}})});
    Json nestedTrack = Timeline({Track("Video", {Track("Video", Json::array())})});
    Json noRange = Timeline({Track("Video", {{{"OTIO_SCHEMA", "Clip.1"}, {"name", "a"}}})});
    Json badTime = Timeline({Track("Video", {Clip("a", 0, 10)})});
    // Only the duration's rate is spoiled. The start keeps its rate of 24, so the path must lead
    // to the duration.
    badTime["tracks"]["children"][0]["children"][0]["source_range"]["duration"]["rate"] = 0;
    Json oddRate = Timeline({Track("Video", {Clip("a", 0, 10, 48)})});
    Json twoTransitions =
        Timeline({Track("Video", {Clip("a", 0, 10), Transition(1, 1), Transition(1, 1)})});
    Json huge = Timeline({Track("Video", {Clip("a", 0, 1e12)})});
    struct Case {
        const char* name;
        std::string text;
        cli::OtioOptions options;
        const char* place;
        const char* message;
    };
    // Cases whose timeline has no usable time are given the rate 24, or the missing rate would be
    // reported first: the clip without a range is refused at the clip with a rate, and at its
    // track without one. Both syntax errors fall on column 31, counted from 1: the cut text ends
    // after 30 characters, and the \x01 byte follows 30 good ones. A bad option has an empty
    // place, since it is not in the timeline.
    const Case kCases[] = {
        {"unknown item", unknownItem.dump(), {}, "tracks.children[0].children[1]", "Marker.2"},
        {"track in a track",
         nestedTrack.dump(),
         {24},
         "tracks.children[0].children[0]",
         "flatten the timeline first"},
        {"no source range", noRange.dump(), {24}, "tracks.children[0].children[0]", "source_range"},
        {"rate 0",
         badTime.dump(),
         {24},
         "tracks.children[0].children[0].source_range.duration.rate",
         "above 0"},
        {"no rate", noRange.dump(), {}, "tracks.children[0]", "give --rate"},
        {"rate 48", oddRate.dump(), {}, "tracks.children[0]", "give --rate"},
        {"two transitions",
         twoTransitions.dump(),
         {},
         "tracks.children[0].children[2]",
         "follows a transition"},
        {"too long",
         huge.dump(),
         {},
         "tracks.children[0].children[0].source_range.duration",
         "32 bits"},
        {"truncated", Timeline({}).dump().substr(0, 30), {}, "line 1, column 31", "syntax error"},
        {"binary",
         std::string("{\"OTIO_SCHEMA\": \"Timeline.1\", \x01}"),
         {},
         "line 1, column 31",
         "syntax error"},
        {"not a timeline", R"({"OTIO_SCHEMA": "Clip.1"})", {}, "(the timeline)", "Timeline.1"},
        {"option rate", Timeline({}).dump(), {29}, "", "24, 25 or 30"},
    };
    for (const Case& c : kCases) {
        try {
            cli::ImportOtio(c.text, "bad.otio", c.options);
            ADD_FAILURE() << c.name << ": imported";
        } catch (const cli::ImportError& error) {
            EXPECT_EQ(error.place(), c.place) << c.name << ": " << error.what();
            EXPECT_NE(error.message().find(c.message), std::string::npos)
                << c.name << ": " << error.what();
            // The error must carry the file name handed to ImportOtio, whichever stage refused the
            // timeline: the options, the parser or the reader.
            EXPECT_EQ(error.file(), "bad.otio");
        }
    }
}

}  // namespace
