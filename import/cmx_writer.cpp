// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A programme of edits written as a CMX 3600 edit decision list.
#include "import/cmx_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "host/host.h"
#include "import/document_text.h"

namespace cli::importing {

namespace {

constexpr size_t kReelColumnWidth = 8;
constexpr size_t kChannelWidth = 5;
constexpr size_t kTypeWidth = 4;
constexpr size_t kDurationWidth = 3;
constexpr const char* kLineEnd = "\r\n";
constexpr int16_t kUnityGain = 10;  // 0 dB

std::string Padded(std::string text, size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

/// The channel field of an edit and the AUD line its channels 3 and 4 need ("" for none).
std::pair<std::string, std::string> ChannelFields(bool picture, uint16_t audio) {
    const uint16_t low = audio & (kAudio1 | kAudio2);
    std::string field;
    if (picture) {
        field = low == kAudio1               ? "B"
                : low == kAudio2             ? "A2/V"
                : low == (kAudio1 | kAudio2) ? "AA/V"
                                             : "V";
    } else {
        field = low == kAudio1               ? "A"
                : low == kAudio2             ? "A2"
                : low == (kAudio1 | kAudio2) ? "AA"
                                             : "NONE";
    }
    std::string aud;
    if ((audio & kAudio3) != 0 && (audio & kAudio4) != 0) {
        aud = "AUD  3    4";
    } else if ((audio & kAudio3) != 0) {
        aud = "AUD  3";
    } else if ((audio & kAudio4) != 0) {
        aud = "AUD  4";
    }
    return {field, aud};
}

/// The frames of source an edit plays at its speed over `length` record frames.
int32_t SourceLength(int32_t length, const std::optional<int16_t>& speed) {
    if (!speed) {
        return length;
    }
    return int32_t(std::llround(double(length) * *speed / 100.0));
}

/// Whether key levels are no more than one fade: off and fully on only, not off at both ends.
bool IsOneFade(const std::vector<LevelPoint>& levels) {
    if (levels.empty()) {
        return true;
    }
    const bool onlyOffAndOn =
        std::all_of(levels.begin(), levels.end(),
                    [](const LevelPoint& point) { return point.level == 0 || point.level == 10; });
    return onlyOffAndOn && !(levels.front().level == 0 && levels.back().level == 0);
}

/// The fade of a key's levels over `length` frames: the frames a rise from 0 at its start
/// takes to reach the highest level, else those of a fall to 0 at its end.
std::pair<int32_t, bool> FadeOfLevels(const std::vector<LevelPoint>& levels, int32_t length) {
    if (levels.empty()) {
        return {0, false};
    }
    int16_t highest = 0;
    for (const LevelPoint& point : levels) {
        highest = std::max(highest, point.level);
    }
    if (levels.front().level == 0 && levels.front().at <= 0) {
        for (const LevelPoint& point : levels) {
            if (point.level == highest) {
                return {point.at, false};
            }
        }
    }
    if (levels.back().level == 0 && levels.back().at >= length) {
        for (size_t i = levels.size(); i > 0; --i) {
            if (levels[i - 1].level == highest) {
                return {length - levels[i - 1].at, true};
            }
        }
    }
    return {0, false};
}

/// Whether a sound edit plays over a picture edit's sound on its channels: a list plays
/// the picture's, so the other is sound beside it (whether or not it was read as such).
bool OverPicturesSound(const Edit& sound, const std::vector<Edit>& edits) {
    return !sound.picture && sound.audio != 0 &&
           std::any_of(edits.begin(), edits.end(), [&](const Edit& edit) {
               return edit.picture && (edit.audio & sound.audio) != 0 &&
                      edit.recordIn < sound.recordOut && edit.recordOut > sound.recordIn;
           });
}

/// Sound that plays beside other sound of its channels, kept where it plays alone: a CMX
/// 3600 list plays one source on a channel at a time. Returns the pieces (none when it is
/// covered throughout; a piece after its start is a cut) and warns of what is left out,
/// with its record times (`timecode` writes them).
std::vector<Edit> BesidePieces(const Edit& beside, const std::vector<Edit>& edits,
                               const std::function<std::string(int32_t)>& timecode,
                               std::vector<std::string>& warnings) {
    std::vector<std::pair<int32_t, int32_t>> covered;
    for (const Edit& other : edits) {
        if (&other != &beside && !other.besideTrack && (other.audio & beside.audio) != 0 &&
            other.recordIn < beside.recordOut && other.recordOut > beside.recordIn) {
            covered.emplace_back(std::max(other.recordIn, beside.recordIn),
                                 std::min(other.recordOut, beside.recordOut));
        }
    }
    std::sort(covered.begin(), covered.end());
    std::vector<Edit> pieces;
    std::string leftOut;
    int32_t at = beside.recordIn;
    auto keep = [&](int32_t out) {
        if (out > at) {
            Edit piece = beside;
            piece.besideTrack.reset();
            if (piece.source) {
                piece.source->in += SourceLength(at - beside.recordIn, piece.source->speed);
            }
            if (at != beside.recordIn) {
                piece.transition = Transition();
            }
            piece.recordIn = at;
            piece.recordOut = out;
            pieces.push_back(piece);
        }
    };
    for (const auto& [in, out] : covered) {
        keep(in);
        if (out > at) {
            leftOut += (leftOut.empty() ? "from " : " and from ") + timecode(std::max(in, at)) +
                       " to " + timecode(out);
        }
        at = std::max(at, out);
    }
    keep(beside.recordOut);
    if (!leftOut.empty()) {
        warnings.push_back(beside.place +
                           ": sound beside other sound of its channels is left out " + leftOut +
                           ", where they play together: a CMX 3600 list plays one source on a "
                           "channel at a time");
    }
    return pieces;
}

/// The programme as a list can hold it: sound beside other sound (and sound over a picture
/// edit's sound on its channels) cut to where it plays alone (in record order again), and a
/// picture layer that covers a key's whole time taken as that key, as it is the picture that
/// shows there (the key under it is left out).
Programme AsAListHoldsIt(const Programme& given,
                         const std::function<std::string(int32_t)>& timecode,
                         std::vector<std::string>& warnings) {
    Programme programme = given;
    std::vector<Edit> edits;
    for (const Edit& edit : given.edits) {
        if (!edit.picture && (edit.besideTrack || OverPicturesSound(edit, given.edits))) {
            for (Edit& piece : BesidePieces(edit, given.edits, timecode, warnings)) {
                edits.push_back(std::move(piece));
            }
        } else {
            edits.push_back(edit);
        }
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.recordIn < b.recordIn; });
    for (Edit& edit : edits) {
        if (!edit.key) {
            continue;
        }
        Key& key = *edit.key;
        for (std::vector<Overlay>& layer : programme.layers) {
            for (auto overlay = layer.begin(); overlay != layer.end(); ++overlay) {
                if (overlay->recordIn != key.recordIn || overlay->recordOut < key.recordOut) {
                    continue;
                }
                warnings.push_back(edit.place + ": the key under the picture layer at " +
                                   overlay->place +
                                   " is left out: a CMX 3600 list holds one key over each edit");
                key.foreground = overlay->source;
                const auto [fade, fadeOut] =
                    FadeOfLevels(overlay->levels, key.recordOut - key.recordIn);
                key.fade = fade;
                key.fadeOut = fadeOut;
                edit.keyType = overlay->keyType;
                edit.keyLevels = overlay->levels;
                layer.erase(overlay);
                break;
            }
        }
    }
    programme.layers.erase(
        std::remove_if(programme.layers.begin(), programme.layers.end(),
                       [](const std::vector<Overlay>& layer) { return layer.empty(); }),
        programme.layers.end());
    programme.edits = std::move(edits);
    return programme;
}

class ListWriter {
  public:
    ListWriter(const Programme& programme, const CmxWriteOptions& options,
               std::vector<std::string>& warnings)
        : programme_(programme),
          options_(options),
          warnings_(warnings),
          reelWidth_(std::max(kReelColumnWidth, options.reelLength)) {}

    std::string Write() {
        text_ += "TITLE: " + programme_.name + kLineEnd;
        text_ += std::string("FCM: ") + (programme_.dropFrame ? "DROP FRAME" : "NON-DROP FRAME") +
                 kLineEnd;
        for (size_t i = 0; i < programme_.edits.size(); ++i) {
            WriteEdit(i);
        }
        WriteBlackToTheEnd();
        if (!programme_.layers.empty()) {
            warnings_.push_back(std::to_string(programme_.layers.size()) +
                                " picture layer(s) above the programme are left out: a CMX 3600 "
                                "list holds one key over each edit");
        }
        return text_;
    }

  private:
    struct Line {
        std::string reel;  // as the list writes it
        bool picture = false;
        uint16_t audio = 0;
        std::string type = "C";
        int32_t duration = -1;  // none
        int32_t sourceIn = 0;
        int32_t sourceOut = 0;
        int32_t recordIn = 0;
        int32_t recordOut = 0;
        std::optional<int16_t> speed;
        std::string fullName;  // the source's name when the reel field cuts it
    };

    std::string Timecode(int32_t frames) const {
        std::string text = host::FormatTimecode(frames, programme_.dropFrame,
                                                host::RateCodeOf(programme_.frameRate));
        if (programme_.dropFrame) {
            text[8] = ';';
        }
        return text;
    }

    /// The reel field of a source: the reel the Sony list shows (the name up to its first
    /// space), other spaces and control characters as "_", cut to the reel length.
    std::string ReelField(const std::optional<Source>& source, std::string& fullName,
                          const std::string& place) {
        if (!source) {
            return "BL";
        }
        std::string name = ShownReelName(source->reel);
        for (char& c : name) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte <= ' ' || byte >= 0x7F) {
                c = '_';
            }
        }
        if (name.empty()) {
            name = "AX";
            if (!warnedUnnamed_) {
                warnings_.push_back(place + ": a source without a reel name is written as AX");
                warnedUnnamed_ = true;
            }
        }
        if (name.size() > options_.reelLength) {
            name.resize(options_.reelLength);
        }
        if (name != source->reel && !source->reel.empty()) {
            fullName = source->reel;
        }
        auto [as, first] = reelsAs_.try_emplace(name, source->reel);
        if (!first && as->second != source->reel) {
            warnings_.push_back(place + ": reels \"" + as->second + "\" and \"" + source->reel +
                                "\" are both written as \"" + name + "\"");
            as->second = source->reel;
        }
        return name;
    }

    Line LineOf(const std::optional<Source>& source, int32_t in, int32_t out, bool picture,
                uint16_t audio, const std::string& place) {
        Line line;
        line.reel = ReelField(source, line.fullName, place);
        line.picture = picture;
        line.audio = audio;
        line.recordIn = in;
        line.recordOut = out;
        if (source) {
            line.sourceIn = source->in;
            line.sourceOut = source->in + SourceLength(out - in, source->speed);
            if (source->speed && *source->speed == 0) {
                line.sourceOut = source->in + 1;  // a freeze frame shows one source frame
            }
            line.speed = source->speed;
        } else {
            line.sourceIn = 0;
            line.sourceOut = out - in;
        }
        return line;
    }

    void Emit(const std::string& number, const Line& line) {
        const auto [channels, aud] = ChannelFields(line.picture, line.audio);
        std::string text = number + (number.size() > 3 ? " " : "  ");
        text += Padded(line.reel, reelWidth_) + " ";
        text += Padded(channels, kChannelWidth) + " ";
        text += Padded(line.type, kTypeWidth) + " ";
        if (line.duration >= 0) {
            char duration[16];
            std::snprintf(duration, sizeof duration, "%03d", int(line.duration));
            text += Padded(duration, kDurationWidth) + " ";
        } else {
            text += std::string(kDurationWidth, ' ') + " ";
        }
        text += Timecode(line.sourceIn) + " " + Timecode(line.sourceOut) + " " +
                Timecode(options_.start + line.recordIn) + " " +
                Timecode(options_.start + line.recordOut);
        text_ += text + kLineEnd;
        if (line.speed) {
            char speed[32];
            std::snprintf(speed, sizeof speed, "%05.1f",
                          double(*line.speed) * programme_.frameRate / 100.0);
            text_ += "M2   " + Padded(line.reel, reelWidth_) + "       " + speed +
                     std::string(16, ' ') + Timecode(line.sourceIn) + kLineEnd;
        }
        if (!aud.empty()) {
            text_ += aud + kLineEnd;
        }
    }

    void Comments(const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            if (!line.fullName.empty()) {
                text_ += "* FROM CLIP NAME:  " + line.fullName + kLineEnd;
            }
        }
    }

    std::string NextNumber() {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", ++event_);
        return number;
    }

    /// The edit before `index` that the transition of edit `index` comes out of: the last
    /// edit of the same picture or sound that ends where it starts.
    const Edit* Previous(size_t index) const {
        const Edit& edit = programme_.edits[index];
        for (size_t i = index; i > 0; --i) {
            const Edit& before = programme_.edits[i - 1];
            const bool same =
                edit.picture ? before.picture : (!before.picture && before.audio == edit.audio);
            if (same) {
                return before.recordOut == edit.recordIn ? &before : nullptr;
            }
        }
        return nullptr;
    }

    void WriteEdit(size_t index) {
        const Edit& edit = programme_.edits[index];
        if ((!edit.picture && edit.audio == 0) || edit.recordOut <= edit.recordIn) {
            return;  // nothing a list's event can show
        }
        if (edit.audio != 0 &&
            std::any_of(edit.gain.begin(), edit.gain.end(),
                        [](const LevelPoint& point) { return point.level != kUnityGain; })) {
            warnings_.push_back(edit.place +
                                ": its gain levels are not kept: a CMX 3600 list has none");
        }
        std::vector<Line> lines;
        const std::string number = NextNumber();
        Line line = LineOf(edit.source, edit.recordIn, edit.recordOut, edit.picture, edit.audio,
                           edit.place);
        const Transition& transition = edit.transition;
        if (transition.kind != TransitionKind::Cut) {
            Line from;
            if (transition.from == Outgoing::Given) {
                from = LineOf(transition.given, edit.recordIn, edit.recordIn,
                              transition.givenPicture || edit.picture,
                              transition.givenPicture ? transition.givenAudio : edit.audio,
                              edit.place);
            } else if (const Edit* previous =
                           transition.from == Outgoing::Previous ? Previous(index) : nullptr;
                       previous != nullptr && previous->source) {
                Source at = *previous->source;
                at.in += SourceLength(previous->recordOut - previous->recordIn, at.speed);
                from = LineOf(at, edit.recordIn, edit.recordIn, previous->picture, previous->audio,
                              edit.place);
            } else {
                from = LineOf(std::nullopt, edit.recordIn, edit.recordIn, edit.picture, edit.audio,
                              edit.place);
            }
            from.sourceOut = from.sourceIn;
            Emit(number, from);
            lines.push_back(from);
            if (transition.kind == TransitionKind::Wipe) {
                char type[16];
                std::snprintf(type, sizeof type, "W%03d", transition.wipeNumber % 1000);
                line.type = type;
            } else {
                line.type = "D";
            }
            line.duration = transition.duration;
        }
        if (edit.key && transition.kind == TransitionKind::Cut) {
            line.type = "K B";
        }
        Emit(number, line);
        lines.push_back(line);
        if (edit.key) {
            const Key& key = *edit.key;
            const std::string keyNumber = transition.kind == TransitionKind::Cut ? number : "";
            if (transition.kind != TransitionKind::Cut) {
                // A key over a transition's edit is an event of its own whose background
                // line is the edit from the key's start.
                Comments(lines);
                lines.clear();
                const std::string own = NextNumber();
                std::optional<Source> rest = edit.source;
                if (rest) {
                    rest->in += SourceLength(key.recordIn - edit.recordIn, rest->speed);
                }
                Line background =
                    LineOf(rest, key.recordIn, edit.recordOut, true, edit.audio, edit.place);
                background.type = "K B";
                Emit(own, background);
                lines.push_back(background);
                WriteKey(own, edit, edit.place, lines);
            } else {
                WriteKey(keyNumber, edit, edit.place, lines);
            }
        }
        if (!transition.effectName.empty()) {
            text_ += "* EFFECT NAME: " + transition.effectName + kLineEnd;
        }
        Comments(lines);
    }

    /// Black from the last edit to the programme's end, as a BL event, so that a reader
    /// finds the programme's whole length.
    void WriteBlackToTheEnd() {
        int32_t reached = 0;
        for (const Edit& edit : programme_.edits) {
            reached = std::max(reached, edit.recordOut);
            if (edit.key) {
                reached = std::max(reached, edit.key->recordOut);
            }
        }
        if (programme_.end > reached) {
            Emit(NextNumber(), LineOf(std::nullopt, reached, programme_.end, true, 0, "end"));
        }
    }

    void WriteKey(const std::string& number, const Edit& edit, const std::string& place,
                  std::vector<Line>& lines) {
        const Key& key = *edit.key;
        if (edit.keyType && *edit.keyType != 0) {
            warnings_.push_back(place + ": the key type " + std::to_string(*edit.keyType) +
                                " is not kept: a CMX 3600 list has none");
        }
        if (!IsOneFade(edit.keyLevels)) {
            warnings_.push_back(place +
                                ": the key's levels are kept as its fade alone: a CMX 3600 "
                                "list has no other levels");
        }
        Line line = LineOf(key.foreground, key.recordIn, key.recordOut, true, 0, place);
        line.type = key.fadeOut ? "KO" : "K";
        line.duration = key.fade;
        Emit(number, line);
        lines.push_back(line);
    }

    const Programme& programme_;
    const CmxWriteOptions& options_;
    std::vector<std::string>& warnings_;
    const size_t reelWidth_;
    std::string text_;
    int event_ = 0;
    bool warnedUnnamed_ = false;
    std::map<std::string, std::string> reelsAs_;  // reel field -> the source name it stands for
};

}  // namespace

std::string WriteCmx(const Programme& programme, const CmxWriteOptions& options,
                     std::vector<std::string>& warnings) {
    const auto timecode = [&](int32_t frames) {
        std::string text = host::FormatTimecode(options.start + frames, programme.dropFrame,
                                                host::RateCodeOf(programme.frameRate));
        if (programme.dropFrame) {
            text[8] = ';';
        }
        return text;
    };
    const Programme held = AsAListHoldsIt(programme, timecode, warnings);
    return ListWriter(held, options, warnings).Write();
}

}  // namespace cli::importing
