// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Small random timeline documents, the same for the same seed, with odd records mixed in.

#include "tests/perf/random_timeline.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "shell/host_services.h"

namespace {

using nlohmann::json;

/// Numbers from the standard engine's raw output only, so that a seed gives the same
/// timeline with every standard library.
class Dice {
  public:
    explicit Dice(uint32_t seed) : engine_(seed) {}
    int32_t Below(int32_t n) { return int32_t(engine_() % uint32_t(n)); }
    int32_t Between(int32_t low, int32_t high) { return low + Below(high - low + 1); }
    bool Chance(int32_t percent) { return Below(100) < percent; }

  private:
    std::mt19937 engine_;
};

struct Record {
    int32_t clip;
    int32_t in;
    int32_t out;
    json extra = json::object();  // effect, levels, key type
};

constexpr int32_t kEffectClip = 20;  // the clip of every transition item: its file is an effect
constexpr int32_t kMissingClip = 7;  // a clip number with no "CLIP"

json Levels(Dice& dice, int32_t length, int32_t max) {
    json points = json::array();
    points.push_back({0, dice.Between(0, max)});
    if (length > 2 && dice.Chance(60)) {
        points.push_back({dice.Between(1, length - 1), dice.Between(0, max)});
    }
    points.push_back({std::max(length, 1), dice.Between(0, max)});
    return {{"max", max}, {"points", points}};
}

/// Spoils a record's span the way odd timelines do, `odd` percent of the time.
void MakeOdd(Dice& dice, int32_t odd, Record& record) {
    if (!dice.Chance(odd)) {
        return;
    }
    switch (dice.Below(6)) {
        case 0:  // its in after its out
            std::swap(record.in, record.out);
            if (record.in == record.out) {
                ++record.in;
            }
            break;
        case 1:  // reaching back before the programme's start
            record.in = -dice.Between(1, 40);
            break;
        case 2:  // zero length
            record.out = record.in;
            break;
        case 3:  // overlapping the record before it on the track
            record.in -= dice.Between(1, 30);
            break;
        case 4:  // anywhere, out of time order
            record.in = dice.Between(-20, 400);
            record.out = record.in + dice.Between(-10, 60);
            break;
        default:  // the same span as another record may have
            record.in -= record.in % 10;
            record.out = record.in + 10;
            break;
    }
}

json Effect(Dice& dice, int32_t direction) {
    static const char* const kCodes[] = {"DISS", "DISS", "DISS", "WI05", "WI12",
                                         "WIxy", "TAKE", "CUT",  "DIS"};
    return {{"code", kCodes[dice.Below(9)]}, {"direction", direction}};
}

/// A transition item over [in, out) into track B (direction 0) or A.
Record Item(Dice& dice, int32_t in, int32_t out, bool intoB) {
    Record item{kEffectClip, in, out};
    const int32_t direction = intoB ? 0 : (dice.Chance(80) ? 1 : 7);
    if (!dice.Chance(3)) {  // an item without its effect ends the transition track
        item.extra["effect"] = Effect(dice, direction);
    }
    return item;
}

json TrackJson(int32_t key, const std::vector<Record>& records, json marker = nullptr) {
    json list = json::array();
    for (const Record& r : records) {
        json record = {{"clip", r.clip}, {"in", r.in}, {"out", r.out}};
        record.update(r.extra);
        list.push_back(record);
    }
    json track = {{"key", key}, {"records", list}};
    if (!marker.is_null()) {
        track.update(marker);
    }
    return track;
}

json Sources(Dice& dice) {
    json files = json::array({
        {{"key", 1},
         {"reel", "ONE"},
         {"tapeStart", {{"frames", 108000}, {"dropFrame", false}, {"rateCode", 1}}}},
        {{"key", 2}, {"reel", "two tape"}},
        {{"key", 3}},
        {{"key", 9}, {"module", "FX.FX"}},
    });
    json clips = json::array();
    for (int32_t key = 1; key <= 6; ++key) {
        json clip = {{"key", key}, {"file", 1 + (key - 1) % 3}, {"sourceIn", dice.Between(0, 500)}};
        if (key == 5) {
            clip["speed"] = 50;
        }
        if (key == 6) {
            clip["file"] = 8;  // no such file
        }
        clips.push_back(clip);
    }
    clips.push_back({{"key", kEffectClip}, {"file", 9}});
    return {{"files", files}, {"clips", clips}};
}

}  // namespace

json RandomTimeline(uint32_t seed) {
    Dice dice(seed);
    static const int32_t kOddness[] = {0, 0, 5, 15, 40};
    const int32_t odd = kOddness[dice.Below(5)];
    static const int32_t kRates[] = {30, 25, 24};
    json document = Sources(dice);
    document["name"] = "RANDOM " + std::to_string(seed);
    document["frameRate"] = kRates[dice.Below(3)];
    document["modules"] = {{"FX.FX", "Effect"}};
    if (dice.Chance(30)) {
        document["end"] = dice.Between(0, 900);
    }

    // Cuts in time order, switching between A and B, with gaps; where a transition leads into
    // a cut, the cut before it on the other track runs on under the transition.
    std::vector<Record> tracks[2];
    std::vector<Record> items;
    int32_t time = dice.Between(0, 20);
    int track = dice.Below(2);
    const int32_t cuts = dice.Between(0, 14);
    for (int32_t c = 0; c < cuts; ++c) {
        const bool switched = dice.Chance(70);
        if (switched) {
            track = 1 - track;
        }
        Record cut{dice.Chance(8) ? kMissingClip : dice.Between(1, 6), time,
                   time + dice.Between(1, 50)};
        const int32_t nextTime = cut.out + (dice.Chance(35) ? dice.Between(1, 25) : 0);
        if (c > 0 && dice.Chance(40)) {
            const int32_t length = dice.Between(0, 20);
            std::vector<Record>& other = tracks[1 - track];
            if (switched && !other.empty() && dice.Chance(80)) {
                other.back().out = std::max(other.back().out, cut.in + length);
            }
            Record item = Item(dice, cut.in, cut.in + length, track == 1);
            if (dice.Chance(odd)) {
                std::swap(item.in, item.out);  // a reversed span
            }
            items.push_back(item);
            if (dice.Chance(25)) {  // another transition later over the same event
                const int32_t in = cut.in + dice.Between(0, cut.out - cut.in);
                items.push_back(Item(dice, in, in + dice.Between(0, 15), track == 1));
            }
        }
        MakeOdd(dice, odd, cut);
        tracks[track].push_back(cut);
        time = nextTime;
    }
    const int32_t loose = odd == 0 ? 0 : dice.Between(0, 3);
    for (int32_t i = 0; i < loose; ++i) {  // anywhere, over gaps and between tracks
        const int32_t in = dice.Between(-10, time + 10);
        Record item = Item(dice, in, in + dice.Between(-5, 30), dice.Chance(50));
        items.insert(items.begin() + dice.Below(int32_t(items.size()) + 1), item);
    }

    json trackList = json::array();
    trackList.push_back(TrackJson(0, tracks[0]));
    trackList.push_back(TrackJson(1, tracks[1]));
    trackList.push_back(TrackJson(3, items));
    if (dice.Chance(25)) {
        std::vector<Record> keys;
        for (int32_t k = dice.Between(1, 3); k > 0; --k) {
            const int32_t in = dice.Between(0, std::max(time, 1));
            Record key{dice.Between(1, 6), in, in + dice.Between(1, 40)};
            key.extra["keyType"] = dice.Between(0, 3);
            if (dice.Chance(50)) {
                key.extra["levels"] = Levels(dice, key.out - key.in, 10);
            }
            keys.push_back(key);
        }
        trackList.push_back(TrackJson(4, keys, {{"superimpose", true}}));
    }
    if (dice.Chance(35)) {
        // Audio that matches picture cuts exactly (so that it can follow the video) and some
        // that does not.
        std::vector<Record> sound;
        for (const std::vector<Record>& picture : tracks) {
            for (const Record& cut : picture) {
                if (dice.Chance(50)) {
                    Record piece{cut.clip, cut.in, cut.out};
                    piece.extra["levels"] = Levels(dice, std::max(cut.out - cut.in, 1), 20);
                    sound.push_back(piece);
                }
            }
        }
        if (dice.Chance(50)) {
            const int32_t in = dice.Between(0, std::max(time, 1));
            sound.push_back({dice.Between(1, 6), in, in + dice.Between(1, 40)});
        }
        std::sort(sound.begin(), sound.end(),
                  [](const Record& x, const Record& y) { return x.in < y.in; });
        static const int32_t kMasks[] = {3, 12, 1};
        trackList.push_back(
            TrackJson(6, sound, {{"audio", {{"channels", kMasks[dice.Below(3)]}}}}));
    }
    document["tracks"] = trackList;
    return document;
}

void Reorder(uint32_t seed, json* document) {
    Dice dice(seed ^ 0x0dd0u);
    json& tracks = (*document)["tracks"];
    int32_t end = 20;
    for (const json& track : tracks) {
        for (const json& record : track["records"]) {
            end = std::max(end, record["out"].get<int32_t>());
        }
    }
    // Layers of short clips, each laid over the others at its own offset, so that higher ones
    // cut, hide and split the lower ones.
    const int32_t layers = dice.Below(5);
    for (int32_t layer = 0; layer < layers; ++layer) {
        std::vector<Record> clips;
        const int32_t length = dice.Between(1, 12);
        const int32_t step = length + dice.Between(0, 8);
        for (int32_t in = dice.Between(0, 9); in < end; in += step) {
            Record clip{dice.Between(1, 6), in, in + length};
            if (dice.Chance(30)) {
                clip.extra["levels"] = Levels(dice, length, 10);
            }
            clips.push_back(clip);
        }
        tracks.push_back(TrackJson(40 + layer, clips, {{"superimpose", true}}));
    }
    for (json& track : tracks) {
        json& records = track["records"];
        std::vector<json> list(records.begin(), records.end());
        switch (dice.Below(4)) {
            case 0:
                break;
            case 1:
                std::reverse(list.begin(), list.end());
                break;
            case 2:
                for (size_t i = list.size(); i > 1; --i) {
                    std::swap(list[i - 1], list[size_t(dice.Below(int32_t(i)))]);
                }
                break;
            default:
                for (size_t first = 0; first < list.size();) {
                    const size_t run = std::min(list.size() - first, size_t(dice.Between(1, 6)));
                    if (dice.Chance(50)) {
                        std::reverse(list.begin() + long(first), list.begin() + long(first + run));
                    }
                    first += run;
                }
                break;
        }
        records = list;
    }
}

void RandomChoices(uint32_t seed, ExportSettings* settings) {
    Dice dice(seed ^ 0x5eedu);
    settings->audioMode = int16_t(dice.Between(AUDIO_FOLLOWS_VIDEO, AUDIO_AT_END));
    settings->levelNotes = int16_t(dice.Between(LEVEL_NOTES_NONE, LEVEL_NOTES_AUDIO_AND_KEYS));
    settings->createBroll = dice.Chance(30) ? 1 : 0;
    settings->brollSeparate = dice.Chance(50) ? 1 : 0;
    lstrcpy(settings->title, "RANDOM");
}
