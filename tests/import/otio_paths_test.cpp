// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The paths OpenTimelineIO faults and warnings name, deep in a clip: through its media
// references (a key that is not a plain word is quoted), its effects and a transition's
// offsets, as the reader writes them out only when it reports them.

#include <gtest/gtest.h>

#include <algorithm>

#include "import/import_error.h"
#include "import/otio_reader.h"

namespace {

using Json = nlohmann::json;

// The value and the rate are Json rather than numbers, so that a case can put a text such as "x"
// or a rate of -1 where the reader expects a good number.
Json Time(Json value, Json rate = 30) {
    return {{"OTIO_SCHEMA", "RationalTime.1"}, {"value", std::move(value)}, {"rate", rate}};
}

Json Range(Json start, Json duration) {
    return {{"OTIO_SCHEMA", "TimeRange.1"},
            {"start_time", Time(std::move(start))},
            {"duration", Time(std::move(duration))}};
}

// The clip has a reel and a range but no media reference, so a case that takes its source_range
// away leaves the reader no length for it unless the case adds media as well.
Json Clip(const std::string& reel, Json start = 0, Json duration = 10) {
    return {{"OTIO_SCHEMA", "Clip.2"},
            {"metadata", {{"cmx_3600", {{"reel", reel}}}}},
            {"source_range", Range(std::move(start), std::move(duration))}};
}

/// A Clip.2 whose range is its active media's available range.
Json ClipOfMedia(const std::string& key, Json range) {
    // The key stands both as the active key and as the member's name, so the reader finds this
    // reference and its range becomes the clip's. There is no source_range to fall back on and no
    // cmx_3600 reel.
    return {{"OTIO_SCHEMA", "Clip.2"},
            {"active_media_reference_key", key},
            {"media_references",
             {{key,
               {{"OTIO_SCHEMA", "ExternalReference.1"},
                {"target_url", "file:///media/take_1.mov"},
                {"available_range", std::move(range)}}}}}};
}

// A caller with a single child wraps it in Json::array, as one Json in plain braces can become
// that child itself instead of an array of one, depending on the compiler. The single track below
// is wrapped for the same reason.
Json Timeline(Json children) {
    Json track = {{"OTIO_SCHEMA", "Track.1"}, {"kind", "Video"}, {"children", std::move(children)}};
    return {{"OTIO_SCHEMA", "Timeline.1"},
            {"tracks", {{"OTIO_SCHEMA", "Stack.1"}, {"children", Json::array({track})}}}};
}

TEST(OtioPaths, FaultsDeepInAClipNameTheirWholePath) {
    Json clip1 = Clip("A");
    clip1["OTIO_SCHEMA"] = "Clip.1";
    // Without a source range the reader turns to the available range of the clip's media, where
    // the start "x" is waiting as the fault.
    clip1.erase("source_range");
    clip1["media_reference"] = {{"OTIO_SCHEMA", "MissingReference.1"},
                                {"available_range", Range("x", 10)}};
    Json effect = Clip("A");
    // The fault sits in the second effect, so the path has to carry the index 1 and not just the
    // name of the list.
    effect["effects"] = {{{"OTIO_SCHEMA", "FreezeFrame.1"}},
                         {{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", "fast"}}};
    Json transition = {
        {"OTIO_SCHEMA", "Transition.1"}, {"in_offset", Time(5)}, {"out_offset", Time(5, -1)}};
    Json speed = Clip("A");
    // A scalar of 400 is 40000%, above the 32767% that the message names. This is refused at the
    // effects list as a whole, with no index.
    speed["effects"] = {{{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", 400}}};
    struct Case {
        const char* name;
        Json timeline;
        std::string place;
        std::string message;
    };
    const std::string second = "tracks.children[0].children[1]";
    // A good clip stands before each fault, so the indexes in the paths are not all 0. A value of
    // the wrong type is named down to its .value, but a number out of range is named at the time
    // itself: -4, or 1e12, which is above the 2147483647 that 32 signed bits hold.
    const Case kCases[] = {
        {"a media key that is not a plain word",
         Timeline({Clip("A"), ClipOfMedia("take one", Range(0, -4))}),
         second + ".media_references[\"take one\"].available_range.duration", "not negative"},
        {"a plain media key", Timeline({Clip("A"), ClipOfMedia("HIGH_RES", Range(0, "x"))}),
         second + ".media_references.HIGH_RES.available_range.duration.value", "expected a number"},
        {"a Clip.1's media", Timeline({Clip("A"), clip1}),
         second + ".media_reference.available_range.start_time.value", "expected a number"},
        {"an effect's time scalar", Timeline({Clip("A"), effect}),
         second + ".effects[1].time_scalar", "expected a number"},
        {"a speed the list cannot write", Timeline({Clip("A"), Clip("B"), speed}),
         "tracks.children[0].children[2].effects", "32767%"},
        {"a transition's offset", Timeline({Clip("A"), transition, Clip("B")}),
         second + ".out_offset.rate", "above 0"},
        {"a time beyond 32 bits", Timeline({Clip("A"), Clip("B", 0, 1e12)}),
         second + ".source_range.duration", "more than 32 bits"},
    };
    for (const Case& c : kCases) {
        try {
            cli::ImportOtio(c.timeline.dump(), "paths.otio", {});
            ADD_FAILURE() << c.name << ": imported";
        } catch (const cli::ImportError& error) {
            EXPECT_EQ(error.place(), c.place) << c.name << ": " << error.what();
            EXPECT_NE(error.message().find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

TEST(OtioPaths, NullMembersAreAbsentAndOfTwoFaultsTheFirstReadIsNamed) {
    // The texts list members by name (rate before value, duration before start_time,
    // effects before source_range): the fault named is the first the reader checks.
    Json nullRange = ClipOfMedia("HIGH_RES", Range(0, -4));
    nullRange["source_range"] = nullptr;
    // With no media to turn to, the fault belongs to the clip itself, so nothing follows the
    // clip's path in the expected place.
    Json nullRangeNoMedia = Clip("B");
    nullRangeNoMedia["source_range"] = nullptr;
    Json nullSchema = Clip("B");
    nullSchema["source_range"]["start_time"]["OTIO_SCHEMA"] = nullptr;
    // A rate that is null gets the same message as a rate that is not above 0, and the path still
    // ends in the rate.
    Json nullRate = Clip("B");
    nullRate["source_range"]["duration"]["rate"] = nullptr;
    Json twoNumbers = Clip("B", Time("x", "y"));
    Json twoTimes = Clip("B");
    twoTimes["source_range"].erase("start_time");
    twoTimes["source_range"].erase("duration");
    // Three faults in one clip: the start "x", the key 7 and the scalar "fast". The key is the one
    // named, so it is checked before the source range and the effects.
    Json keyAndEffect = Clip("B", "x");
    keyAndEffect["active_media_reference_key"] = 7;
    keyAndEffect["effects"] = {{{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", "fast"}}};
    // The same clip without the bad key: now the range is named, so the order of checks is key,
    // source range, effects.
    Json effectAndRange = Clip("B", "x");
    effectAndRange["effects"] = keyAndEffect["effects"];
    struct Case {
        const char* name;
        Json clip;
        std::string place;  // after the clip's path
        std::string message;
    };
    const Case kCases[] = {
        {"a null source range: the media's", nullRange,
         ".media_references.HIGH_RES.available_range.duration", "not negative"},
        {"a null source range and no media", nullRangeNoMedia, "", "needs its source_range"},
        {"a null schema", nullSchema, ".source_range.start_time", "without its OTIO_SCHEMA"},
        {"a null rate", nullRate, ".source_range.duration.rate", "above 0"},
        {"a value and a rate", twoNumbers, ".source_range.start_time.value", "expected a number"},
        {"a start and a duration", twoTimes, ".source_range.start_time", "missing"},
        {"a key and an effect", keyAndEffect, ".active_media_reference_key", "expected a text"},
        {"an effect and a range", effectAndRange, ".source_range.start_time.value",
         "expected a number"},
    };
    for (const Case& c : kCases) {
        // As simdjson reads it, and with a NaN as RapidJSON reads it.
        const std::string text = Timeline({Clip("A"), c.clip}).dump();
        // Dropping the first character removes the opening brace, and the new text opens the
        // object again with a NaN member. Strict JSON has no NaN, so this text takes the other
        // parser, and both must name the same place with the same message.
        for (const std::string& read : {text, "{\"nan\": NaN, " + text.substr(1)}) {
            try {
                cli::ImportOtio(read, "paths.otio", {});
                ADD_FAILURE() << c.name << ": imported";
            } catch (const cli::ImportError& error) {
                EXPECT_EQ(error.place(), "tracks.children[0].children[1]" + c.place)
                    << c.name << ": " << error.what();
                EXPECT_NE(error.message().find(c.message), std::string::npos)
                    << c.name << ": " << error.what();
            }
        }
    }
    // A null that a clip may leave out is left out: the clip is enabled.
    Json nullEnabled = Clip("B");
    nullEnabled["enabled"] = nullptr;
    nullEnabled["metadata"]["ex_sony"] = nullptr;
    const cli::ImportResult result =
        cli::ImportOtio(Timeline(Json::array({nullEnabled})).dump(), "paths.otio", {});
    // A disabled clip would leave a gap and no record, so one record shows that the null was not
    // taken for false.
    EXPECT_EQ(result.document["tracks"][0]["records"].size(), 1u) << result.document.dump();
}

TEST(OtioPaths, WarningsNameTheClipAndEffectTheyAreAbout) {
    Json frozen = Clip("B");
    // A scalar of 1 is normal speed and gives no cause for a warning. It is there so that the
    // freeze frame has index 1 in the path.
    frozen["effects"] = {{{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", 1}},
                         {{"OTIO_SCHEMA", "FreezeFrame.1"}}};
    Json noReel = ClipOfMedia("take one", Range(0, 10));
    // With the URL gone, and neither a cmx_3600 reel nor a media name, no source for a reel is
    // left. The available range stays, so the clip still imports and the matter is a warning, not
    // a fault.
    noReel["media_references"]["take one"]["target_url"] = nullptr;
    const cli::ImportResult result =
        cli::ImportOtio(Timeline({Clip("A"), frozen, noReel}).dump(), "paths.otio", {});
    const auto says = [&](const std::string& part) {
        return std::any_of(
            result.warnings.begin(), result.warnings.end(),
            [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(says("tracks.children[0].children[1].effects[1]: a freeze frame"));
    EXPECT_TRUE(says("tracks.children[0].children[2]: the clip names no reel"));
}

}  // namespace
