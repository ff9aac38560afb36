// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Edits of a list checked for record times that run backwards or overlap on a track, and
// put in record order.
#include "import/record_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <list>
#include <map>

#include "import/import_error.h"

namespace cli::importing {

namespace {

constexpr uint16_t kPictureTrack = 16;
constexpr std::array<uint16_t, 5> kTracks = {kPictureTrack, kAudio1, kAudio2, kAudio3, kAudio4};

uint16_t TracksOf(const Edit& edit) {
    return uint16_t((edit.picture ? kPictureTrack : 0) | edit.audio);
}

std::string TrackName(uint16_t track) {
    switch (track) {
        case kPictureTrack:
            return "V";
        case kAudio1:
            return "A1";
        case kAudio2:
            return "A2";
        case kAudio3:
            return "A3";
        default:
            return "A4";
    }
}

/// The span an edit takes on its tracks: with a key, the key's span as well.
int32_t SpanIn(const Edit& edit) {
    return edit.key ? std::min(edit.recordIn, edit.key->recordIn) : edit.recordIn;
}

int32_t SpanOut(const Edit& edit) {
    return edit.key ? std::max(edit.recordOut, edit.key->recordOut) : edit.recordOut;
}

Edit WithTracks(Edit edit, uint16_t tracks) {
    edit.picture = (tracks & kPictureTrack) != 0;
    edit.audio = uint16_t(tracks & ~kPictureTrack);
    if (!edit.picture) {
        edit.key.reset();
    }
    return edit;
}

/// The part of an earlier edit that a later one leaves: `earlier` cut to [in, out).
Edit Part(const Edit& earlier, int32_t in, int32_t out) {
    Edit part = earlier;
    if (in > earlier.recordIn) {
        const int32_t skipped = in - earlier.recordIn;
        if (part.source) {
            const int32_t speed = part.source->speed.value_or(0);
            part.source->in += speed == 0 ? skipped : int32_t(int64_t(skipped) * speed / 100);
        }
        part.transition = Transition{};
    }
    part.recordIn = in;
    part.recordOut = out;
    part.transition.duration = std::min(part.transition.duration, out - in);
    part.key.reset();
    return part;
}

/// The edits kept so far, in the order the list gives them (an edit that gives way is replaced,
/// where it stood, by what is left of it; a new edit goes at the end), with an index per track
/// of the kept edits that take time there. On one track those spans never overlap: each new
/// edit makes the earlier ones give way where it lies on its tracks. So the edits a new one
/// meets are found in the index, not by looking at every edit kept.
class KeptEdits {
  public:
    /// Makes room for `later` among the edits kept so far: each earlier edit gives way on the
    /// tracks it shares with `later`, over the span `later` takes; then keeps `later`.
    void Add(Edit later, std::vector<std::string>& warnings) {
        for (const Place place : Meeting(later)) {
            GiveWay(place, later, warnings);
        }
        if (!list_.empty() && list_.back().label > UINT64_MAX - kSpacing) {
            Relabel();
        }
        const uint64_t last = list_.empty() ? 0 : list_.back().label;
        list_.push_back({std::move(later), last + kSpacing});
        Index(std::prev(list_.end()));
    }

    /// The edits in the order they were kept.
    std::vector<Edit> Take() {
        std::vector<Edit> edits;
        edits.reserve(list_.size());
        for (Kept& kept : list_) {
            edits.push_back(std::move(kept.edit));
        }
        list_.clear();
        return edits;
    }

  private:
    struct Kept {
        Edit edit;
        uint64_t label;  // increases along the list
    };
    using Place = std::list<Kept>::iterator;
    static constexpr uint64_t kSpacing = uint64_t(1) << 24;

    /// The kept edits that share a track with `later` and overlap its span, in list order.
    std::vector<Place> Meeting(const Edit& later) const {
        const uint16_t tracks = TracksOf(later);
        const int32_t in = SpanIn(later);
        const int32_t out = SpanOut(later);
        std::vector<Place> meeting;
        for (size_t t = 0; t < kTracks.size(); ++t) {
            if ((tracks & kTracks[t]) == 0) {
                continue;
            }
            const std::map<int32_t, Place>& starts = byStart_[t];
            auto it = starts.upper_bound(in);
            if (it != starts.begin()) {
                --it;  // the one edit that may start at or before `in` and reach past it
            }
            for (; it != starts.end() && it->first < out; ++it) {
                if (SpanOut(it->second->edit) > in) {
                    meeting.push_back(it->second);
                }
            }
        }
        std::sort(meeting.begin(), meeting.end(),
                  [](Place a, Place b) { return a->label < b->label; });
        meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
        return meeting;
    }

    /// An edit with no span takes no time on its tracks, and never gives way.
    static bool TakesTime(const Edit& edit) { return SpanIn(edit) != SpanOut(edit); }

    void Index(Place place) {
        if (!TakesTime(place->edit)) {
            return;
        }
        const uint16_t tracks = TracksOf(place->edit);
        for (size_t t = 0; t < kTracks.size(); ++t) {
            if ((tracks & kTracks[t]) != 0) {
                byStart_[t][SpanIn(place->edit)] = place;
            }
        }
    }

    void Unindex(Place place) {
        if (!TakesTime(place->edit)) {
            return;
        }
        const uint16_t tracks = TracksOf(place->edit);
        for (size_t t = 0; t < kTracks.size(); ++t) {
            if ((tracks & kTracks[t]) != 0) {
                byStart_[t].erase(SpanIn(place->edit));
            }
        }
    }

    /// Spreads the labels out again when two neighbours have none left between them.
    void Relabel() {
        uint64_t label = 0;
        for (Kept& kept : list_) {
            label += kSpacing;
            kept.label = label;
        }
    }

    /// Puts `edit` into the list before `next`, after `previousLabel`.
    Place InsertBefore(Place next, uint64_t previousLabel, Edit edit) {
        const uint64_t nextLabel = next == list_.end() ? previousLabel + 2 * kSpacing : next->label;
        if (nextLabel - previousLabel < 2) {
            Relabel();
            const uint64_t before = next == list_.begin() ? 0 : std::prev(next)->label;
            return InsertBefore(next, before, std::move(edit));
        }
        const Place place =
            list_.insert(next, {std::move(edit), previousLabel + (nextLabel - previousLabel) / 2});
        Index(place);
        return place;
    }

    /// The earlier edit at `place` gives way to `later` on the tracks they share: it is
    /// replaced, where it stands, by its part on its other tracks and its parts before and
    /// after `later`.
    void GiveWay(Place place, const Edit& later, std::vector<std::string>& warnings) {
        const uint16_t tracks = TracksOf(later);
        const int32_t in = SpanIn(later);
        const int32_t out = SpanOut(later);
        Unindex(place);
        const Edit earlier = std::move(place->edit);
        const uint16_t shared = TracksOf(earlier) & tracks;
        warnings.push_back(later.place + ": overlaps the edit at " + earlier.place +
                           ", which gives way to it");
        std::vector<Edit> parts;
        if (const uint16_t rest = TracksOf(earlier) & ~tracks; rest != 0) {
            parts.push_back(WithTracks(earlier, rest));
        }
        const Edit cut = WithTracks(earlier, shared);
        if (cut.key && (cut.recordIn < in || cut.recordOut > out)) {
            warnings.push_back(earlier.place + ": its key is left out where it gives way");
        }
        if (cut.recordIn < in) {
            parts.push_back(Part(cut, cut.recordIn, std::min(in, cut.recordOut)));
        }
        if (cut.recordOut > out) {
            parts.push_back(Part(cut, std::max(out, cut.recordIn), cut.recordOut));
        }
        uint64_t previousLabel = place == list_.begin() ? 0 : std::prev(place)->label;
        const Place next = list_.erase(place);
        for (Edit& part : parts) {
            previousLabel = InsertBefore(next, previousLabel, std::move(part))->label;
        }
    }

    std::list<Kept> list_;
    std::array<std::map<int32_t, Place>, kTracks.size()> byStart_;
};

}  // namespace

std::vector<Edit> InRecordOrder(std::vector<Edit> edits, bool lenient, const std::string& file,
                                std::vector<std::string>& warnings) {
    std::array<int32_t, kTracks.size()> lastIn;
    std::array<int32_t, kTracks.size()> lastOut;
    lastIn.fill(std::numeric_limits<int32_t>::min());
    lastOut.fill(std::numeric_limits<int32_t>::min());
    std::array<std::string, kTracks.size()> lastPlace;
    std::vector<Edit> kept;
    KeptEdits lenientlyKept;
    for (Edit& edit : edits) {
        std::string fault;
        for (size_t t = 0; t < kTracks.size() && fault.empty(); ++t) {
            if ((TracksOf(edit) & kTracks[t]) == 0) {
                continue;
            }
            if (SpanIn(edit) < lastIn[t]) {
                fault = "the record time runs backwards on " + TrackName(kTracks[t]) +
                        ": it starts before the edit at " + lastPlace[t];
            } else if (SpanIn(edit) < lastOut[t]) {
                fault = "the edit overlaps the edit at " + lastPlace[t] + " on " +
                        TrackName(kTracks[t]);
            }
        }
        if (!fault.empty() && !lenient) {
            throw ImportError(file, edit.place, fault + " (--lenient keeps the later edit)");
        }
        for (size_t t = 0; t < kTracks.size(); ++t) {
            if ((TracksOf(edit) & kTracks[t]) != 0) {
                lastIn[t] = SpanIn(edit);
                lastOut[t] = SpanOut(edit);
                lastPlace[t] = edit.place;
            }
        }
        if (!lenient) {
            kept.push_back(std::move(edit));
            continue;
        }
        if (!fault.empty()) {
            warnings.push_back(edit.place + ": " + fault + "; kept as the list's order says");
        }
        lenientlyKept.Add(std::move(edit), warnings);
    }
    if (lenient) {
        kept = lenientlyKept.Take();
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Edit& a, const Edit& b) { return a.recordIn < b.recordIn; });
    return kept;
}

}  // namespace cli::importing
