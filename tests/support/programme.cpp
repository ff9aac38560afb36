// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The benchmark programme: a long timeline with dissolves, keys and audio on four channels.
#include "tests/support/programme.h"

#include <string>

namespace {

using Json = nlohmann::json;

// Builds a JSON timeline from arithmetic alone, so the same picture count gives the same document.
// The reel and clip tables are filled first; one loop then carries a running time t, deals the
// pictures to two video tracks in turn and adds the audio, superimpose and dissolve records beside
// them, before the tracks are assembled at the end.
constexpr int32_t kReels = 40;
constexpr int32_t kClips = 500;
constexpr int32_t kDissolveClip = 999;
constexpr int32_t kPictureFrames = 50;
constexpr int32_t kDissolveFrames = 10;

// Reel 7 gives R007. The number may have at most three digits, because the padding count is
// unsigned.
std::string ReelName(int32_t reel) {
    std::string digits = std::to_string(reel);
    return "R" + std::string(3 - digits.size(), '0') + digits;
}

Json Record(int32_t clip, int32_t in, int32_t out) {
    return Json{{"clip", clip}, {"in", in}, {"out", out}};
}

}  // namespace

Json BenchmarkProgramme(int32_t pictures) {
    Json files = Json::array();
    for (int32_t reel = 1; reel <= kReels; ++reel) {
        files.push_back(
            {{"key", reel},
             {"reel", ReelName(reel)},
             {"tapeStart",
              {{"frames", 108000 * (1 + reel % 9)}, {"dropFrame", false}, {"rateCode", 1}}}});
    }
    Json clips = Json::array();
    for (int32_t clip = 1; clip <= kClips; ++clip) {
        clips.push_back(
            {{"key", clip}, {"file", 1 + clip % kReels}, {"sourceIn", clip * 37 % 5000}});
    }
    // Key 999 lies outside 1 to 500, so it cannot collide with a picture's clip.
    clips.push_back({{"key", kDissolveClip}, {"file", 1}});

    Json a = Json::array(), b = Json::array(), transitions = Json::array(),
         superimpose = Json::array(), audio12 = Json::array(), audio34 = Json::array();
    int32_t t = 0;
    for (int32_t i = 0; i < pictures; ++i) {
        const Json record = Record(1 + i % kClips, t, t + kPictureFrames);
        (i % 2 == 0 ? a : b).push_back(record);
        if (i % 2 == 0) {
            audio12.push_back(record);
            audio34.push_back(record);
        } else {
            // An odd picture stretches the record its even neighbour pushed, so back() has one to
            // change: pictures 0 and 1 share 0 to 100.
            audio12.back()["out"] = t + kPictureFrames;
            audio34.back()["out"] = t + kPictureFrames;
        }
        // Picture 5 starts at 250, so its key uses clip 36 from 260 to 290, the 30 frames its
        // level points span.
        if (i % 20 == 5) {
            Json key = Record(1 + i * 7 % kClips, t + 10, t + 40);
            key["levels"] = {{"points", {{0, 0}, {5, 10}, {25, 10}, {30, 0}}}};
            superimpose.push_back(key);
        }
        if (i % 10 == 9 && i + 1 < pictures) {
            transitions.push_back({{"clip", kDissolveClip},
                                   {"in", t + kPictureFrames - kDissolveFrames},
                                   {"out", t + kPictureFrames},
                                   {"effect", {{"code", "DISS"}, {"direction", i % 2}}}});
            // Advances 40 frames, not 50, so the next picture overlaps the dissolve: picture 9
            // runs 450 to 500 and picture 10 starts at 490.
            t += kPictureFrames - kDissolveFrames;
        } else {
            t += kPictureFrames;
        }
    }
    return Json{{"name", "Bench" + std::to_string(pictures)},
                {"frameRate", 30},
                {"files", files},
                {"clips", clips},
                {"tracks",
                 {{{"key", 0}, {"records", a}},
                  {{"key", 1}, {"records", b}},
                  {{"key", 3}, {"records", transitions}},
                  {{"key", 4}, {"superimpose", true}, {"records", superimpose}},
                  {{"key", 5}, {"audio", {{"channels", 3}}}, {"records", audio12}},
                  {{"key", 6}, {"audio", {{"channels", 12}}}, {"records", audio34}}}}};
}
