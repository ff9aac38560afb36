// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A programme of edits written as an OpenTimelineIO timeline.
#include "import/otio_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "import/document_text.h"

namespace cli::importing {

namespace {

using Json = nlohmann::json;

constexpr int kAudioChannels = 4;

Json Time(double rate, int64_t frames) {
    return Json{{"OTIO_SCHEMA", "RationalTime.1"}, {"rate", rate}, {"value", double(frames)}};
}

Json Range(double rate, int64_t start, int64_t duration) {
    return Json{{"OTIO_SCHEMA", "TimeRange.1"},
                {"start_time", Time(rate, start)},
                {"duration", Time(rate, duration)}};
}

Json Item(const char* schema, const std::string& name) {
    return Json{{"OTIO_SCHEMA", schema},      {"name", name},
                {"metadata", Json::object()}, {"effects", Json::array()},
                {"markers", Json::array()},   {"enabled", true}};
}

Json Gap(double rate, int32_t length) {
    Json gap = Item("Gap.1", "");
    gap["source_range"] = Range(rate, 0, length);
    return gap;
}

Json Clip(double rate, const Source& source, int32_t length) {
    Json clip = Item("Clip.2", source.reel);
    clip["source_range"] = Range(rate, source.in, length);
    Json reference{{"OTIO_SCHEMA", "MissingReference.1"},
                   {"name", source.reel},
                   {"available_range", nullptr},
                   {"metadata", Json::object()}};
    clip["media_references"] = Json{{"DEFAULT_MEDIA", reference}};
    clip["active_media_reference_key"] = "DEFAULT_MEDIA";
    if (!source.reel.empty()) {
        // The reel the Sony list shows; the clip and its reference keep the whole name.
        clip["metadata"]["cmx_3600"] = Json{{"reel", ShownReelName(source.reel)}};
    }
    if (source.speed) {
        Json warp{{"OTIO_SCHEMA", *source.speed == 0 ? "FreezeFrame.1" : "LinearTimeWarp.1"},
                  {"name", ""},
                  {"effect_name", *source.speed == 0 ? "FreezeFrame" : "LinearTimeWarp"},
                  {"metadata", Json::object()},
                  {"time_scalar", *source.speed / 100.0}};
        clip["effects"].push_back(warp);
    }
    return clip;
}

Json TransitionItem(double rate, const Transition& transition) {
    Json item{{"OTIO_SCHEMA", "Transition.1"},
              {"name", transition.effectName},
              {"metadata", Json::object()},
              {"in_offset", Time(rate, 0)},
              {"out_offset", Time(rate, transition.duration)}};
    if (!transition.effectName.empty()) {
        item["metadata"]["ex_sony"] = Json{{"effect_name", transition.effectName}};
    }
    if (transition.kind == TransitionKind::Wipe) {
        char code[16];
        std::snprintf(code, sizeof code, "W%03d", transition.wipeNumber % 1000);
        item["transition_type"] = "Custom_Transition";
        item["metadata"]["cmx_3600"] =
            Json{{"transition", code}, {"wipe_number", transition.wipeNumber}};
    } else {
        item["transition_type"] = "SMPTE_Dissolve";
    }
    return item;
}

Json Track(const std::string& name, const char* kind) {
    Json track = Item("Track.1", name);
    track["kind"] = kind;
    track["source_range"] = nullptr;
    track["children"] = Json::array();
    return track;
}

/// A key's levels: as given, or the fade in (or out) the key has, full elsewhere.
std::vector<LevelPoint> LevelsOfKey(const Edit& edit) {
    const Key& key = *edit.key;
    if (!edit.keyLevels.empty() || key.fade <= 0) {
        return edit.keyLevels;
    }
    const int32_t length = key.recordOut - key.recordIn;
    const int32_t fade = std::min(key.fade, length);
    if (key.fadeOut) {
        return {LevelPoint{0, 10}, LevelPoint{length - fade, 10}, LevelPoint{length, 0}};
    }
    return {LevelPoint{0, 0}, LevelPoint{fade, 10}, LevelPoint{length, 10}};
}

/// metadata.ex_sony.key: the key type and the level points, which ex-sony's reader takes
/// back (OpenTimelineIO has no place of its own for them).
Json KeyMetadata(std::optional<int16_t> type, const std::vector<LevelPoint>& levels) {
    Json points = Json::array();
    for (const LevelPoint& point : levels) {
        points.push_back({point.at, point.level});
    }
    return Json{{"key", {{"type", type.value_or(0)}, {"levels", points}}}};
}

/// metadata.ex_sony.gain of a sound clip: the edit's gain points (0 to 20, 10 is 0 dB, times
/// in frames from the clip's start), which ex-sony's reader takes back; none without gain.
Json GainMetadata(const Edit& edit) {
    if (edit.gain.empty() || !edit.source) {
        return Json();
    }
    Json points = Json::array();
    for (const LevelPoint& point : edit.gain) {
        points.push_back({point.at, point.level});
    }
    return Json{{"gain", points}};
}

/// Lays items end to end on a track, with gaps where nothing plays.
class TrackLayout {
  public:
    TrackLayout(Json& track, double rate) : track_(track), rate_(rate) {}

    int32_t reached() const { return reached_; }

    /// The sound of the track's last clip fades out through a picture transition at
    /// `at` that it does not go on into: a transition into the gap that follows.
    void FadeOut(int32_t at, const Transition& transition) {
        if (at == reached_ && lastIsClip_) {
            pending_ = transition;
            hasPending_ = true;
        }
    }

    /// A fade still pending at the track's end goes into black past it.
    void Finish() {
        if (hasPending_) {
            track_["children"].push_back(TransitionItem(rate_, pending_));
            hasPending_ = false;
        }
    }

    void Add(const std::optional<Source>& source, int32_t in, int32_t out,
             const Transition* transition, Json metadata = Json()) {
        if (hasPending_ && in > reached_) {
            track_["children"].push_back(TransitionItem(rate_, pending_));
        }
        hasPending_ = false;
        if (in > reached_) {
            track_["children"].push_back(Gap(rate_, in - reached_));
        }
        if (transition != nullptr && transition->kind != TransitionKind::Cut) {
            track_["children"].push_back(TransitionItem(rate_, *transition));
        }
        Json item = source ? Clip(rate_, *source, out - in) : Gap(rate_, out - in);
        if (!metadata.is_null()) {
            item["metadata"]["ex_sony"] = metadata;
        }
        track_["children"].push_back(item);
        reached_ = out;
        lastIsClip_ = source.has_value();
    }

  private:
    Json& track_;
    double rate_;
    int32_t reached_ = 0;
    bool lastIsClip_ = false;
    // A flag beside the value rather than std::optional: GCC 12 at -O3 warns, falsely, that
    // the optional's string may be used uninitialised when it is reset.
    Transition pending_;
    bool hasPending_ = false;
};

}  // namespace

nlohmann::json WriteOtio(const Programme& programme, int32_t start,
                         std::vector<std::string>& warnings) {
    const double rate = programme.frameRate;
    Json tracks = Json::array();

    Json picture = Track("V1", "Video");
    TrackLayout pictureLayout(picture, rate);
    Json keys = Track("V2", "Video");
    TrackLayout keyLayout(keys, rate);
    bool anyKey = false;
    std::vector<Json> sound;
    std::vector<TrackLayout> soundLayouts;
    sound.reserve(kAudioChannels);
    for (int channel = 0; channel < kAudioChannels; ++channel) {
        sound.push_back(Track("A" + std::to_string(channel + 1), "Audio"));
    }
    for (int channel = 0; channel < kAudioChannels; ++channel) {
        soundLayouts.emplace_back(sound[size_t(channel)], rate);
    }

    // Sound beside the channels' own, each on a further track of its channel, marked so
    // that a reader knows which: by (beside track, channel).
    std::map<std::pair<int, int>, Json> besideTracks;
    std::map<std::pair<int, int>, TrackLayout> besideLayouts;

    for (const Edit& edit : programme.edits) {
        if (edit.besideTrack && !edit.picture) {
            for (int channel = 0; channel < kAudioChannels; ++channel) {
                if ((edit.audio & (1u << channel)) == 0) {
                    continue;
                }
                const std::pair<int, int> at{*edit.besideTrack, channel};
                auto [track, made] = besideTracks.try_emplace(
                    at, Track("A" + std::to_string(channel + 1) + " beside " +
                                  std::to_string(*edit.besideTrack + 1),
                              "Audio"));
                if (made) {
                    track->second["metadata"]["ex_sony"] =
                        Json{{"channel", channel + 1}, {"beside", *edit.besideTrack}};
                }
                TrackLayout& layout =
                    besideLayouts.try_emplace(at, track->second, rate).first->second;
                if (edit.recordIn < layout.reached()) {
                    warnings.push_back(edit.place + ": sound over other sound of channel A" +
                                       std::to_string(channel + 1) + " is left out");
                    continue;
                }
                layout.Add(edit.source, edit.recordIn, edit.recordOut, nullptr, GainMetadata(edit));
            }
            continue;
        }
        if (edit.picture) {
            pictureLayout.Add(edit.source, edit.recordIn, edit.recordOut, &edit.transition);
            if (edit.key) {
                const Key& key = *edit.key;
                if (key.recordIn < keyLayout.reached()) {
                    warnings.push_back(edit.place + ": a key over another key's time is left out");
                } else {
                    keyLayout.Add(key.foreground, key.recordIn, key.recordOut, nullptr,
                                  KeyMetadata(edit.keyType, LevelsOfKey(edit)));
                    anyKey = true;
                }
            }
        }
        for (int channel = 0; channel < kAudioChannels; ++channel) {
            if ((edit.audio & (1u << channel)) == 0) {
                if (edit.picture && edit.transition.kind != TransitionKind::Cut) {
                    soundLayouts[size_t(channel)].FadeOut(edit.recordIn, edit.transition);
                }
                continue;
            }
            TrackLayout& layout = soundLayouts[size_t(channel)];
            if (edit.recordIn < layout.reached()) {
                warnings.push_back(edit.place + ": sound over other sound of channel A" +
                                   std::to_string(channel + 1) + " is left out");
                continue;
            }
            layout.Add(edit.source, edit.recordIn, edit.recordOut, &edit.transition,
                       GainMetadata(edit));
        }
    }

    for (TrackLayout& layout : soundLayouts) {
        layout.Finish();
    }
    // Black past the last edit: a gap to the programme's end, marked so that a reader knows
    // it from a gap that only ends a track, keeps the programme's length.
    if (programme.end > pictureLayout.reached()) {
        pictureLayout.Add(std::nullopt, pictureLayout.reached(), programme.end, nullptr,
                          Json{{"programme_end", true}});
    }
    tracks.push_back(picture);
    if (anyKey) {
        tracks.push_back(keys);
    }
    for (size_t i = 0; i < programme.layers.size(); ++i) {
        Json layer = Track("V" + std::to_string(tracks.size() + 1), "Video");
        TrackLayout layout(layer, rate);
        for (const Overlay& overlay : programme.layers[i]) {
            if (overlay.recordIn < layout.reached()) {
                warnings.push_back(overlay.place + ": an overlapping clip of a layer is left out");
                continue;
            }
            layout.Add(overlay.source, overlay.recordIn, overlay.recordOut, nullptr,
                       overlay.keyType || !overlay.levels.empty()
                           ? KeyMetadata(overlay.keyType, overlay.levels)
                           : Json());
        }
        tracks.push_back(layer);
    }
    // The reader takes audio tracks as A1 to A4 in their order: the channels up to the last
    // one with sound are all written, empty or not.
    int channels = 0;
    for (int channel = 0; channel < kAudioChannels; ++channel) {
        if (!sound[size_t(channel)]["children"].empty()) {
            channels = channel + 1;
        }
    }
    for (int channel = 0; channel < channels; ++channel) {
        tracks.push_back(sound[size_t(channel)]);
    }
    for (auto& [at, track] : besideTracks) {
        tracks.push_back(track);
    }

    Json stack = Item("Stack.1", "tracks");
    stack["source_range"] = nullptr;
    stack["children"] = tracks;
    return Json{{"OTIO_SCHEMA", "Timeline.1"},
                {"name", programme.name},
                {"metadata", Json::object()},
                {"global_start_time", Time(rate, start)},
                {"tracks", stack}};
}

}  // namespace cli::importing
