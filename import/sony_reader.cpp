// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Importing a Sony BVE list (with its B-roll list) as a timeline document.
#include "import/sony_reader.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>

#include "import/import_error.h"
#include "import/record_order.h"
#include "import/timeline_builder.h"

namespace cli {

namespace {

using importing::Edit;
using importing::LevelPoint;
using importing::Outgoing;
using importing::Programme;
using importing::SonyDocument;
using importing::SonyEditLine;
using importing::SonyEvent;
using importing::SonyLineKind;
using importing::SonyList;
using importing::SonyTransition;
using importing::Source;
using importing::TransitionKind;

// This is compared with the reel name, which a REEL note can set, and not with the id in columns
// 4-6.
constexpr const char* kBrollReel = "B.REEL";
constexpr uint16_t kPictureChannel = importing::kSonyV;
// Bits 1, 2, 4 and 8, kSonyA1 to kSonyA4; the picture bit, 16, falls outside the mask.
constexpr uint16_t kSoundChannels = 0x0F;
// At this level and without level notes, AddKey writes no level points.
constexpr int kFullKeyLevel = 10;

/// One dub of the B-roll list: B reel times [recordIn, recordOut) hold the reel's source
/// from sourceIn on.
struct Dub {
    std::string reel;
    int32_t sourceIn = 0;
    int32_t recordIn = 0;
    int32_t recordOut = 0;
};

bool IsBrollReel(const SonyEditLine& line) {
    return !line.black && line.reel == kBrollReel;
}

// Rewrites lines that play from the B reel so that they play from the reel that was dubbed onto
// it. The dubs are gathered once, in the constructor; Resolve then edits lines in place. It keeps
// a reference to the warnings, which must outlive it.
class BrollResolver {
  public:
    BrollResolver(const std::optional<SonyList>& brollList, const SonyList& list,
                  std::vector<std::string>& warnings)
        : warnings_(warnings) {
        // The B-roll document after the main one, or the one of the B-roll file.
        const SonyList& from = brollList ? *brollList : list;
        // A B-roll list that was passed in counts even with no events: its B.REEL lines then get
        // the "lies in no dub" warning, each on its own, instead of the single "no B-roll list"
        // one.
        have_ = brollList.has_value();
        // In a B-roll list of its own the dubs start at document 0; in the main list document 0
        // holds the programme, so the search starts at 1.
        for (size_t i = brollList ? 0 : 1; i < from.documents.size(); ++i) {
            for (const SonyEvent& event : from.documents[i].events) {
                const SonyEditLine& line = event.Main();
                // The values are copied, so the dubs stay valid when WithBrollResolved cuts the
                // documents they came from.
                dubs_.push_back(Dub{line.reel, line.sourceIn, line.recordIn, line.recordOut});
            }
            have_ = true;
        }
    }

    void Resolve(SonyEditLine& line, int32_t at) {
        if (!IsBrollReel(line)) {
            return;
        }
        if (!have_) {
            // The missing list is reported at the first B.REEL line only; later ones stay on
            // B.REEL silently.
            if (!warned_) {
                warnings_.push_back(LinePlace(line.line) +
                                    ": B.REEL is used and there is no B-roll list (--broll "
                                    "LIST.BREEL): it stays a reel of its own");
                warned_ = true;
            }
            return;
        }
        const int32_t shown = line.sourceIn;
        // The line's source in point alone picks the dub, and the first match wins where dubs
        // overlap.
        for (const Dub& dub : dubs_) {
            // The range is half-open: a dub at 100 to 150 holds 149 but not 150. The second test
            // lets a dub of no length, 100 to 100, still match a line that starts at 100.
            if (shown >= dub.recordIn &&
                (shown < dub.recordOut || (shown == dub.recordOut && dub.recordIn == shown))) {
                // Moves B reel time to the dubbed reel's time. For a dub with source 5000 recorded
                // at 100 the shift is 4900, so a line using 120 to 140 becomes 5020 to 5040.
                const int32_t shift = dub.sourceIn - dub.recordIn;
                line.reel = dub.reel;
                // The id belonged to the B reel, so it must not stay beside the new reel name.
                line.reelId.clear();
                line.sourceIn += shift;
                line.sourceOut += shift;
                return;
            }
        }
        (void)at;
        warnings_.push_back(LinePlace(line.line) + ": B.REEL source " + std::to_string(shown) +
                            " lies in no dub of the B-roll list: it stays on B.REEL");
    }

  private:
    std::vector<std::string>& warnings_;
    std::vector<Dub> dubs_;
    bool have_ = false;
    bool warned_ = false;
};

// Black has no source and gives an empty result, so callers that dereference it must rule out
// black first, as AddTransition and AddHidden do.
std::optional<Source> SourceOf(const SonyEditLine& line) {
    if (line.black) {
        return std::nullopt;
    }
    Source source;
    source.reel = line.reel;
    source.in = line.sourceIn;
    // A speed of 0 is not copied; the source then keeps its default speed.
    if (line.speed && *line.speed != 0) {
        source.speed = line.speed;
    }
    return source;
}

// Makes record times relative to recordIn: with recordIn 1000, a note at 1050 becomes a point at
// 50. The notes' order is kept, and a note before recordIn gives a negative time.
std::vector<LevelPoint> LevelsFrom(const std::vector<importing::SonyLevel>& notes,
                                   int32_t recordIn) {
    std::vector<LevelPoint> points;
    for (const importing::SonyLevel& note : notes) {
        points.push_back(LevelPoint{note.at - recordIn, int16_t(note.level)});
    }
    return points;
}

// Turns events into edits, kept in two lists: the events' own, and the sound that plays beside
// them. Add must be called in list order, since an event can lengthen a beside edit left by an
// earlier one. Take and TakeBeside move the lists out, so they belong after the last Add.
class ProgrammeBuilder {
  public:
    explicit ProgrammeBuilder(std::vector<std::string>& warnings) : warnings_(warnings) {}

    void Add(const SonyEvent& event) {
        const SonyEditLine& line = event.Main();
        Edit edit;
        edit.place = LinePlace(line.line);
        edit.source = SourceOf(line);
        edit.recordIn = line.recordIn;
        edit.recordOut = line.recordOut;
        edit.picture = (line.channels & kPictureChannel) != 0;
        edit.audio = uint16_t(line.channels & kSoundChannels);
        if (!edit.picture && edit.audio == 0) {
            warnings_.push_back(edit.place + ": the event has no channels, left out");
            return;
        }
        if (ContinuesBeside(event, edit)) {
            return;
        }
        AddTransition(event, line, edit);
        AddKey(event, line, edit);
        // This loop must follow AddKey, because AddHidden leaves a picture out unless edit.key is
        // set.
        for (const SonyEditLine& sub : event.lines) {
            if (sub.kind == SonyLineKind::Sub && (sub.channels & kPictureChannel) != 0) {
                AddHidden(sub, line, edit);
            }
        }
        if (!event.gains.empty()) {
            edit.gain = LevelsFrom(event.gains, line.recordIn);
        }
        edits_.push_back(std::move(edit));
        // Track numbers restart at 0 for each event. The edit has been moved away by now, so
        // AddSub works from the event line instead.
        besideCount_.clear();
        for (const SonyEditLine& sub : event.lines) {
            if (sub.kind == SonyLineKind::Sub) {
                AddSub(sub, line);
            }
        }
    }

    std::vector<Edit> Take() { return std::move(edits_); }
    /// The sub-events' sound, each on a track beside the edits' own.
    std::vector<Edit> TakeBeside() { return std::move(beside_); }

  private:
    void AddTransition(const SonyEvent& event, const SonyEditLine& line, Edit& edit) {
        if (line.transition != SonyTransition::Dissolve &&
            line.transition != SonyTransition::Wipe) {
            return;
        }
        importing::Transition& transition = edit.transition;
        transition.kind = line.transition == SonyTransition::Wipe ? TransitionKind::Wipe
                                                                  : TransitionKind::Dissolve;
        transition.wipeNumber = line.wipeNumber;
        transition.duration = line.duration;
        transition.effectName = event.effectName;
        // Without a from-line, the outgoing side keeps its default.
        if (const SonyEditLine* from = event.Find(SonyLineKind::From)) {
            if (from->black) {
                transition.from = Outgoing::Black;
            } else {
                transition.from = Outgoing::Given;
                // The dereference holds because the branch above has taken the black case.
                transition.given = *SourceOf(*from);
                transition.givenPicture = (from->channels & kPictureChannel) != 0;
                transition.givenAudio = uint16_t(from->channels & kSoundChannels);
            }
        }
    }

    void AddKey(const SonyEvent& event, const SonyEditLine& line, Edit& edit) {
        if (line.transition != SonyTransition::Key) {
            return;
        }
        // An event without a key line gets no key, so its picture sub-events are reported and left
        // out too.
        const SonyEditLine* keyLine = event.Find(SonyLineKind::Key);
        if (keyLine == nullptr) {
            return;
        }
        importing::Key key;
        key.foreground = SourceOf(*keyLine);
        key.recordIn = keyLine->recordIn;
        key.fade = keyLine->duration;
        key.fadeOut = keyLine->keyFadesOut;
        // A fade-out runs on after the key line's own record out: a line ending at 1100 with a
        // fade of 20 gives a key ending at 1120.
        key.recordOut = keyLine->recordOut + (key.fadeOut ? key.fade : 0);
        if (event.keyType) {
            edit.keyType = int16_t(*event.keyType);
        }
        if (!event.keyLevels.empty()) {
            edit.keyLevels = LevelsFrom(event.keyLevels, key.recordIn);
            // The last level note can lengthen the key but never shorten it. With the key at 1000
            // to 1100, a last note at 1150 is point 150 and moves the end to 1150.
            key.recordOut = std::max(key.recordOut, key.recordIn + edit.keyLevels.back().at);
        } else if (line.keyLevel != kFullKeyLevel) {
            // Without level notes the KB column gives the level the key fades to or from.
            const auto level = int16_t(line.keyLevel);
            const int32_t length = key.recordOut - key.recordIn;
            std::vector<LevelPoint>& points = edit.keyLevels;
            // A fade-in climbs from 0 and then holds: level 6, fade 10 and length 100 give 0 at 0,
            // 6 at 10 and 6 at 100.
            if (key.fade > 0 && key.fade < length && !key.fadeOut) {
                points = {{0, 0}, {key.fade, level}, {length, level}};
            } else if (key.fade > 0 && key.fade < length) {
                // The length already includes the added fade, so the drop starts at the key line's
                // own record out: 80 frames plus a fade of 20 give 6 at 0, 6 at 80 and 0 at 100.
                points = {{0, level}, {length - key.fade, level}, {length, 0}};
            } else {
                // With no fade, or one that is not shorter than the key, the level is constant.
                points = {{0, level}, {length, level}};
            }
        }
        edit.key = std::move(key);
    }

    /// Superimposed picture under the event's key, which covers it: the part within the
    /// event lies on the layer under the key.
    void AddHidden(const SonyEditLine& sub, const SonyEditLine& line, Edit& edit) {
        // The piece is clipped to the event line's span; if nothing is left (in >= out), it is
        // reported and dropped.
        const int32_t in = std::max(sub.recordIn, line.recordIn);
        const int32_t out = std::min(sub.recordOut, line.recordOut);
        if (!edit.key || sub.black || in >= out) {
            warnings_.push_back(LinePlace(sub.line) +
                                ": a picture sub-event with no key over it in its event is "
                                "left out");
            return;
        }
        importing::Key hidden;
        hidden.foreground = SourceOf(sub);
        // Frames cut from the head are skipped in the source as well: a piece recorded from 990
        // under an event from 1000 starts 10 source frames later.
        hidden.foreground->in += in - sub.recordIn;
        hidden.recordIn = in;
        hidden.recordOut = out;
        edit.hidden.push_back(std::move(hidden));
    }

    /// A cut to sound that goes on from where the sound of an earlier event's sub-event
    /// stops, on the same channels: one clip that the list shows partly under that event and
    /// partly as an event of its own. It lengthens that sub-event's record, so the clip stays
    /// one (and a B-roll dub of it covers both parts).
    bool ContinuesBeside(const SonyEvent& event, const Edit& edit) {
        // With a speed set, record length and source length can differ, and the sum below, which
        // finds where the source stops, would not hold.
        if (edit.picture || !edit.source || edit.source->speed ||
            edit.transition.kind != importing::TransitionKind::Cut || edit.key ||
            !event.gains.empty()) {
            return false;
        }
        for (Edit& beside : beside_) {
            // Both record and source must meet exactly. A beside edit at record 1000 to 1050 with
            // source in 200 stops at source 250, so an event on the same reel and channels at
            // record 1050 with source in 250 extends it.
            if (beside.audio == edit.audio && beside.recordOut == edit.recordIn && beside.source &&
                !beside.source->speed && beside.source->reel == edit.source->reel &&
                beside.source->in + (beside.recordOut - beside.recordIn) == edit.source->in) {
                beside.recordOut = edit.recordOut;
                return true;
            }
        }
        return false;
    }

    /// A further piece of sound plays with the event over the event's own span.
    void AddSub(const SonyEditLine& sub, const SonyEditLine& line) {
        if ((sub.channels & kPictureChannel) != 0) {
            return;  // laid under the key (AddHidden)
        }
        const std::string place = LinePlace(sub.line);
        if (sub.black || sub.channels == 0) {
            return;
        }
        Edit edit;
        edit.place = place;
        edit.source = SourceOf(sub);
        // The record span comes from the event line, while the reel and source in point come from
        // the sub-event.
        edit.recordIn = line.recordIn;
        edit.recordOut = line.recordOut;
        edit.audio = uint16_t(sub.channels & kSoundChannels);
        // Sound of the same channels as others under one event is a further track of theirs.
        int& besides = besideCount_[edit.audio];
        edit.besideTrack = besides++;
        beside_.push_back(std::move(edit));
    }

    std::vector<std::string>& warnings_;
    std::vector<Edit> edits_;
    std::vector<Edit> beside_;
    std::map<uint16_t, int> besideCount_;
};

std::string StartText(int32_t frames, const SonyList& list) {
    return importing::SonyTimecodeText(frames, list.rate, list.dropFrame);
}

}  // namespace

SonyList WithBrollResolved(SonyList list, const std::optional<SonyList>& brollList,
                           std::vector<std::string>& warnings) {
    // This must come before the resize below, since the constructor may read its dubs from the
    // list's later documents.
    BrollResolver resolver(brollList, list, warnings);
    if (list.documents.size() > 1) {
        // Only the programme is kept. When a separate B-roll list was passed in, a B-roll document
        // inside this list is dropped unread.
        list.documents.resize(1);
    }
    for (SonyDocument& document : list.documents) {
        for (SonyEvent& event : document.events) {
            const int32_t at = event.Main().recordIn;
            // From, key and sub-event lines can play from the B reel too, so the event line alone
            // is not enough.
            for (SonyEditLine& line : event.lines) {
                resolver.Resolve(line, at);
            }
        }
    }
    return list;
}

// Settles the rate, reads both lists, replaces B reel sources, builds the edits, and shifts them
// to start at 0 before the document is built. Warnings gather in the result throughout.
ImportResult ImportSony(const std::string& bytes, const std::string& documentName,
                        const SonyImportOptions& options) {
    ImportResult result;
    std::vector<std::string>& warnings = result.warnings;
    importing::SonyReadOptions read = options.read;
    // The length is given because a string made from the bare literal would end at its leading
    // NUL. A file of only NULs, spaces and line ends counts as empty, and so does one of no bytes.
    const bool emptyBroll = options.broll && options.broll->find_first_not_of(
                                                 std::string("\0 \r\n", 5)) == std::string::npos;
    // A rate set by the caller wins; the joint choice is made only when there are two lists with
    // content.
    if (!read.rate && options.broll && !emptyBroll) {
        // The B-roll list's dubs, padded by a few frames, often tell the rate when the main
        // list's edits on whole seconds do not.
        const ListRateChoice choice = importing::ChooseSonyRate(
            {{&bytes, documentName}, {&*options.broll, options.brollName}});
        read.rate = choice.rate;
        result.notes.push_back("the list and its B-roll list are " + choice.reason);
    }
    SonyList list = importing::ReadSonyList(bytes, documentName, read, warnings);
    if (!list.rateReason.empty()) {
        result.notes.push_back("the list is " + list.rateReason);
    }
    std::optional<SonyList> brollList;
    if (options.broll) {
        std::vector<std::string> brollWarnings;
        // Both lists must be at one rate, because Resolve compares their frame counts directly.
        read.rate = list.rate;
        if (emptyBroll) {
            // The export creates the B-roll file even when there is nothing to dub.
            brollList = SonyList{};
            brollList->documents.emplace_back();
        } else {
            brollList =
                importing::ReadSonyList(*options.broll, options.brollName, read, brollWarnings);
        }
        // Collected apart so that each can carry the B-roll file's name; the line numbers in them
        // refer to that file.
        for (const std::string& warning : brollWarnings) {
            warnings.push_back(options.brollName + ": " + warning);
        }
    }
    if (list.documents.front().broll) {
        warnings.push_back("the list is a B-roll list: it is read as a list of its own");
    }
    const std::string title = list.documents.front().title;
    list = WithBrollResolved(std::move(list), brollList, warnings);

    ProgrammeBuilder builder(warnings);
    for (const SonyEvent& event : list.documents.front().events) {
        builder.Add(event);
    }
    // Only the events' own edits are passed here. Beside edits share record time with their events
    // by design, so they join afterwards.
    std::vector<Edit> edits =
        importing::InRecordOrder(builder.Take(), options.lenient, documentName, warnings);
    for (Edit& edit : builder.TakeBeside()) {
        edits.push_back(std::move(edit));
    }
    // The sort is stable, so where edits start together the events' own stay ahead of the beside
    // sound, which was appended after them.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.recordIn < b.recordIn; });
    Programme programme;
    // A list with no title, or titled UNTITLED, is named after its file: "reels/show.lst" gives
    // "show".
    programme.name = title.empty() || title == "UNTITLED"
                         ? std::filesystem::path(documentName).stem().string()
                         : title;
    programme.frameRate = int16_t(list.rate);
    programme.dropFrame = list.sourceDropFrame;
    if (edits.empty()) {
        warnings.push_back("the list has no edits");
    } else {
        int32_t start = std::numeric_limits<int32_t>::max();
        for (const Edit& edit : edits) {
            // A key may start before its event, so it counts towards the earliest frame. Hidden
            // pictures need no check, being clipped to their event.
            start = std::min({start, edit.recordIn, edit.key ? edit.key->recordIn : start});
        }
        for (Edit& edit : edits) {
            // Level points are not shifted, as they are already relative to their edit or key.
            edit.recordIn -= start;
            edit.recordOut -= start;
            programme.end = std::max(programme.end, edit.recordOut);
            if (edit.key) {
                edit.key->recordIn -= start;
                edit.key->recordOut -= start;
            }
            for (importing::Key& hidden : edit.hidden) {
                hidden.recordIn -= start;
                hidden.recordOut -= start;
            }
        }
        // Keeps the record time that the shift removed: at rate 30 without drop-frame, a start of
        // 108000 reads "01:00:00:00".
        result.proposedStart = StartText(start, list);
    }
    programme.edits = std::move(edits);
    result.document = importing::BuildTimelineDocument(programme, documentName, warnings);
    return result;
}

}  // namespace cli
