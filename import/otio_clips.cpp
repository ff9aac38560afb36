// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A clip of an OpenTimelineIO timeline: its reel, its source range and its speed.
#include "import/otio_clips.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace cli::importing {

namespace {

/// The member that holds a clip's media: Clip.1's media_reference, Clip.2's
/// media_references.
const char* MediaMember(const OtioSchema& schema) {
    return schema.version < 2 ? "media_reference" : "media_references";
}

/// The key of a Clip.2's active media reference ("DEFAULT_MEDIA" when it names none), of its
/// member active_media_reference_key (`keyText`).
std::string ActiveKey(OtioJson keyText, const OtioPath& path) {
    std::string key = TextOf(keyText, "active_media_reference_key", path);
    return key.empty() ? "DEFAULT_MEDIA" : key;
}

/// The media reference a clip uses, of its member MediaMember(schema) (`media`): Clip.1's
/// media_reference, or Clip.2's active one (of `key`).
OtioJson MediaReference(OtioJson media, const OtioSchema& schema, const std::string& key) {
    if (schema.version < 2) {
        return media;
    }
    return Member(media, key);
}

/// The last part of a URL's path, without its extension: "file:///a/b/take_1.mov" gives
/// "take_1".
std::string BaseName(std::string url) {
    const size_t end = url.find_first_of("?#");
    url = url.substr(0, end);
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    std::string name = url.substr(url.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

std::string ReelOfReference(OtioJson reference, const OtioPath& path) {
    const std::string name = TextMember(reference, "name", path);
    if (!name.empty()) {
        return name;
    }
    const std::optional<OtioSchema> schema = SchemaOf(reference);
    if (schema && schema->name == "ExternalReference") {
        return BaseName(TextMember(reference, "target_url", path));
    }
    if (schema && schema->name == "GeneratorReference") {
        return TextMember(reference, "generator_kind", path);
    }
    return "";
}

/// The reel of a clip of metadata.cmx_3600 `cmx` and media reference `reference`.
std::string Reel(OtioJson cmx, OtioJson reference, const OtioPath& referencePath) {
    if (const OtioJson reel = Member(cmx, "reel"); reel.IsString() && !reel.GetString().empty()) {
        return Text(reel);
    }
    return !reference ? "" : ReelOfReference(reference, referencePath);
}

/// The speed the time warps of a clip's effects give, in percent; none without a time warp.
std::optional<int16_t> Speed(OtioJson effects, const OtioPath& path,
                             std::vector<std::string>& warnings) {
    if (!effects.IsArray()) {
        return std::nullopt;
    }
    std::optional<double> scalar;
    bool frozen = false;
    const OtioPath effectsPath = path.Member("effects");
    size_t i = 0;
    for (const OtioJson effect : effects.GetArray()) {
        const OtioPath effectPath = effectsPath.Element(i++);
        const std::optional<OtioSchema> schema = SchemaOf(effect);
        if (!schema) {
            continue;
        }
        if (schema->name == "FreezeFrame") {
            scalar = 0;
            frozen = true;
            warnings.push_back(effectPath.text() +
                               ": a freeze frame cannot be shown in a Sony list: the "
                               "clip is given speed 0, which the export plays at "
                               "normal speed");
        } else if (schema->name == "LinearTimeWarp") {
            scalar = scalar.value_or(1.0) * NumberMember(effect, "time_scalar", effectPath, 1.0);
        }
    }
    if (!scalar) {
        return std::nullopt;
    }
    const double percent = std::round(*scalar * 100.0);
    if (std::abs(percent) > std::numeric_limits<int16_t>::max()) {
        throw OtioFault(effectsPath.text(), "a speed of more than 32767% cannot be written");
    }
    if (percent == 0 && !frozen) {
        // A time warp that stops the clip is a freeze frame too.
        warnings.push_back(effectsPath.text() +
                           ": a freeze frame (time_scalar 0) cannot be shown in a Sony list: the "
                           "clip is given speed 0, which the export plays at normal speed");
    }
    return int16_t(percent);
}

bool IsBlack(const std::string& reel) {
    return reel.size() == 2 && std::toupper(static_cast<unsigned char>(reel[0])) == 'B' &&
           std::toupper(static_cast<unsigned char>(reel[1])) == 'L';
}

}  // namespace

OtioJson ClipRange(OtioJson clip) {
    if (const OtioJson range = Member(clip, "source_range")) {
        return range;
    }
    const std::optional<OtioSchema> schema = SchemaOf(clip);
    if (!schema) {
        return OtioJson();
    }
    const OtioJson reference = MediaReference(
        Member(clip, MediaMember(*schema)), *schema,
        schema->version < 2 ? "" : ActiveKey(Member(clip, "active_media_reference_key"), ""));
    return Member(reference, "available_range");
}

/// Level points as ex-sony writes them, [[frame, level], ...] with levels 0 to `highest`;
/// none for anything else.
std::vector<LevelPoint> LevelPoints(OtioJson levels, int highest) {
    if (!levels.IsArray()) {
        return {};
    }
    std::vector<LevelPoint> points;
    for (const OtioJson point : levels.GetArray()) {
        if (!point.IsArray() || point.GetArray().Size() != 2) {
            return {};  // not as ex-sony writes it: no levels
        }
        const OtioJson::Elements pair = point.GetArray();
        auto element = pair.begin();
        const OtioJson at = *element;
        const OtioJson level = *++element;
        if (!at.IsInt() || !level.IsInt() || level.GetInt() < 0 || level.GetInt() > highest) {
            return {};
        }
        points.push_back(LevelPoint{at.GetInt(), int16_t(level.GetInt())});
    }
    return points;
}

/// The key type and levels ex-sony keeps in metadata.ex_sony (`own`).key: { "type": 3, "levels":
/// [[0, 0], [15, 10]] } (times in frames from the clip's start); anything else is ignored.
void ReadKey(OtioJson own, OtioItem& item) {
    const OtioJson key = Member(own, "key");
    if (!key.IsObject()) {
        return;
    }
    if (const OtioJson type = Member(key, "type");
        type.IsInt() && type.GetInt() >= 0 && type.GetInt() <= 14) {
        item.keyType = int16_t(type.GetInt());
    }
    item.keyLevels = LevelPoints(Member(key, "levels"), 10);
}

/// A sound clip's gain ex-sony keeps in metadata.ex_sony (`own`).gain: [[0, 10], [75, 14]] (times
/// in frames from the clip's start, levels 0 to 20); anything else is ignored.
void ReadGain(OtioJson own, OtioItem& item) {
    item.gain = LevelPoints(Member(own, "gain"), 20);
}

OtioItem ReadClip(OtioJson clip, const OtioSchema& schema, const OtioPath& path,
                  const FrameClock& clock, std::vector<std::string>& warnings) {
    const auto [keyText, media, sourceRange, enabled, metadata, effects] =
        Members(clip, {"active_media_reference_key", MediaMember(schema), "source_range", "enabled",
                       "metadata", "effects"});
    const std::string key = schema.version < 2 ? "" : ActiveKey(keyText, path);
    const OtioJson reference = MediaReference(media, schema, key);
    const OtioPath mediaPath = path.Member(MediaMember(schema));
    const OtioPath keyPath = mediaPath.Member(key);
    const OtioPath& referencePath = schema.version < 2 ? mediaPath : keyPath;
    OtioJson range = sourceRange;
    const bool ofMedia = !range && reference;
    if (ofMedia) {
        range = Member(reference, "available_range");
    }
    if (!range) {
        throw OtioFault(path.text(),
                        "a clip needs its source_range (or its media an available_range)");
    }
    const OtioPath sourceRangePath = path.Member("source_range");
    const OtioPath availableRangePath = referencePath.Member("available_range");
    const OtioPath& rangePath = ofMedia ? availableRangePath : sourceRangePath;
    const OtioRange times = ReadRange(range, rangePath);
    OtioItem item;
    item.out = clock.Frames(times.duration, rangePath.Member("duration"));
    if (enabled.IsBool() && !enabled.GetBool()) {
        item.path = path.text();
        return item;  // a disabled clip shows nothing
    }
    const auto [cmx, own] = Members(metadata, {"cmx_3600", "ex_sony"});
    const std::string reel = Reel(cmx, reference, referencePath);
    item.path = path.text();
    if (IsBlack(reel)) {
        return item;
    }
    if (reel.empty()) {
        warnings.push_back(item.path +
                           ": the clip names no reel: the export makes up a name for it");
    }
    item.source = Source{reel, clock.Frames(times.start, rangePath.Member("start_time")),
                         Speed(effects, path, warnings)};
    // What ex-sony keeps of its own in metadata.ex_sony (most timelines have none).
    if (own.IsObject()) {
        ReadKey(own, item);
        ReadGain(own, item);
    }
    return item;
}

}  // namespace cli::importing
