// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A timeline document read back as the programme of edits it plays.
#include "import/document_programme.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "host/host.h"
#include "import/clip_speed.h"
#include "import/import_error.h"

namespace cli::importing {

namespace {

using Json = nlohmann::json;

constexpr int kTrackA = 0;
constexpr int kTrackB = 1;
constexpr int kTransitionTrack = 3;
constexpr uint16_t kDefaultChannels = kAudio1 | kAudio2;

struct FileInfo {
    std::string reel;
    int32_t tapeStart = 0;
    bool dropFrame = false;
    std::string effectName;  // the name of the module a transition's file refers to
};

struct ClipInfo {
    int32_t file = 0;
    int32_t sourceIn = 0;
    std::optional<int16_t> speed;
};

/// A track record as the document gives it.
struct Record {
    int32_t clip = 0;
    int32_t in = 0;
    int32_t out = 0;
    int32_t fadeIn = 0;   // the record's levels rise from 0 over this many frames
    int32_t fadeOut = 0;  // and fall to 0 over the last this many
    bool otherLevels = false;
    std::vector<LevelPoint> points;  // the record's level points as given
    int16_t keyType = 0;
    std::string code;
    int direction = 0;
};

/// The level a key's fade reaches: its highest (a key held below full opacity still fades
/// in and out over the frames it takes to reach that level).
constexpr int kHighestLevel = -1;

/// The fades a level band makes: a rise from 0 at its start, a fall to 0 at its end. Any
/// other shape (a level that is neither 0 nor the full level, kHighestLevel: the highest
/// level of the points) is reported in `otherLevels`.
void ReadFades(const Json& levels, int32_t length, int full, Record& record) {
    if (!levels.contains("points") || levels["points"].empty()) {
        return;
    }
    const Json& points = levels["points"];
    for (const Json& point : points) {
        record.points.push_back(LevelPoint{point[0].get<int32_t>(), point[1].get<int16_t>()});
    }
    if (full == kHighestLevel) {
        full = 0;
        for (const LevelPoint& point : record.points) {
            full = std::max(full, int(point.level));
        }
    }
    const int32_t firstTime = points.front()[0].get<int32_t>();
    const int firstLevel = points.front()[1].get<int>();
    const int32_t lastTime = points.back()[0].get<int32_t>();
    const int lastLevel = points.back()[1].get<int>();
    int32_t reached = -1;  // the first time at the full level
    int32_t left = -1;     // the last time at the full level
    for (const Json& point : points) {
        const int level = point[1].get<int>();
        if (level == full) {
            const int32_t time = point[0].get<int32_t>();
            reached = reached < 0 ? time : reached;
            left = time;
        } else if (level != 0) {
            record.otherLevels = true;
        }
    }
    if (reached < 0) {
        record.otherLevels = true;
        return;
    }
    if (firstLevel == 0 && firstTime <= 0) {
        record.fadeIn = reached;
    }
    if (lastLevel == 0 && lastTime >= length) {
        record.fadeOut = length - left;
    }
}

/// The gain of a sound record: its levels when they are other than full or fades (which are
/// read as transitions from and to silence, or come with the picture's).
std::vector<LevelPoint> GainOf(const Record& record) {
    if (!record.otherLevels || record.fadeIn > 0 || record.fadeOut > 0) {
        return {};
    }
    return record.points;
}

class DocumentReader {
  public:
    DocumentReader(const Json& document, const std::string& file,
                   std::vector<std::string>& warnings)
        : document_(document), file_(file), warnings_(warnings) {}

    Programme Read();

  private:
    void ReadFiles();
    void ReadClips();
    void ReadTracks();
    std::vector<Record> Records(const Json& track, bool levels, int full) const;
    std::optional<Source> SourceOf(int32_t clip) const;
    const FileInfo* FileOf(int32_t clip) const;
    void AddPicture(std::vector<Edit>& edits);
    void AddSound(std::vector<Edit>& edits);
    std::vector<Record> WithoutSoundBeside(const std::vector<Record>& records, uint16_t mask,
                                           std::vector<Edit>& edits) const;
    void AddKeys(std::vector<Edit>& edits, Programme& programme);
    std::string Place(const char* track, const Record& record) const;

    const Json& document_;
    const std::string& file_;
    std::vector<std::string>& warnings_;
    int rate_ = 30;
    std::map<std::string, std::string> modules_;
    std::map<int32_t, FileInfo> files_;  // by the low 16 bits of the file number
    std::map<int32_t, ClipInfo> clips_;
    std::vector<Record> picture_[2];
    std::vector<Record> transitions_;
    std::vector<std::vector<Record>> superimpose_;
    std::vector<std::pair<uint16_t, std::vector<Record>>> sound_;
};

std::string DocumentReader::Place(const char* track, const Record& record) const {
    return std::string(track) + " record at frame " + std::to_string(record.in);
}

void DocumentReader::ReadFiles() {
    if (document_.contains("modules")) {
        for (const auto& [reference, name] : document_["modules"].items()) {
            modules_[reference] = name.get<std::string>();
        }
    }
    if (!document_.contains("files")) {
        return;
    }
    for (const Json& entry : document_["files"]) {
        FileInfo info;
        if (entry.contains("reel")) {
            info.reel = entry["reel"].get<std::string>();
        }
        if (entry.contains("module")) {
            const auto name = modules_.find(entry["module"].get<std::string>());
            // A document the importers build names the effect by its reference alone.
            info.effectName =
                name == modules_.end() ? entry["module"].get<std::string>() : name->second;
        }
        if (entry.contains("tapeStart")) {
            const Json& start = entry["tapeStart"];
            if (start.is_string()) {
                const std::string text = start.get<std::string>();
                info.dropFrame = text.find(';') != std::string::npos;
                info.tapeStart =
                    host::ParseTimecodeText(text, info.dropFrame, host::RateCodeOf(rate_))
                        .value_or(0);
            } else {
                info.tapeStart = start["frames"].get<int32_t>();
                info.dropFrame = start.contains("dropFrame") &&
                                 (start["dropFrame"].is_boolean() ? start["dropFrame"].get<bool>()
                                                                  : start["dropFrame"] != 0);
            }
        }
        files_[int16_t(entry["key"].get<int32_t>() & 0xFFFF)] = info;
    }
}

void DocumentReader::ReadClips() {
    if (!document_.contains("clips")) {
        return;
    }
    for (const Json& entry : document_["clips"]) {
        ClipInfo info;
        info.file = entry["file"].get<int32_t>();
        info.sourceIn = entry.value("sourceIn", 0);
        if (entry.contains("speed")) {
            info.speed = entry["speed"].get<int16_t>();
        }
        clips_[int16_t(entry["key"].get<int32_t>() & 0xFFFF)] = info;
    }
}

std::vector<Record> DocumentReader::Records(const Json& track, bool levels, int full) const {
    std::vector<Record> records;
    if (!track.contains("records")) {
        return records;
    }
    for (const Json& entry : track["records"]) {
        Record record;
        record.clip = entry["clip"].get<int32_t>();
        record.in = entry["in"].get<int32_t>();
        record.out = entry["out"].get<int32_t>();
        if (levels && entry.contains("levels")) {
            ReadFades(entry["levels"], record.out - record.in, full, record);
        }
        record.keyType = entry.value("keyType", int16_t(0));
        if (entry.contains("effect")) {
            const Json& effect = entry["effect"];
            record.code = effect["code"].get<std::string>();
            if (effect.contains("options")) {
                std::string hex;
                for (char c : effect["options"].get<std::string>()) {
                    hex += c == ' ' ? "" : std::string(1, c);
                }
                record.direction = std::stoi(hex.substr(2, 2), nullptr, 16);
            } else {
                record.direction = effect.value("direction", 0);
            }
        }
        records.push_back(record);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.in < b.in; });
    return records;
}

void DocumentReader::ReadTracks() {
    if (!document_.contains("tracks")) {
        return;
    }
    std::vector<const Json*> tracks;
    for (const Json& track : document_["tracks"]) {
        tracks.push_back(&track);
    }
    // The export reads superimpose and audio tracks in the order of their numbers.
    std::stable_sort(tracks.begin(), tracks.end(), [](const Json* a, const Json* b) {
        return (*a)["key"].get<int32_t>() < (*b)["key"].get<int32_t>();
    });
    for (const Json* track : tracks) {
        const int32_t key = (*track)["key"].get<int32_t>();
        if (track->value("superimpose", false)) {
            superimpose_.push_back(Records(*track, true, kHighestLevel));
        } else if (track->contains("audio")) {
            const Json& audio = (*track)["audio"];
            const uint16_t mask = audio.is_object() && audio.contains("channels")
                                      ? audio["channels"].get<uint16_t>()
                                      : kDefaultChannels;
            sound_.emplace_back(mask, Records(*track, true, 10));
        } else if (key == kTrackA || key == kTrackB) {
            picture_[key] = Records(*track, false, 10);
        } else if (key == kTransitionTrack) {
            transitions_ = Records(*track, false, 10);
        }
    }
}

const FileInfo* DocumentReader::FileOf(int32_t clip) const {
    const auto found = clips_.find(clip);
    if (found == clips_.end()) {
        return nullptr;
    }
    const auto file = files_.find(int16_t(found->second.file & 0xFFFF));
    return file == files_.end() ? nullptr : &file->second;
}

/// The source a record of the clip shows at its start, as the export prints it: the tape's
/// start plus the frame the clip shows first.
std::optional<Source> DocumentReader::SourceOf(int32_t clip) const {
    const auto found = clips_.find(clip);
    if (clip < 0 || found == clips_.end()) {
        return std::nullopt;
    }
    const FileInfo* file = FileOf(clip);
    Source source;
    source.speed = found->second.speed;
    source.in = ShownSourceIn(found->second.sourceIn, source.speed) + (file ? file->tapeStart : 0);
    source.reel = file ? file->reel : "";
    return source;
}

/// The picture of tracks A and B as edits in record order.
void DocumentReader::AddPicture(std::vector<Edit>& edits) {
    struct Piece {
        Record record;
        int32_t in = 0;
        int32_t out = 0;
        std::optional<Transition> transition;
        bool black = false;
        int side = kTrackA;
        bool dropped = false;  // the outgoing clip of a transition, given by the transition
    };
    std::vector<Piece> pieces;
    for (int side = 0; side < 2; ++side) {
        for (const Record& record : picture_[side]) {
            if (record.clip >= 0 && record.out > record.in) {
                pieces.push_back(Piece{record, record.in, record.out, std::nullopt, false, side});
            }
        }
    }
    for (const Record& item : transitions_) {
        const bool dissolve = item.code.rfind("DISS", 0) == 0;
        const bool wipe = item.code.size() >= 4 && item.code[0] == 'W' && item.code[1] == 'I' &&
                          std::isdigit(static_cast<unsigned char>(item.code[2])) &&
                          std::isdigit(static_cast<unsigned char>(item.code[3]));
        if ((!dissolve && !wipe) || item.out <= item.in) {
            continue;  // the export cuts there
        }
        const bool fromA = item.direction == 0;
        Piece* outgoing = nullptr;
        Piece* incoming = nullptr;
        Piece* outgoingTail = nullptr;  // an outgoing record of its own that starts there
        for (Piece& piece : pieces) {
            if (piece.black || piece.dropped) {
                continue;
            }
            const bool pieceOnA = piece.side == kTrackA;
            if (pieceOnA == fromA && piece.in == item.in && piece.out > item.in &&
                !piece.transition) {
                outgoingTail = &piece;
            }
            if (pieceOnA == fromA && piece.in < item.in && piece.out > item.in) {
                if (outgoing == nullptr || piece.in > outgoing->in) {
                    outgoing = &piece;
                }
            }
            if (pieceOnA != fromA && piece.in <= item.in && piece.out > item.in &&
                !piece.transition) {
                if (incoming == nullptr || piece.in > incoming->in) {
                    incoming = &piece;
                }
            }
        }
        Transition transition;
        transition.kind = dissolve ? TransitionKind::Dissolve : TransitionKind::Wipe;
        transition.wipeNumber = wipe ? std::stoi(item.code.substr(2, 2)) : 0;
        transition.duration = item.out - item.in;
        transition.from = outgoing != nullptr ? Outgoing::Previous : Outgoing::Black;
        if (outgoing == nullptr && outgoingTail != nullptr) {
            // The outgoing source has a record of its own over the transition (as a list's
            // from-line gives it): the transition comes out of that source.
            if (std::optional<Source> given = SourceOf(outgoingTail->record.clip)) {
                transition.from = Outgoing::Given;
                transition.given = *given;
                transition.givenPicture = true;
            }
            outgoingTail->dropped = true;
        }
        if (const FileInfo* effect = FileOf(item.clip); effect != nullptr) {
            transition.effectName = effect->effectName;
        }
        if (outgoing != nullptr) {
            outgoing->out = item.in;
        }
        if (incoming != nullptr) {
            incoming->in = item.in;
            incoming->transition = transition;
        } else {
            Piece black;
            black.in = item.in;
            black.out = item.out;
            black.black = true;
            black.transition = transition;
            pieces.push_back(black);
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.in < b.in; });
    int32_t reached = 0;
    for (const Piece& piece : pieces) {
        if (piece.dropped) {
            continue;
        }
        if (piece.in > reached) {
            Edit black;
            black.place = "black at frame " + std::to_string(reached);
            black.recordIn = reached;
            black.recordOut = piece.in;
            black.picture = true;
            edits.push_back(black);
        }
        Edit edit;
        edit.place = "picture record at frame " + std::to_string(piece.record.in);
        if (!piece.black) {
            edit.source = SourceOf(piece.record.clip);
            if (edit.source && piece.in != piece.record.in) {
                edit.source->in += piece.in - piece.record.in;
            }
        }
        edit.recordIn = piece.in;
        edit.recordOut = piece.out;
        edit.picture = true;
        if (piece.transition) {
            edit.transition = *piece.transition;
        }
        // The sound of the record's clip over the record's own span is the edit's sound.
        for (auto& [mask, records] : sound_) {
            for (Record& record : records) {
                if (!piece.black && record.clip == piece.record.clip &&
                    record.in == piece.record.in && record.out == piece.record.out) {
                    edit.audio |= mask;
                    if (edit.gain.empty()) {
                        edit.gain = GainOf(record);
                    }
                    record.clip = -2;  // taken
                }
            }
        }
        edits.push_back(edit);
        reached = std::max(reached, piece.out);
    }
}

/// The records of one channel mask (in record order) that follow one another, cross-fading
/// where they overlap. A record that overlaps the one before it at full level on both sides
/// (neither fades), or that plays at full level over the sound a picture edit took on its
/// channels (`edits`), plays beside it, as a second sound on the same channels: it becomes
/// an edit of its own on a further track of the channels (the first one free from its start).
std::vector<Record> DocumentReader::WithoutSoundBeside(const std::vector<Record>& records,
                                                       uint16_t mask,
                                                       std::vector<Edit>& edits) const {
    std::vector<Record> following;
    std::vector<int32_t> besideReached;  // per further track, where its last record ends
    for (const Record& record : records) {
        const Record* previous = following.empty() ? nullptr : &following.back();
        const bool overPicturesSound =
            record.fadeIn == 0 && record.fadeOut == 0 &&
            std::any_of(edits.begin(), edits.end(), [&](const Edit& edit) {
                return edit.picture && (edit.audio & mask) != 0 && edit.recordIn < record.out &&
                       edit.recordOut > record.in;
            });
        if (!overPicturesSound && (previous == nullptr || previous->out <= record.in ||
                                   previous->fadeOut > 0 || record.fadeIn > 0)) {
            following.push_back(record);
            continue;
        }
        size_t track = 0;
        while (track < besideReached.size() && besideReached[track] > record.in) {
            ++track;
        }
        if (track == besideReached.size()) {
            besideReached.push_back(0);
        }
        besideReached[track] = record.out;
        Edit edit;
        edit.place = Place("sound", record);
        edit.source = SourceOf(record.clip);
        edit.recordIn = record.in;
        edit.recordOut = record.out;
        edit.audio = mask;
        edit.gain = GainOf(record);
        edit.besideTrack = int(track);
        edits.push_back(edit);
    }
    return following;
}

/// Sound of its own: per channel mask, the records in record order, cross-fading where they
/// overlap and fading from or to silence at their ends.
void DocumentReader::AddSound(std::vector<Edit>& edits) {
    std::map<uint16_t, std::vector<Record>> byMask;
    for (const auto& [mask, records] : sound_) {
        for (const Record& record : records) {
            if (record.clip >= 0 && record.out > record.in) {
                byMask[mask].push_back(record);
            }
            if (record.otherLevels && record.clip >= 0 &&
                (record.fadeIn > 0 || record.fadeOut > 0)) {
                warnings_.push_back(Place("sound", record) +
                                    ": its gain levels beside its fades are not kept");
            }
        }
    }
    for (auto& [mask, all] : byMask) {
        std::stable_sort(all.begin(), all.end(),
                         [](const Record& a, const Record& b) { return a.in < b.in; });
        std::vector<Record> records = WithoutSoundBeside(all, mask, edits);
        for (size_t i = 0; i < records.size(); ++i) {
            const Record& record = records[i];
            Edit edit;
            edit.place = Place("sound", record);
            edit.source = SourceOf(record.clip);
            edit.recordIn = record.in;
            edit.recordOut = record.out;
            edit.audio = mask;
            edit.gain = GainOf(record);
            const Record* previous = i > 0 ? &records[i - 1] : nullptr;
            const Record* next = i + 1 < records.size() ? &records[i + 1] : nullptr;
            if (previous != nullptr && previous->out > record.in) {
                edit.transition.kind = TransitionKind::Dissolve;
                edit.transition.duration = previous->out - record.in;
            } else if (record.fadeIn > 0) {
                edit.transition.kind = TransitionKind::Dissolve;
                edit.transition.duration = record.fadeIn;
                edit.transition.from = Outgoing::Black;
            }
            if (next != nullptr && next->in < record.out) {
                edit.recordOut = next->in;
                if (edit.recordOut <= edit.recordIn) {
                    continue;  // the next record takes its whole span
                }
            } else if (record.fadeOut > 0 && record.fadeOut < record.out - edit.recordIn) {
                edit.recordOut = record.out - record.fadeOut;
                edits.push_back(edit);
                Edit silence;
                silence.place = edit.place;
                silence.recordIn = edit.recordOut;
                silence.recordOut = record.out;
                silence.audio = mask;
                silence.transition.kind = TransitionKind::Dissolve;
                silence.transition.duration = record.fadeOut;
                edits.push_back(silence);
                continue;
            }
            edits.push_back(edit);
        }
    }
}

/// Keys over the picture edit each starts in; what no edit takes is a picture layer.
void DocumentReader::AddKeys(std::vector<Edit>& edits, Programme& programme) {
    for (size_t track = 0; track < superimpose_.size(); ++track) {
        std::vector<Overlay> layer;
        for (const Record& record : superimpose_[track]) {
            if (record.out <= record.in) {
                continue;
            }
            Edit* background = nullptr;
            if (track == 0) {
                for (Edit& edit : edits) {
                    if (edit.picture && edit.recordIn <= record.in && edit.recordOut > record.in &&
                        !edit.key) {
                        background = &edit;
                    }
                }
            }
            if (background != nullptr) {
                Key key;
                key.foreground = SourceOf(record.clip);
                key.recordIn = record.in;
                key.recordOut = record.out;
                key.fade = record.fadeIn > 0 ? record.fadeIn : record.fadeOut;
                key.fadeOut = record.fadeIn == 0 && record.fadeOut > 0;
                background->key = key;
                if (record.keyType != 0) {
                    background->keyType = record.keyType;
                }
                background->keyLevels = record.points;
            } else if (std::optional<Source> source = SourceOf(record.clip)) {
                layer.push_back(Overlay{
                    Place("superimpose", record), *source, record.in, record.out,
                    record.keyType != 0 ? std::optional<int16_t>(record.keyType) : std::nullopt,
                    record.points});
            }
        }
        if (!layer.empty()) {
            programme.layers.push_back(std::move(layer));
        }
    }
}

Programme DocumentReader::Read() {
    if (document_.contains("root")) {
        throw ImportError(file_, "root",
                          "a raw-form document cannot be converted: it gives chunks, not edits");
    }
    rate_ = document_["frameRate"].get<int>();
    if (rate_ != 24 && rate_ != 25 && rate_ != 30) {
        throw ImportError(file_, "frameRate",
                          "a timeline is converted at 24, 25 or 30 frames per second, not " +
                              std::to_string(rate_));
    }
    ReadFiles();
    ReadClips();
    ReadTracks();
    Programme programme;
    programme.name = document_.value("name", std::string());
    programme.frameRate = int16_t(rate_);
    std::vector<Edit> edits;
    AddPicture(edits);
    AddKeys(edits, programme);
    AddSound(edits);
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.recordIn < b.recordIn; });
    // The tapes' frame code mode follows the first picture edit's tape.
    for (const Record& record : picture_[kTrackA]) {
        if (const FileInfo* file = FileOf(record.clip); file != nullptr) {
            programme.dropFrame = file->dropFrame && rate_ == 30;
            break;
        }
    }
    // Black past the last record: the writers carry it as a last black edit or gap.
    programme.end = std::max(document_.value("end", int32_t(0)), int32_t(0));
    programme.edits = std::move(edits);
    return programme;
}

}  // namespace

Programme ProgrammeOfDocument(const nlohmann::json& document, const std::string& file,
                              std::vector<std::string>& warnings) {
    return DocumentReader(document, file, warnings).Read();
}

}  // namespace cli::importing
