// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The edits of an OpenTimelineIO track: its clips in record time, with its transitions
// turned into dissolves and wipes out of the clip before them.
#include "import/otio_edits.h"

#include <algorithm>

namespace cli::importing {

namespace {

int32_t Length(const OtioItem& item) {
    return item.out - item.in;
}

/// `frames` of record time as source frames at the source's speed.
int32_t SourceFrames(const Source& source, int32_t frames) {
    const int32_t speed = source.speed.value_or(0);
    return speed == 0 ? frames : int32_t(int64_t(frames) * speed / 100);
}

int32_t Limited(int32_t offset, int32_t room, const OtioTransition& transition, const char* what,
                std::vector<std::string>& warnings) {
    if (offset <= room) {
        return offset;
    }
    warnings.push_back(transition.path + ": its " + what + " (" + std::to_string(offset) +
                       " frames) does not fit beside it: cut to " + std::to_string(room));
    return room;
}

/// The edit of an item, which gives it its path, source and gain.
Edit EditOf(OtioItem& item, bool picture, uint16_t audio) {
    Edit edit;
    edit.place = std::move(item.path);
    // A source moved from is still there (has_value): the checks on the item before an
    // item's still hold.
    edit.source = std::move(item.source);
    edit.recordIn = item.in;
    edit.recordOut = item.out;
    edit.picture = picture;
    edit.audio = audio;
    edit.gain = std::move(item.gain);
    return edit;
}

/// The transition leading into `edit`: it starts `before` frames before the cut and lasts
/// `before` + `after`; the edit before it (when it comes out of a clip) ends at its start.
void LeadIn(Edit& edit, std::vector<Edit>& edits, const OtioTransition& transition, int32_t before,
            int32_t after, bool outOfClip, std::vector<std::string>& warnings) {
    edit.recordIn -= before;
    if (edit.source) {
        edit.source->in -= SourceFrames(*edit.source, before);
        if (edit.source->in < 0) {
            warnings.push_back(transition.path + ": the incoming clip starts " +
                               std::to_string(-edit.source->in) +
                               " frames before its source's first frame");
        }
    }
    edit.transition.kind = transition.kind;
    edit.transition.wipeNumber = transition.wipeNumber;
    edit.transition.effectName = transition.effectName;
    edit.transition.duration = before + after;
    edit.transition.from = outOfClip ? Outgoing::Previous : Outgoing::Black;
    if (outOfClip) {
        edits.back().recordOut -= before;
    }
}

}  // namespace

void AddEditsOfTrack(OtioTrack&& track, bool picture, uint16_t audio, std::vector<Edit>& edits,
                     std::vector<std::string>& warnings) {
    std::vector<OtioItem>& items = track.items;
    // An edit an item at most, and one for a last transition.
    if (edits.capacity() - edits.size() < items.size() + 1) {
        edits.reserve(edits.size() + items.size() + 1);
    }
    for (size_t k = 0; k < items.size(); ++k) {
        OtioItem& item = items[k];
        const OtioItem* previous = k > 0 ? &items[k - 1] : nullptr;
        const bool outOfClip = previous != nullptr && previous->source.has_value();
        if (!item.transitionIn) {
            if (item.source) {
                edits.push_back(EditOf(item, picture, audio));
            }
            continue;
        }
        const OtioTransition& transition = *item.transitionIn;
        if (!outOfClip && !item.source) {
            warnings.push_back(transition.path + ": a transition between gaps is left out");
            continue;
        }
        // Room before the cut: the item before it, or the time since the track's start.
        const int32_t room = previous != nullptr ? Length(*previous) : item.in;
        const int32_t before =
            Limited(transition.inOffset, room, transition, "in_offset", warnings);
        const int32_t after =
            Limited(transition.outOffset, Length(item), transition, "out_offset", warnings);
        Edit edit = EditOf(item, picture, audio);
        LeadIn(edit, edits, transition, before, after, outOfClip, warnings);
        edits.push_back(std::move(edit));
    }
    if (track.trailing && !items.empty() && items.back().source) {
        const OtioTransition& transition = *track.trailing;
        const OtioItem& last = items.back();
        const int32_t before =
            Limited(transition.inOffset, Length(last), transition, "in_offset", warnings);
        OtioItem black;
        black.path = transition.path;
        black.in = last.out;
        black.out = last.out + transition.outOffset;
        Edit edit = EditOf(black, picture, audio);
        LeadIn(edit, edits, transition, before, transition.outOffset, true, warnings);
        edits.push_back(std::move(edit));
    } else if (track.trailing) {
        warnings.push_back(track.trailing->path + ": a transition after a gap is left out");
    }
}

namespace {

bool SameSource(const std::optional<Source>& a, const std::optional<Source>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->reel == b->reel && a->in == b->in && a->speed == b->speed));
}

bool SameTransition(const Transition& a, const Transition& b) {
    return a.kind == b.kind && a.wipeNumber == b.wipeNumber && a.duration == b.duration &&
           a.from == b.from;
}

}  // namespace

std::vector<Edit> InRecordOrderWithSoundJoined(std::vector<Edit> edits) {
    // The order is worked out on the edits' indices, so each edit is moved once.
    std::vector<size_t> order(edits.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&edits](size_t a, size_t b) {
        return edits[a].recordIn < edits[b].recordIn;
    });
    std::vector<Edit> joined;
    joined.reserve(edits.size());
    for (const size_t i : order) {
        Edit& edit = edits[i];
        Edit* into = nullptr;
        if (!edit.picture && edit.audio != 0 && edit.source) {
            for (size_t i = joined.size(); i > 0 && into == nullptr; --i) {
                Edit& earlier = joined[i - 1];
                if (earlier.recordIn != edit.recordIn) {
                    break;  // in record order: no earlier edit starts here
                }
                if (earlier.recordOut == edit.recordOut && (earlier.audio & edit.audio) == 0 &&
                    earlier.besideTrack == edit.besideTrack &&
                    SameSource(earlier.source, edit.source) &&
                    SameTransition(earlier.transition, edit.transition) && !earlier.key) {
                    into = &earlier;
                }
            }
        }
        if (into != nullptr) {
            into->audio |= edit.audio;
            if (into->gain.empty()) {
                into->gain = std::move(edit.gain);  // a picture clip's sound gives its gain
            }
        } else {
            joined.push_back(std::move(edit));
        }
    }
    return joined;
}

std::vector<Overlay> OverlaysOfTrack(const OtioTrack& track, std::vector<std::string>& warnings) {
    std::vector<Overlay> overlays;
    bool warned = false;
    for (const OtioItem& item : track.items) {
        if (item.transitionIn && !warned) {
            warnings.push_back(item.transitionIn->path +
                               ": transitions on a superimposed track are made cuts");
            warned = true;
        }
        if (item.source) {
            overlays.push_back(
                Overlay{item.path, *item.source, item.in, item.out, item.keyType, item.keyLevels});
        }
    }
    return overlays;
}

}  // namespace cli::importing
