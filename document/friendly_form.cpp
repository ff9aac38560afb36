// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// The friendly form of a timeline document: files, clips and tracks, turned into the bins
// and chunks the module reads.

#include "document/loader.h"
#include "document/pending_tree.h"
#include "host/host.h"
#include "shell/host_services.h"

namespace host::documents {

namespace {

// Translates a document's files, clips and tracks into a tree of chunks, each with a four-letter
// id, a key, payload bytes and children. FriendlyTree makes the root and has Bin run one builder
// per array element; each builder opens a FieldReader, writes the payload in a fixed order and
// adds child chunks for optional fields. Track settles what kind of track it is before its
// records, since that decides their default levels. Clip and file references are only
// range-checked here, not looked up. Any fault throws, so no partial tree is returned.
constexpr int64_t kInt8Min = INT8_MIN, kInt8Max = INT8_MAX;
constexpr int64_t kInt16Min = INT16_MIN, kInt16Max = INT16_MAX;
constexpr int64_t kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;
/// The module counts tracks in 16 bits; a track's records are kept to the 32,768 positions a
/// 16-bit position could reach, the length documents have always been read to.
constexpr size_t kMaxTracks = 32767;
constexpr size_t kMaxTrackRecords = 32768;

// Taking the id as an array of five characters makes the compiler refuse a literal that is not
// four letters plus its terminator.
PendingChunk Chunk(const char (&id)[5], int32_t key = 0, std::vector<uint8_t> payload = {}) {
    return PendingChunk{ChunkId(id), key, std::move(payload), {}};
}

std::vector<uint8_t> Int16Payload(int64_t value) {
    std::vector<uint8_t> payload;
    PutInt16(payload, value);
    return payload;
}

/// "TIMB": a time code text at the document's rate, or the three fields given one by one.
PendingChunk TapeStart(const Json& value, const std::string& place, int16_t frameRate) {
    int64_t frames = 0;
    int64_t dropFrame = 0;
    // The document's rate supplies the code for both forms; only the object form can replace it.
    int64_t rateCode = host::RateCodeOf(frameRate);
    if (value.is_object()) {
        const FieldReader fields(value, place, {"frames", "dropFrame", "rateCode"});
        frames = fields.Integer("frames", kInt32Min, kInt32Max);
        if (const Json* flag = fields.Find("dropFrame")) {
            // Either true or false, stored as 1 or 0, or a number from 0 to 255 that is stored as
            // given.
            dropFrame = flag->is_boolean()
                            ? int64_t(flag->get<bool>())
                            : ReadInteger(*flag, fields.PlaceOf("dropFrame"), 0, 255);
        }
        rateCode = fields.OptionalInteger("rateCode", kInt8Min, kInt8Max).value_or(rateCode);
    } else if (value.is_string()) {
        const std::string text = ReadText(value, place);
        const size_t lastSeparator = text.find_last_of(":;.,");
        // Only the last separator decides: "01:00:00;02" is drop-frame, while "01:00:00:02" is
        // not.
        dropFrame = lastSeparator != std::string::npos && text[lastSeparator] == ';';
        const std::optional<int32_t> parsed =
            frameRate > 0 ? ParseTimecodeText(text, dropFrame != 0, int8_t(rateCode))
                          : std::nullopt;
        if (!parsed) {
            Fail(place, "expected a time code HH:MM:SS:FF at " + std::to_string(frameRate) +
                            " frames per second (\";\" before the frames for drop-frame), or "
                            "an object with frames, dropFrame and rateCode");
        }
        frames = *parsed;
    } else {
        Fail(place, "expected a time code text or an object with frames, dropFrame and rateCode");
    }
    // The order is fixed: frame count, drop-frame byte, rate code.
    std::vector<uint8_t> payload;
    PutInt32(payload, frames);
    payload.push_back(uint8_t(dropFrame));
    payload.push_back(uint8_t(int8_t(rateCode)));
    return Chunk("TIMB", 0, std::move(payload));
}

PendingChunk File(const Json& value, const std::string& place, int16_t frameRate) {
    const FieldReader fields(value, place, {"key", "reel", "tapeStart", "module"});
    PendingChunk file = Chunk("FILE", int32_t(fields.Integer("key", kInt32Min, kInt32Max)));
    if (std::optional<std::string> reel = fields.OptionalLineText("reel")) {
        // The reel is stored as its bare bytes, without the closing zero that the module reference
        // gets below.
        file.children.push_back(Chunk("REEL", 0, {reel->begin(), reel->end()}));
    }
    if (const Json* tapeStart = fields.Find("tapeStart")) {
        file.children.push_back(TapeStart(*tapeStart, fields.PlaceOf("tapeStart"), frameRate));
    }
    if (std::optional<std::string> module = fields.OptionalLineText("module")) {
        // The module reads the reference as a zero-terminated text.
        std::vector<uint8_t> payload(module->begin(), module->end());
        payload.push_back(0);
        file.children.push_back(Chunk("DOSF", 0, std::move(payload)));
    }
    return file;
}

PendingChunk Clip(const Json& value, const std::string& place) {
    const FieldReader fields(value, place, {"key", "file", "sourceIn", "speed"});
    std::vector<uint8_t> payload;
    const auto key = int32_t(fields.Integer("key", kInt32Min, kInt32Max));
    // The key goes into the chunk's header, so the payload starts with the file number, followed
    // by the source start and a zero.
    PutInt16(payload, fields.Integer("file", kInt16Min, kInt16Max));
    PutInt32(payload, fields.OptionalInteger("sourceIn", kInt32Min, kInt32Max).value_or(0));
    PutInt32(payload, 0);
    PendingChunk clip = Chunk("CLIP", key, std::move(payload));
    if (std::optional<int64_t> speed =
            fields.OptionalInteger("speed", kSlowestDocumentSpeed, kFastestDocumentSpeed,
                                   "a speed in percent the list's speed column can show")) {
        // Written only when a speed is given; a clip without one has no RATE child at all.
        clip.children.push_back(Chunk("RATE", 0, Int16Payload(*speed)));
    }
    return clip;
}

/// What a record needs to know of its track.
struct TrackKind {
    bool audio = false;
    bool superimpose = false;
    // An audio track gets 20 even if it is superimposed as well. The flat band's level of 10 is
    // therefore half of the audio maximum and all of the superimposed one.
    int64_t defaultMax() const { return audio ? 20 : 10; }
};

PendingChunk Point(int64_t time, int64_t level) {
    std::vector<uint8_t> payload;
    PutInt32(payload, time);
    PutInt16(payload, level);
    return Chunk("RPNT", 0, std::move(payload));
}

PendingChunk Levels(const Json& value, const std::string& place, TrackKind track) {
    const FieldReader fields(value, place, {"max", "points"});
    // The band's payload is its maximum, and the points become its children in document order,
    // without sorting. An object with no points gives a band with no children.
    PendingChunk band = Chunk(
        "RBND", 0,
        Int16Payload(
            fields.OptionalInteger("max", kInt16Min, kInt16Max).value_or(track.defaultMax())));
    const Json::array_t& points = fields.OptionalArray("points");
    const std::string pointsPlace = fields.PlaceOf("points");
    for (size_t i = 0; i < points.size(); ++i) {
        // The size is checked before the indexing below, which relies on both elements being
        // there.
        if (!points[i].is_array() || points[i].size() != 2) {
            Fail(ElementPlace(pointsPlace, i), "expected a point [time, level]");
        }
        const std::optional<int64_t> time = IntegerIn(points[i][0], kInt32Min, kInt32Max);
        const std::optional<int64_t> level = IntegerIn(points[i][1], kInt16Min, kInt16Max);
        if (time && level) {
            band.children.push_back(Point(*time, *level));
            continue;
        }
        // A fault: the place is spelled out only now.
        const std::string pointPlace = ElementPlace(pointsPlace, i);
        // At least one of the two reads throws here, since the same ranges have just failed, so
        // nothing is added.
        band.children.push_back(
            Point(ReadInteger(points[i][0], ElementPlace(pointPlace, 0), kInt32Min, kInt32Max),
                  ReadInteger(points[i][1], ElementPlace(pointPlace, 1), kInt16Min, kInt16Max)));
    }
    return band;
}

/// The band the host gives every audio or superimposed clip it has not been given one for:
/// level 10 (0 dB, or fully opaque) from the record's start to its end.
PendingChunk FlatBand(int64_t length, const std::string& place, TrackKind track) {
    // Two 32-bit positions can lie up to 4294967295 apart, more than a point's time can hold, so
    // the difference arrives in 64 bits and is checked before it is stored.
    if (length < kInt32Min || length > kInt32Max) {
        Fail(place, "out - in does not fit a level point's 32-bit time; give the record levels");
    }
    PendingChunk band = Chunk("RBND", 0, Int16Payload(track.defaultMax()));
    // Times count from the record's start, not the timeline's: a record from 100 to 250 gets
    // points at 0 and 150.
    band.children.push_back(Point(0, 10));
    band.children.push_back(Point(length, 10));
    return band;
}

/// "FXOP" with its "FXDF": the options bytes (or direction alone) and the transition code.
PendingChunk Effect(const Json& value, const std::string& place) {
    const FieldReader fields(value, place, {"code", "direction", "options"});
    std::vector<uint8_t> options;
    if (const Json* given = fields.Find("options")) {
        // Direction is one of the six option bytes, so accepting both fields would leave two
        // answers for the same byte.
        if (fields.Find("direction") != nullptr) {
            Fail(fields.PlaceOf("direction"),
                 "give either options (all six bytes) or direction, not both");
        }
        options = ReadHex(*given, fields.PlaceOf("options"));
        if (options.size() != 6) {
            Fail(fields.PlaceOf("options"), "expected 6 bytes (12 hex digits)");
        }
    } else {
        options.assign(6, 0);
        // Direction is the second byte and the rest stay zero: direction 3 gives 00 03 00 00 00
        // 00.
        options[1] = uint8_t(fields.OptionalInteger("direction", 0, 255).value_or(0));
    }
    std::string code = ReadText(fields.Need("code"), fields.PlaceOf("code"));
    // The text is already in Windows-1252, one byte per character, so the size counts characters.
    if (code.size() > 4) {
        Fail(fields.PlaceOf("code"), "expected at most 4 characters");
    }
    // Short codes are padded on the right to exactly four bytes: "AB" is stored as "AB" and two
    // spaces.
    code.resize(4, ' ');
    PendingChunk effect = Chunk("FXOP", 0, std::move(options));
    effect.children.push_back(Chunk("FXDF", 0, {code.begin(), code.end()}));
    return effect;
}

PendingChunk Record(const Json& value, const std::string& place, TrackKind track) {
    const FieldReader fields(value, place, {"clip", "in", "out", "levels", "effect", "keyType"});
    const int64_t clip = fields.Integer("clip", kInt16Min, kInt16Max);
    const int64_t in = fields.Integer("in", kInt32Min, kInt32Max);
    const int64_t out = fields.Integer("out", kInt32Min, kInt32Max);
    std::vector<uint8_t> payload;
    PutInt16(payload, clip);
    PutInt32(payload, in);
    PutInt32(payload, out);
    PendingChunk record = Chunk("TREC", 0, std::move(payload));
    // Levels that are given are used on every kind of track. An empty levels object still counts
    // as given, so it yields a band without points and not the flat one.
    if (const Json* levels = fields.Find("levels")) {
        record.children.push_back(Levels(*levels, fields.PlaceOf("levels"), track));
    } else if (track.audio || track.superimpose) {
        // Both operands are 64-bit, so the subtraction cannot overflow; FlatBand then checks that
        // the result fits.
        record.children.push_back(FlatBand(out - in, place, track));
    }
    if (const Json* effect = fields.Find("effect")) {
        record.children.push_back(Effect(*effect, fields.PlaceOf("effect")));
    }
    if (std::optional<int64_t> keyType = fields.OptionalInteger("keyType", kInt16Min, kInt16Max)) {
        record.children.push_back(Chunk("OVER", 0, Int16Payload(*keyType)));
    }
    return record;
}

/// "FAUD" for `true` or an object; with `channels`, an "AMAP" under it. Null for `false`.
std::optional<PendingChunk> AudioMarker(const Json& value, const std::string& place) {
    if (value.is_boolean()) {
        // Null tells Track to add no marker and to leave the track as not audio, just as if the
        // field were absent.
        return value.get<bool>() ? std::optional(Chunk("FAUD")) : std::nullopt;
    }
    if (!value.is_object()) {
        Fail(place, "expected true, false or an object such as { \"channels\": 3 }");
    }
    const FieldReader fields(value, place, {"channels"});
    PendingChunk marker = Chunk("FAUD");
    // An empty object still marks the track as audio; it merely has no AMAP child.
    if (std::optional<int64_t> channels = fields.OptionalInteger("channels", 0, 65535)) {
        marker.children.push_back(Chunk("AMAP", 0, Int16Payload(*channels)));
    }
    return marker;
}

PendingChunk Track(const Json& value, const std::string& place) {
    const FieldReader fields(value, place, {"key", "superimpose", "audio", "records"});
    PendingChunk track = Chunk("TRAK", int32_t(fields.Integer("key", kInt32Min, kInt32Max)));
    // Both flags must be settled before the record loop, because each record receives a copy and
    // picks its default band from it.
    TrackKind kind;
    if (const Json* superimpose = fields.Find("superimpose")) {
        kind.superimpose = ReadFlag(*superimpose, fields.PlaceOf("superimpose"));
        // A value of false adds no chunk, so it gives the same tree as leaving the field out.
        if (kind.superimpose) {
            track.children.push_back(Chunk("FSUP"));
        }
    }
    if (const Json* audio = fields.Find("audio")) {
        if (std::optional<PendingChunk> marker = AudioMarker(*audio, fields.PlaceOf("audio"))) {
            kind.audio = true;
            track.children.push_back(std::move(*marker));
        }
    }
    const Json::array_t& records = fields.OptionalArray("records");
    // Checked before any record is built. Indexes start at 0, so the fault names records[32768],
    // the first one too many.
    if (records.size() > kMaxTrackRecords) {
        // The module names a record by a 16-bit position and reads no record past it.
        Fail(ElementPlace(fields.PlaceOf("records"), kMaxTrackRecords),
             "a track holds at most " + std::to_string(kMaxTrackRecords) + " records");
    }
    const std::string recordsPlace = fields.PlaceOf("records");
    for (size_t i = 0; i < records.size(); ++i) {
        // Records follow the FSUP and FAUD markers in the same child list, so a record's position
        // is not always its child index.
        track.children.push_back(Record(records[i], ElementPlace(recordsPlace, i), kind));
    }
    return track;
}

/// A bin with one child per element of the array field `name`.
template <typename Read>
PendingChunk Bin(const char (&id)[5], const FieldReader& document, std::string_view name,
                 Read read) {
    PendingChunk bin = Chunk(id);
    // An absent array reads as empty, so the bin is still made, only without children.
    const Json::array_t& elements = document.OptionalArray(name);
    for (size_t i = 0; i < elements.size(); ++i) {
        bin.children.push_back(read(elements[i], ElementPlace(document.PlaceOf(name), i)));
    }
    return bin;
}

}  // namespace

PendingChunk FriendlyTree(const FieldReader& document, int16_t frameRate) {
    std::vector<uint8_t> payload;
    PutInt32(payload, 0);
    // A missing end is stored as 0, after the leading zero field.
    PutInt32(payload, document.OptionalInteger("end", kInt32Min, kInt32Max).value_or(0));
    PendingChunk root = Chunk("BLOK", 0, std::move(payload));
    // Counted before any bin is built, so an oversized document is refused without converting its
    // tracks.
    if (document.OptionalArray("tracks").size() > kMaxTracks) {
        Fail(ElementPlace("tracks", kMaxTracks),
             "a timeline holds at most " + std::to_string(kMaxTracks) + " tracks");
    }
    // Bins are built one after another, so a fault in a track is reported before one in a clip,
    // and a clip's before a file's.
    root.children.push_back(Bin("TRKB", document, "tracks", Track));
    root.children.push_back(Bin("CLPB", document, "clips", Clip));
    root.children.push_back(
        Bin("FILB", document, "files", [frameRate](const Json& file, const std::string& place) {
            // Bin passes only the element and its place, so the frame rate that File needs for
            // tape starts is captured here.
            return File(file, place, frameRate);
        }));
    return root;
}

}  // namespace host::documents
