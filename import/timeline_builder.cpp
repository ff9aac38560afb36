// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Lays a programme out on the tracks of a timeline document, as an A/B-roll editor would.
#include "import/timeline_builder.h"

#include <algorithm>
#include <map>
#include <utility>

#include "document/loader.h"
#include "host/host.h"
#include "import/clip_speed.h"
#include "import/document_text.h"
#include "import/import_error.h"

namespace cli::importing {

namespace {

using Json = nlohmann::json;

// Keys of the document's tracks. The two picture keys double as the indexes of picture_ and as the
// values of side_ (0 and 1), so they cannot be renumbered on their own.
constexpr int kTrackA = 0;
constexpr int kTrackB = 1;
constexpr int kTransitionTrack = 3;
constexpr int kFirstLayerKey = 10;
constexpr int kFirstAudioKey = 100;
// Clip numbers are 16-bit in a track record; 0 stays free for transition items.
constexpr int32_t kMostClips = 32767;
constexpr int32_t kNoEffectClip = 0;
// The export holds this many superimpose tracks.
constexpr size_t kMostLayers = 100;
// Levels in this file run from 0 (nothing) to this value; Levels writes it for the part of a
// record between its fades.
constexpr int kFullLevel = 10;
// Wipe codes "WI" and two digits; the host's wipe code table has wipes 0 to 29.
constexpr int kHighestWipeCode = 99;
constexpr int kHighestTabledWipe = 29;

/// One track record in the making. Fades become its level band.
struct Record {
    // The number NewClip gave, counted from 1. A transition without a named effect holds 0 and a
    // key without a foreground holds -1, which is why RunsOn asks for a number above 0.
    int32_t clip = 0;
    // Record frames; out is the first frame after the record, so two records that meet share the
    // value: one ends at 100 and the next starts at 100.
    int32_t in = 0;
    int32_t out = 0;
    // Fade lengths in frames, counted inward from in and out. They reach the document only on
    // tracks written with levels, the layers and the sound.
    int32_t fadeIn = 0;
    int32_t fadeOut = 0;
    std::string code;  // transition items: "DISS" or "WInn"
    int direction = 0;
    // Points count frames from the record's in, not from the start of the programme.
    std::vector<LevelPoint> levels;  // given levels, in place of those of the fades
    std::optional<int16_t> keyType;
    // The sound laid with a picture record: its audio track and position there.
    int audioTrack = -1;
    // An index and not a pointer, since the track's records move as it grows. RunOn lengthens the
    // sound only if this index is still the last one there.
    size_t audioRecord = 0;
};

// One exists for each pair of mask and side that was asked for; AudioTrackFor makes it on first
// use. Tracks are not removed or reordered in audio_, so the index a Record keeps stays right.
struct AudioTrack {
    uint16_t mask = 0;
    // Sound laid beside the main tracks uses 2 plus its besideTrack here, which keeps it off the
    // A/B pair.
    int side = 0;  // 0 and 1: the two tracks of one channel mask, laid out A/B
    std::vector<Record> records;
};

// A clip's number is its position in clips_ plus one; `file` is a FileEntry key, which is likewise
// a position plus one.
struct ClipEntry {
    int32_t file = 0;
    int32_t sourceIn = 0;
    // Unset for a clip without a speed of its own; the document then has no "speed" member for it.
    std::optional<int16_t> speed;
};

// A file has a reel name, a module name (an effect), or neither when the source named no reel.
// Continues finds an entry by key - 1, so keys must follow the order in files_.
struct FileEntry {
    int32_t key = 0;
    std::optional<std::string> reel;
    std::optional<std::string> module;
    int32_t tapeStart = 0;  // frames
};

/// An empty object or array. Members and elements are added in place (Put, Push): an
/// initializer list would build each value twice.
Json Object() {
    return Json(Json::value_t::object);
}
Json Array(size_t capacity) {
    Json array(Json::value_t::array);
    array.get_ref<Json::array_t&>().reserve(capacity);
    return array;
}
/// Members are mostly put in key order, so each goes in at the end of the object's map.
void Put(Json& object, const char* key, Json value) {
    // The end hint only saves time when the key sorts last; a key out of order still lands in its
    // place. An emplace does not overwrite, so putting the same key twice keeps the first value.
    Json::object_t& members = object.get_ref<Json::object_t&>();
    members.emplace_hint(members.end(), key, std::move(value));
}
void Push(Json& array, Json value) {
    array.get_ref<Json::array_t&>().push_back(std::move(value));
}

// A point is the pair [frame, level], with the frame counted from the record's in.
Json PointJson(int32_t at, int level) {
    Json point = Array(2);
    Push(point, at);
    Push(point, level);
    return point;
}

/// The level band of a record with fades: from 0 up to full over `fadeIn`, down to 0 over
/// `fadeOut`. Fades longer than the record together meet where their lengths divide it.
Json Levels(const Record& record) {
    // With length 100, fadeIn 10 and fadeOut 20, up is 10 and down is 80, giving [0,0], [10,10],
    // [80,10], [100,0]. The std::max keeps the fall from starting before the rise has ended.
    const int32_t length = record.out - record.in;
    int32_t up = std::min(record.fadeIn, length);
    int32_t down = std::max(length - record.fadeOut, up);
    if (int64_t(record.fadeIn) + record.fadeOut > length && record.fadeIn > 0 &&
        record.fadeOut > 0) {
        // Length 50 with fadeIn 40 and fadeOut 20 puts the peak at 50 * 40 / 60 = 33, so the
        // points are [0,0], [33,10], [50,0]. The product is taken in 64 bits because two 32-bit
        // frame counts can overflow.
        up = down =
            int32_t(int64_t(length) * record.fadeIn / (int64_t(record.fadeIn) + record.fadeOut));
    }
    Json points = Array(4);
    Push(points, PointJson(0, record.fadeIn > 0 ? 0 : kFullLevel));
    // A rise that fills the whole record needs no inner point, since the closing point is already
    // at full level there; the next test likewise drops the second point when up and down meet.
    if (up > 0 && up < length) {
        Push(points, PointJson(up, kFullLevel));
    }
    if (down > up && down < length) {
        Push(points, PointJson(down, kFullLevel));
    }
    Push(points, PointJson(length, record.fadeOut > 0 ? 0 : kFullLevel));
    Json levels = Object();
    Put(levels, "points", std::move(points));
    return levels;
}

// Members are put in alphabetical order to suit Put. Given levels win over the record's fades, and
// withLevels = false drops both.
Json RecordJson(const Record& record, bool withLevels) {
    Json json = Object();
    Put(json, "clip", record.clip);
    if (!record.code.empty()) {
        Json effect = Object();
        Put(effect, "code", record.code);
        Put(effect, "direction", record.direction);
        Put(json, "effect", std::move(effect));
    }
    Put(json, "in", record.in);
    if (record.keyType) {
        Put(json, "keyType", *record.keyType);
    }
    if (withLevels && !record.levels.empty()) {
        Json points = Array(record.levels.size() + 2);
        for (const LevelPoint& point : record.levels) {
            Push(points, PointJson(point.at, point.level));
        }
        // A record that runs on into a transition after its given levels fades out there.
        const int32_t length = record.out - record.in;
        const LevelPoint& last = record.levels.back();
        // Say the levels end at [40,8] and RunOn has stretched the record to 100 frames with a
        // fade of 30: [70,8] and [100,0] are added. If the last given point is already at or past
        // frame 70, only [100,0] is, so points stay in order.
        if (record.fadeOut > 0 && last.at < length) {
            if (length - record.fadeOut > last.at) {
                Push(points, PointJson(length - record.fadeOut, last.level));
            }
            Push(points, PointJson(length, 0));
        }
        Json levels = Object();
        Put(levels, "points", std::move(points));
        Put(json, "levels", std::move(levels));
    } else if (withLevels && (record.fadeIn > 0 || record.fadeOut > 0)) {
        Put(json, "levels", Levels(record));
    }
    Put(json, "out", record.out);
    return json;
}

Json RecordsJson(const std::vector<Record>& records, bool withLevels) {
    // In the order of their ins, those with the same in as laid; most tracks are laid in it.
    const auto earlier = [](const Record& a, const Record& b) { return a.in < b.in; };
    // The copy passed on is sorted, so the recursion goes one step deep and the caller's records
    // stay as they were laid, which Document needs as a const method.
    if (!std::is_sorted(records.begin(), records.end(), earlier)) {
        std::vector<Record> sorted = records;
        std::stable_sort(sorted.begin(), sorted.end(), earlier);
        return RecordsJson(sorted, withLevels);
    }
    Json json = Array(records.size());
    for (const Record& record : records) {
        Push(json, RecordJson(record, withLevels));
    }
    return json;
}

Json TrackJson(int key, Json records) {
    Json track = Object();
    Put(track, "key", key);
    Put(track, "records", std::move(records));
    return track;
}

// Wipes 0 to 29 get their code, 30 to 99 get it with a warning, and other numbers become a
// dissolve with a warning. Kinds other than a wipe give "DISS" without one.
std::string TransitionCode(const Edit& edit, std::vector<std::string>& warnings) {
    const Transition& transition = edit.transition;
    if (transition.kind == TransitionKind::Wipe) {
        if (transition.wipeNumber >= 0 && transition.wipeNumber <= kHighestWipeCode) {
            if (transition.wipeNumber > kHighestTabledWipe) {
                warnings.push_back(edit.place + ": wipe " + std::to_string(transition.wipeNumber) +
                                   " has no code in the default wipe code table (0 to 29)");
            }
            const int n = transition.wipeNumber;
            // Two digits with a leading zero: wipe 7 gives "WI07" and wipe 42 gives "WI42". The
            // range test above keeps n / 10 a single digit.
            return std::string("WI") + char('0' + n / 10) + char('0' + n % 10);
        }
        warnings.push_back(edit.place + ": wipe " + std::to_string(transition.wipeNumber) +
                           " cannot be written as a wipe code (WI00 to WI99): made a dissolve");
    }
    return "DISS";
}

/// The tracks of the document as the programme's edits are laid on them.
class Layout {
  public:
    // Holds references, so all three arguments must outlive the layout. Edits have to be added in
    // record order: a new record is compared with the end of its track only, and whatever runs
    // past its in is cut or dropped. Document is called once everything is laid.
    Layout(const Programme& programme, const std::string& file, std::vector<std::string>& warnings)
        : programme_(programme), file_(file), warnings_(warnings) {}

    void Add(const Edit& edit) {
        // Sound beside the main tracks is laid straight, with no transition, and leaves soundSide_
        // alone, so the A/B switching of the same channel mask goes on undisturbed.
        if (edit.besideTrack && !edit.picture && edit.audio != 0) {
            if (edit.source) {
                LaySound(edit.audio, 2 + *edit.besideTrack, *edit.source, edit.recordIn,
                         edit.recordOut, 0, 0, edit.place);
            }
            return;
        }
        // A picture edit brings its own sound along through LayPicture; AddSound is for edits with
        // sound alone.
        if (edit.picture) {
            AddPicture(edit);
        } else if (edit.audio != 0) {
            AddSound(edit);
        }
        // Must come after the laying, because GiveGain looks for the edit's sound at the end of
        // its track. Without a source no sound of this edit was laid, so there is nothing to find.
        if (!edit.gain.empty() && edit.source && edit.audio != 0) {
            GiveGain(edit);
        }
    }

    void AddLayer(const std::vector<Overlay>& overlays) {
        // Each call opens a new layer above the earlier ones. Overlays are trimmed against their
        // own layer only, so those of different layers may overlap in time.
        std::vector<Record>& layer = layers_.emplace_back();
        for (const Overlay& overlay : overlays) {
            TrimBefore(layer, overlay.recordIn, overlay.place);
            Record record;
            record.clip = ClipFor(overlay.source, overlay.place);
            record.in = overlay.recordIn;
            record.out = overlay.recordOut;
            record.keyType = overlay.keyType;
            record.levels = overlay.levels;
            layer.push_back(record);
        }
    }

    Json Document() const;

  private:
    void AddPicture(const Edit& edit);
    void AddSound(const Edit& edit);
    void AddKey(const Edit& edit);
    void LayKey(size_t layer, const Key& key, const std::vector<LevelPoint>& levels,
                std::optional<int16_t> keyType, const std::string& place);
    void GiveGain(const Edit& edit);
    int32_t TransitionLength(const Edit& edit);
    void LayPicture(int side, const std::optional<Source>& source, int32_t in, int32_t out,
                    uint16_t audio, int32_t fadeIn, int32_t fadeOut, const std::string& place);
    void LaySound(uint16_t mask, int side, const Source& source, int32_t in, int32_t out,
                  int32_t fadeIn, int32_t fadeOut, const std::string& place, int32_t clip = 0);
    bool RunsOn(const std::vector<Record>& track, int32_t at) const;
    bool Continues(const Record& record, const Source& source, int32_t at) const;
    void RunOn(std::vector<Record>& track, int32_t length, const std::string& place);
    void TrimBefore(std::vector<Record>& track, int32_t at, const std::string& place);
    int AudioTrackFor(uint16_t mask, int side);
    int32_t ClipFor(const Source& source, const std::string& place);
    int32_t EffectClip(const std::string& name);
    int32_t FileFor(const std::string& reel, int32_t tapeStart, const std::string& place);
    std::string TapeStartText(int32_t frames) const;
    int32_t NewClip(ClipEntry entry);

    const Programme& programme_;
    const std::string& file_;
    std::vector<std::string>& warnings_;

    std::vector<Record> picture_[2];
    // Flipped by AddPicture at each transition and left alone by cuts. GiveGain reads it after the
    // edit is laid, when it names the side of the incoming picture.
    int side_ = 0;  // the track the picture is on now
    std::vector<Record> transitions_;
    std::vector<std::vector<Record>> keys_;  // the keys' layers, the lowest first
    std::vector<std::vector<Record>> layers_;
    std::vector<AudioTrack> audio_;
    // The value is a side, not an index into audio_; a mask not met yet starts on 0. LayPicture
    // sets it too, so a later edit with sound alone carries on from where the picture's sound
    // went.
    std::map<uint16_t, int> soundSide_;  // per channel mask, the audio track its sound is on

    std::vector<FileEntry> files_;
    // (reel name as the document has it, tape start) -> file
    std::map<std::pair<std::string, int32_t>, int32_t> reelFiles_;
    std::map<std::string, std::string> reelsAs_;  // name the document has -> reel as given
    std::map<std::string, int32_t> effectClips_;
    std::vector<ClipEntry> clips_;
};

// A cut stays on the current side; a transition puts the incoming clip on the other side so that
// both play for its length. For an edit from 100 to 200 with a 30-frame dissolve, the outgoing
// clip runs on to 130, the incoming one lies from 100 to 200 on the other track, and the
// transition item covers 100 to 130.
void Layout::AddPicture(const Edit& edit) {
    const int32_t length = TransitionLength(edit);
    if (length == 0) {
        LayPicture(side_, edit.source, edit.recordIn, edit.recordOut, edit.audio, 0, 0, edit.place);
        if (edit.key) {
            AddKey(edit);
        }
        return;
    }
    const Transition& transition = edit.transition;
    const int outgoing = side_;
    const int incoming = 1 - side_;
    std::vector<Record>& track = picture_[outgoing];
    // If the previous clip does not end exactly at the edit's in, there is nothing to prolong and
    // the transition comes out of the gap.
    if (transition.from == Outgoing::Previous && RunsOn(track, edit.recordIn)) {
        RunOn(track, length, edit.place);
    } else if (transition.from == Outgoing::Given) {
        // When the clip on the track has reached the very frame the given source starts at, it is
        // prolonged; otherwise the given source gets a record of its own, just as long as the
        // transition.
        if (RunsOn(track, edit.recordIn) &&
            Continues(track.back(), transition.given, edit.recordIn)) {
            RunOn(track, length, edit.place);
        } else {
            LayPicture(outgoing, transition.given, edit.recordIn, edit.recordIn + length,
                       transition.givenAudio, 0, length, edit.place);
        }
    }
    // Laid after the outgoing side because LayPicture also records the sound's side: the last call
    // decides, and later sound has to follow the incoming clip.
    LayPicture(incoming, edit.source, edit.recordIn, edit.recordOut, edit.audio, length, 0,
               edit.place);
    Record item;
    item.clip = transition.effectName.empty() ? kNoEffectClip : EffectClip(transition.effectName);
    item.in = edit.recordIn;
    item.out = edit.recordIn + length;
    item.code = TransitionCode(edit, warnings_);
    // 0 goes from track A to track B, 1 goes back from B to A.
    item.direction = outgoing == kTrackA ? 0 : 1;
    // Transitions share one track, so an earlier one still running at this point is cut short
    // here.
    TrimBefore(transitions_, item.in, edit.place);
    transitions_.push_back(item);
    side_ = incoming;
    if (edit.key) {
        AddKey(edit);
    }
}

// Reads edit.key without a test; callers check that it is set.
void Layout::AddKey(const Edit& edit) {
    // Material the key hides lies on the layer under it.
    for (const Key& hidden : edit.hidden) {
        LayKey(0, hidden, {}, std::nullopt, edit.place);
    }
    // With hidden material on layer 0 the key moves up to layer 1; otherwise it takes layer 0
    // itself. Only the key gets the edit's levels and key type.
    LayKey(edit.hidden.empty() ? 0 : 1, *edit.key, edit.keyLevels, edit.keyType, edit.place);
}

void Layout::LayKey(size_t layer, const Key& key, const std::vector<LevelPoint>& levels,
                    std::optional<int16_t> keyType, const std::string& place) {
    // Grown before the reference to the layer is taken, since a resize can move the inner vectors.
    if (keys_.size() <= layer) {
        keys_.resize(layer + 1);
    }
    std::vector<Record>& track = keys_[layer];
    TrimBefore(track, key.recordIn, place);
    Record record;
    record.clip = key.foreground ? ClipFor(*key.foreground, place) : -1;
    record.in = key.recordIn;
    record.out = key.recordOut;
    (key.fadeOut ? record.fadeOut : record.fadeIn) = key.fade;
    record.levels = levels;
    record.keyType = keyType;
    track.push_back(record);
}

// Does for sound what AddPicture does for the picture, but switches sides separately for each
// channel mask and lays no transition item.
void Layout::AddSound(const Edit& edit) {
    const uint16_t mask = edit.audio;
    // A reference into the map, so flipping it below is what later edits of this mask see.
    int& side = soundSide_[mask];
    const int32_t length = TransitionLength(edit);
    if (length == 0) {
        if (edit.source) {
            LaySound(mask, side, *edit.source, edit.recordIn, edit.recordOut, 0, 0, edit.place);
        }
        return;
    }
    const Transition& transition = edit.transition;
    // Good only until an audio track is added: LaySound can grow audio_ and move its elements, so
    // this must not be used after such a call.
    std::vector<Record>& track = audio_[size_t(AudioTrackFor(mask, side))].records;
    if (transition.from == Outgoing::Black && !RunsOn(track, edit.recordIn) && edit.source) {
        // Out of silence nothing plays on: the sound fades in on the track it is on.
        LaySound(mask, side, *edit.source, edit.recordIn, edit.recordOut, length, 0, edit.place);
        return;
    }
    if (transition.from == Outgoing::Previous && RunsOn(track, edit.recordIn)) {
        RunOn(track, length, edit.place);
    } else if (transition.from == Outgoing::Given) {
        if (RunsOn(track, edit.recordIn) &&
            Continues(track.back(), transition.given, edit.recordIn)) {
            RunOn(track, length, edit.place);
        } else {
            // The fade out is as long as the record, so the given sound falls over the whole of
            // the transition.
            LaySound(mask, side, transition.given, edit.recordIn, edit.recordIn + length, 0, length,
                     edit.place);
        }
    }
    // Flips even when the edit has no source: the outgoing sound then fades into silence and the
    // next sound of this mask starts on the other track. Out of black, with a clip ending right
    // here, the new sound also moves over and that clip keeps its end.
    side = 1 - side;
    if (edit.source) {
        LaySound(mask, side, *edit.source, edit.recordIn, edit.recordOut, length, 0, edit.place);
    }
}

/// The edit's own sound, just laid, takes the gain the edit gives.
void Layout::GiveGain(const Edit& edit) {
    if (edit.picture) {
        const std::vector<Record>& track = picture_[side_];
        // The picture record knows where its sound lies. The test of the in makes sure the record
        // found is the one this edit laid, and a negative audioTrack means it was laid without
        // sound.
        if (!track.empty() && track.back().in == edit.recordIn && track.back().audioTrack >= 0) {
            audio_[size_t(track.back().audioTrack)].records[track.back().audioRecord].levels =
                edit.gain;
        }
        return;
    }
    // AddSound has already switched soundSide_ at a transition, so this finds the incoming track.
    std::vector<Record>& track =
        audio_[size_t(AudioTrackFor(edit.audio, soundSide_[edit.audio]))].records;
    if (!track.empty() && track.back().in == edit.recordIn) {
        track.back().levels = edit.gain;
    }
}

/// The length of the edit's transition, kept within the incoming edit; 0 for a cut.
int32_t Layout::TransitionLength(const Edit& edit) {
    if (edit.transition.kind == TransitionKind::Cut) {
        return 0;
    }
    const int32_t span = edit.recordOut - edit.recordIn;
    int32_t length = edit.transition.duration;
    if (length > span) {
        warnings_.push_back(edit.place + ": the transition (" + std::to_string(length) +
                            " frames) is longer than its edit (" + std::to_string(span) +
                            "): cut to the edit's length");
        length = span;
    }
    // Also catches an edit of no length, because the length was just limited to the span. Callers
    // take 0 as a cut, so a transition item is at least one frame long.
    if (length <= 0) {
        warnings_.push_back(edit.place + ": a transition of no length is made a cut");
        return 0;
    }
    return length;
}

// The fades go to the sound only; on the picture tracks the transition item stands for them.
void Layout::LayPicture(int side, const std::optional<Source>& source, int32_t in, int32_t out,
                        uint16_t audio, int32_t fadeIn, int32_t fadeOut, const std::string& place) {
    std::vector<Record>& track = picture_[side];
    // Done before the test for black, so that an earlier clip ends where the black begins.
    TrimBefore(track, in, place);
    if (!source) {
        return;  // black: a gap on the track
    }
    Record record;
    record.clip = ClipFor(*source, place);
    record.in = in;
    record.out = out;
    if (audio != 0) {
        // LaySound looks up the same mask and side and puts its record at the end of that track,
        // so the last index there is this picture's sound.
        record.audioTrack = AudioTrackFor(audio, side);
        // Passing the clip number makes picture and sound share one clip, and any warnings of
        // ClipFor are given once.
        LaySound(audio, side, *source, in, out, fadeIn, fadeOut, place, record.clip);
        record.audioRecord = audio_[size_t(record.audioTrack)].records.size() - 1;
        soundSide_[audio] = side;
    }
    track.push_back(record);
}

void Layout::LaySound(uint16_t mask, int side, const Source& source, int32_t in, int32_t out,
                      int32_t fadeIn, int32_t fadeOut, const std::string& place, int32_t clip) {
    std::vector<Record>& track = audio_[size_t(AudioTrackFor(mask, side))].records;
    TrimBefore(track, in, place);
    Record record;
    // 0 asks for a new clip; NewClip counts from 1, so it cannot be mistaken for a number.
    record.clip = clip != 0 ? clip : ClipFor(source, place);
    record.in = in;
    record.out = out;
    record.fadeIn = fadeIn;
    record.fadeOut = fadeOut;
    track.push_back(record);
}

/// Whether the last record of the track is a clip that ends where a transition starts.
bool Layout::RunsOn(const std::vector<Record>& track, int32_t at) const {
    return !track.empty() && track.back().out == at && track.back().clip > 0;
}

/// Whether `source` at record time `at` is where the record's clip has got to by then.
bool Layout::Continues(const Record& record, const Source& source, int32_t at) const {
    // Both numbers count from 1. The record must have a real clip, so callers test RunsOn first.
    const ClipEntry& clip = clips_[size_t(record.clip - 1)];
    const FileEntry& file = files_[size_t(clip.file - 1)];
    // Counting one source frame for each record frame holds only without a speed, and a file
    // without a reel cannot be matched by name.
    if (clip.speed || source.speed || !file.reel) {
        return false;
    }
    // A clip from source frame 500 laid at record frame 100 has reached 550 at record frame 150.
    // The names are compared as the document writes them.
    return *file.reel == ReelName(source.reel) && clip.sourceIn + (at - record.in) == source.in;
}

/// The last record of the track runs on into a transition, and so does its sound.
void Layout::RunOn(std::vector<Record>& track, int32_t length, const std::string& place) {
    // The track must not be empty; callers make sure with RunsOn.
    Record& record = track.back();
    record.out += length;
    record.fadeOut = length;
    if (record.audioTrack < 0) {
        return;
    }
    std::vector<Record>& sound = audio_[size_t(record.audioTrack)].records;
    // Only the last sound on its track can grow. Lengthening an earlier one would make it overlap
    // the sound after it, so it keeps its end and a warning is added.
    if (record.audioRecord + 1 == sound.size()) {
        sound.back().out = record.out;
        sound.back().fadeOut = length;
    } else {
        warnings_.push_back(place +
                            ": the outgoing sound does not run on through the transition: "
                            "other sound follows it on its track");
    }
}

/// Makes room on a track for a record from `at`: what runs past it is cut short.
void Layout::TrimBefore(std::vector<Record>& track, int32_t at, const std::string& place) {
    // Works back from the end. With records 0 to 100 and 100 to 150 and `at` 80, the second is
    // dropped and the first is cut to 80, which ends the loop as its out no longer passes `at`.
    while (!track.empty() && track.back().out > at) {
        Record& last = track.back();
        if (last.in >= at) {
            warnings_.push_back(place + ": an earlier clip from " + std::to_string(last.in) +
                                " to " + std::to_string(last.out) +
                                " lies under this edit on its track and is left out");
            track.pop_back();
            continue;
        }
        warnings_.push_back(place + ": the clip before this edit on its track (running to frame " +
                            std::to_string(last.out) + ") is cut short at frame " +
                            std::to_string(at));
        // The frames cut off come out of the fade first: a record ending at 130 with a fade of 30,
        // cut at 120, keeps a fade of 20; cut at 100 or earlier it keeps none.
        last.fadeOut = std::max(0, last.fadeOut - (last.out - at));
        last.out = at;
    }
}

// The index returned stays valid, but references into audio_ may not survive a call that adds a
// track.
int Layout::AudioTrackFor(uint16_t mask, int side) {
    for (size_t i = 0; i < audio_.size(); ++i) {
        if (audio_[i].mask == mask && audio_[i].side == side) {
            return int(i);
        }
    }
    audio_.push_back(AudioTrack{mask, side, {}});
    return int(audio_.size() - 1);
}

int32_t Layout::NewClip(ClipEntry entry) {
    // The 32767th clip is still accepted and the next one throws, which ends the build.
    if (int32_t(clips_.size()) >= kMostClips) {
        throw ImportError(file_, "",
                          "more than " + std::to_string(kMostClips) +
                              " clips: a timeline document cannot number them");
    }
    clips_.push_back(entry);
    return int32_t(clips_.size());
}

/// A clip of its own for each record. At a speed that cannot reach the source frame, the
/// clip's file is the same reel with a tape that starts the missing frames later.
int32_t Layout::ClipFor(const Source& source, const std::string& place) {
    std::optional<int16_t> speed = source.speed;
    // Limited before the start is worked out, so that ClipSourceIn sees the speed the clip will
    // really have. The warning quotes both values.
    if (speed && (*speed < host::kSlowestDocumentSpeed || *speed > host::kFastestDocumentSpeed)) {
        speed = std::clamp(*speed, host::kSlowestDocumentSpeed, host::kFastestDocumentSpeed);
        warnings_.push_back(place + ": a speed of " + std::to_string(*source.speed) +
                            "% cannot be shown in a Sony list (it shows -999% to 300%): the "
                            "clip plays at " +
                            std::to_string(*speed) + "%");
    }
    const ClipStart start = ClipSourceIn(source.in, speed);
    // The message reads *speed, so this relies on ClipSourceIn calling every start without a speed
    // exact.
    if (!start.exact) {
        warnings_.push_back(place + ": at speed " + std::to_string(*speed) +
                            "% the export cannot start the clip at source frame " +
                            std::to_string(source.in) + "; it starts at frame " +
                            std::to_string(ShownSourceIn(start.sourceIn, speed)));
    }
    // The missing frames become the tape start, so one reel can have several files, one for each
    // such offset.
    return NewClip(ClipEntry{FileFor(source.reel, start.shortBy, place), start.sourceIn, speed});
}

int32_t Layout::EffectClip(const std::string& name) {
    // Effects of the same name share one clip and one file, unlike sources, which get a clip for
    // each record.
    auto [found, added] = effectClips_.try_emplace(name, 0);
    if (added) {
        files_.push_back(
            FileEntry{int32_t(files_.size() + 1), std::nullopt, DocumentText(name), 0});
        found->second = NewClip(ClipEntry{files_.back().key, 0, std::nullopt});
    }
    return found->second;
}

/// The file of a reel: one per reel name; a source without a reel gets a file of its own,
/// which the export names "UND" and a number.
int32_t Layout::FileFor(const std::string& reel, int32_t tapeStart, const std::string& place) {
    // Not entered in reelFiles_, so two sources without a reel are not taken for the same tape.
    if (reel.empty()) {
        files_.push_back(
            FileEntry{int32_t(files_.size() + 1), std::nullopt, std::nullopt, tapeStart});
        return files_.back().key;
    }
    const std::string name = ReelName(reel);
    // Remembers which given reel a written name came from. The first use warns if the name had to
    // change; a later, different reel with the same written name warns of the clash.
    auto [as, first] = reelsAs_.try_emplace(name, reel);
    if (first && name != reel) {
        warnings_.push_back(place + ": reel \"" + reel + "\" is written as \"" + name +
                            "\" (no spaces or control characters, ASCII only)");
    } else if (!first && as->second != reel) {
        warnings_.push_back(place + ": reels \"" + as->second + "\" and \"" + reel +
                            "\" are both written as \"" + name + "\"");
        // The latest reel becomes the one compared with, so two that take turns warn at each
        // change.
        as->second = reel;
    }
    auto [found, added] = reelFiles_.try_emplace(std::pair(name, tapeStart), 0);
    if (added) {
        files_.push_back(FileEntry{int32_t(files_.size() + 1), name, std::nullopt, tapeStart});
        found->second = files_.back().key;
    }
    return found->second;
}

std::string Layout::TapeStartText(int32_t frames) const {
    const int rate = programme_.frameRate;
    const int8_t rateCode = rate == 25 ? 0 : rate == 24 ? 2 : 1;
    std::string text = host::FormatTimecode(frames, programme_.dropFrame, rateCode);
    if (programme_.dropFrame) {
        // In HH:MM:SS:FF position 8 is the separator before the frames; a semicolon there marks
        // drop-frame time code.
        text[8] = ';';
    }
    return text;
}

Json Layout::Document() const {
    Json files = Array(files_.size());
    for (const FileEntry& file : files_) {
        Json entry = Object();
        Put(entry, "key", file.key);
        if (file.module) {
            Put(entry, "module", *file.module);
        }
        if (file.reel) {
            Put(entry, "reel", *file.reel);
        }
        if (!file.module) {
            Put(entry, "tapeStart", TapeStartText(file.tapeStart));
        }
        Push(files, std::move(entry));
    }
    Json clips = Array(clips_.size());
    for (size_t i = 0; i < clips_.size(); ++i) {
        Json entry = Object();
        Put(entry, "file", clips_[i].file);
        // The same position plus one that NewClip returned, which is how records refer to clips.
        Put(entry, "key", i + 1);
        Put(entry, "sourceIn", clips_[i].sourceIn);
        if (clips_[i].speed) {
            Put(entry, "speed", *clips_[i].speed);
        }
        Push(clips, std::move(entry));
    }
    Json tracks = Array(3 + keys_.size() + layers_.size() + audio_.size());
    // Written without levels: RunOn leaves a fade on picture records too, and it would otherwise
    // show up here.
    Push(tracks, TrackJson(kTrackA, RecordsJson(picture_[0], false)));
    Push(tracks, TrackJson(kTrackB, RecordsJson(picture_[1], false)));
    Push(tracks, TrackJson(kTransitionTrack, RecordsJson(transitions_, false)));
    // Layers of keys come first and those of AddLayer after them, so the keys take the lower track
    // keys, from 10 up. Pointers save copying the records.
    std::vector<const std::vector<Record>*> layers;
    for (const std::vector<Record>& layer : keys_) {
        layers.push_back(&layer);
    }
    for (const std::vector<Record>& layer : layers_) {
        layers.push_back(&layer);
    }
    for (size_t i = 0; i < layers.size() && i < kMostLayers; ++i) {
        Json track = TrackJson(kFirstLayerKey + int(i), RecordsJson(*layers[i], true));
        Put(track, "superimpose", true);
        Push(tracks, std::move(track));
    }
    std::vector<const AudioTrack*> sound;
    for (const AudioTrack& track : audio_) {
        sound.push_back(&track);
    }
    // The export pairs the first two tracks of each channel mask: keep the two sides together.
    std::stable_sort(sound.begin(), sound.end(), [](const AudioTrack* a, const AudioTrack* b) {
        return std::pair(a->mask, a->side) < std::pair(b->mask, b->side);
    });
    // Keys are given after sorting, so they follow mask and side and not the order in which the
    // tracks were first used.
    for (size_t i = 0; i < sound.size(); ++i) {
        Json channels = Object();
        Put(channels, "channels", sound[i]->mask);
        Json track = Object();
        Put(track, "audio", std::move(channels));
        Put(track, "key", kFirstAudioKey + int(i));
        Put(track, "records", RecordsJson(sound[i]->records, true));
        Push(tracks, std::move(track));
    }
    Json document = Object();
    Put(document, "clips", std::move(clips));
    Put(document, "files", std::move(files));
    Put(document, "frameRate", programme_.frameRate);
    if (!programme_.name.empty()) {
        Put(document, "name", DocumentText(programme_.name));
    }
    Put(document, "tracks", std::move(tracks));
    return document;
}

}  // namespace

// Lays the edits, then the layers, then writes the document. Warnings are added to the caller's
// list, and running out of clip numbers throws ImportError.
nlohmann::json BuildTimelineDocument(const Programme& programme, const std::string& file,
                                     std::vector<std::string>& warnings) {
    Layout layout(programme, file, warnings);
    for (const Edit& edit : programme.edits) {
        layout.Add(edit);
    }
    for (size_t i = 0; i < programme.layers.size(); ++i) {
        if (i + 1 > kMostLayers) {
            warnings.push_back("picture layers past the " + std::to_string(kMostLayers) +
                               "th are left out: the export holds no more superimpose tracks");
            break;
        }
        layout.AddLayer(programme.layers[i]);
    }
    Json document = layout.Document();
    // Black at the end of the programme is a gap that no record reaches: the document's end
    // keeps it.
    int32_t reached = 0;
    // Measured on the tracks as written, so it counts clips that were trimmed or run on into a
    // transition with their final ends.
    for (const Json& track : document["tracks"]) {
        for (const Json& record : track["records"]) {
            reached = std::max(reached, record["out"].get<int32_t>());
        }
    }
    // With the last record ending at 450 and a programme end of 500, "end" is 500; when the
    // records reach the programme's end the member is left out.
    if (programme.end > reached) {
        document["end"] = programme.end;
    }
    return document;
}

}  // namespace cli::importing
