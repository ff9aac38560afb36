// ex-sony importers
// Edits of a list checked for record times that run backwards or overlap on a track, and
// put in record order.
#include "import/record_order.h"

#include <algorithm>
#include <array>
#include <limits>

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

/// Makes room for `later` among the edits kept so far: each earlier edit gives way on the
/// tracks it shares with `later`, over the span `later` takes.
void GiveWay(std::vector<Edit>& kept, const Edit& later, std::vector<std::string>& warnings) {
    const uint16_t tracks = TracksOf(later);
    const int32_t in = SpanIn(later);
    const int32_t out = SpanOut(later);
    std::vector<Edit> result;
    result.reserve(kept.size() + 2);
    for (Edit& earlier : kept) {
        const uint16_t shared = TracksOf(earlier) & tracks;
        if (shared == 0 || SpanOut(earlier) <= in || SpanIn(earlier) >= out ||
            SpanIn(earlier) == SpanOut(earlier)) {
            result.push_back(std::move(earlier));
            continue;
        }
        warnings.push_back(later.place + ": overlaps the edit at " + earlier.place +
                           ", which gives way to it");
        if (const uint16_t rest = TracksOf(earlier) & ~tracks; rest != 0) {
            result.push_back(WithTracks(earlier, rest));
        }
        const Edit cut = WithTracks(earlier, shared);
        if (cut.key && (cut.recordIn < in || cut.recordOut > out)) {
            warnings.push_back(earlier.place + ": its key is left out where it gives way");
        }
        if (cut.recordIn < in) {
            result.push_back(Part(cut, cut.recordIn, std::min(in, cut.recordOut)));
        }
        if (cut.recordOut > out) {
            result.push_back(Part(cut, std::max(out, cut.recordIn), cut.recordOut));
        }
    }
    result.push_back(later);
    kept = std::move(result);
}

}  // namespace

std::vector<Edit> InRecordOrder(std::vector<Edit> edits, bool lenient, const std::string& file,
                                std::vector<std::string>& warnings) {
    std::array<int32_t, kTracks.size()> lastIn;
    std::array<int32_t, kTracks.size()> lastOut;
    lastIn.fill(std::numeric_limits<int32_t>::min());
    lastOut.fill(std::numeric_limits<int32_t>::min());
    std::array<std::string, kTracks.size()> lastPlace;
    std::vector<Edit> kept;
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
        GiveWay(kept, edit, warnings);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Edit& a, const Edit& b) { return a.recordIn < b.recordIn; });
    return kept;
}

}  // namespace cli::importing
