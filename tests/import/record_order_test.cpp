// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Lenient record order keeps what the list's own order says: on random lists of overlapping
// edits, the edits and warnings are those of the plain way of giving way, which looks at
// every edit kept for each new one.

#include "import/record_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli::importing::Edit;

// Packs the tracks into one mask, so that shared and remaining tracks come from plain bit
// operations: picture is bit 16 and sound the four bits below it. Picture with audio 3 gives 19.
// This needs audio to stay below 16, or a sound bit would be taken for picture.
uint16_t TracksOf(const Edit& edit) {
    return uint16_t((edit.picture ? 16 : 0) | edit.audio);
}

// The span covers the edit and its key together, as a key may start before its edit or end after
// it: an edit at 20-30 with a key at 15-40 spans 15-40. Overlap is judged on this span, while
// cutting is done on the edit's own times.
int32_t SpanIn(const Edit& edit) {
    return edit.key ? std::min(edit.recordIn, edit.key->recordIn) : edit.recordIn;
}

int32_t SpanOut(const Edit& edit) {
    return edit.key ? std::max(edit.recordOut, edit.key->recordOut) : edit.recordOut;
}

// The edit is taken by value, so the caller's copy stays whole and can be split into shared and
// remaining tracks. A key goes with the picture: without the picture bit it is dropped.
Edit WithTracks(Edit edit, uint16_t tracks) {
    edit.picture = (tracks & 16) != 0;
    edit.audio = uint16_t(tracks & ~16);
    if (!edit.picture) {
        edit.key.reset();
    }
    return edit;
}

Edit Part(const Edit& earlier, int32_t in, int32_t out) {
    Edit part = earlier;
    // A part that starts later than the edit must also start later in its source, by the skipped
    // frames times the speed in percent: 10 frames skipped at 50 move the source in by 5, at -100
    // by -10. No speed and a speed of 0 both move it frame for frame. The product is made in 64
    // bits so that it cannot overflow, and the division rounds towards zero.
    if (in > earlier.recordIn) {
        const int32_t skipped = in - earlier.recordIn;
        if (part.source) {
            const int32_t speed = part.source->speed.value_or(0);
            part.source->in += speed == 0 ? skipped : int32_t(int64_t(skipped) * speed / 100);
        }
        // The transition belongs to the edit's first frames, which this part has lost, so it goes
        // back to the default one.
        part.transition = cli::importing::Transition{};
    }
    part.recordIn = in;
    part.recordOut = out;
    // A transition may not outlast its part: one of 12 frames on a part of 5 becomes 5.
    part.transition.duration = std::min(part.transition.duration, out - in);
    part.key.reset();
    return part;
}

/// The plain way: every edit kept is looked at for each new one.
std::vector<Edit> PlainLenientOrder(const std::vector<Edit>& edits,
                                    std::vector<std::string>& warnings) {
    std::vector<Edit> kept;
    for (const Edit& later : edits) {
        const uint16_t tracks = TracksOf(later);
        const int32_t in = SpanIn(later);
        const int32_t out = SpanOut(later);
        std::vector<Edit> result;
        for (Edit& earlier : kept) {
            const uint16_t shared = TracksOf(earlier) & tracks;
            // Spans are half open, so an edit ending at 30 and one starting at 30 do not overlap.
            // An earlier edit whose span has no length is kept as it is, but a later one without
            // length still cuts: at 15 it splits an earlier 10-20 into 10-15 and 15-20.
            if (shared == 0 || SpanOut(earlier) <= in || SpanIn(earlier) >= out ||
                SpanIn(earlier) == SpanOut(earlier)) {
                result.push_back(std::move(earlier));
                continue;
            }
            warnings.push_back(later.place + ": overlaps the edit at " + earlier.place +
                               ", which gives way to it");
            // Tracks the later edit does not use keep the earlier edit at full length, with its
            // key if picture is among them. Only the shared tracks are cut below.
            if (const uint16_t rest = TracksOf(earlier) & ~tracks; rest != 0) {
                result.push_back(WithTracks(earlier, rest));
            }
            const Edit cut = WithTracks(earlier, shared);
            // Part drops the key, so this is said once if any piece is left over. An edit covered
            // completely goes without this second warning.
            if (cut.key && (cut.recordIn < in || cut.recordOut > out)) {
                warnings.push_back(earlier.place + ": its key is left out where it gives way");
            }
            // The min and max matter when only the key overlaps. If an edit at 20-30 with a key at
            // 12-40 meets a later one at 10-15, the piece after it runs from max(15, 20) to 30:
            // the whole edit, without its key.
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
    // The sort must be stable: edits with the same record in stay in the order they were kept, and
    // the comparison with InRecordOrder is by position.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Edit& a, const Edit& b) { return a.recordIn < b.recordIn; });
    return kept;
}

// One line of text for each edit, so that a mismatch prints readably. A missing speed and a speed
// of 0 read the same here.
std::string Describe(const Edit& e) {
    std::ostringstream out;
    out << e.place << " " << e.recordIn << "-" << e.recordOut << " tracks " << TracksOf(e);
    if (e.source) {
        out << " from " << e.source->reel << "@" << e.source->in << " speed "
            << e.source->speed.value_or(0);
    }
    out << " transition " << int(e.transition.kind) << "/" << e.transition.duration;
    if (e.key) {
        out << " key " << e.key->recordIn << "-" << e.key->recordOut;
    }
    return out.str();
}

std::vector<std::string> Described(const std::vector<Edit>& edits) {
    std::vector<std::string> lines;
    for (const Edit& e : edits) {
        lines.push_back(Describe(e));
    }
    return lines;
}

/// Edits over a short stretch of time, so that many overlap, on picture and sound tracks in
/// every mix, some with keys reaching past them, some of no length, some with speeds.
std::vector<Edit> RandomEdits(uint32_t seed) {
    std::mt19937 engine(seed);
    // The remainder is taken directly, not through a standard distribution, whose results differ
    // between libraries; a failing seed therefore gives the same list everywhere. n must not be 0.
    auto below = [&](uint32_t n) { return int32_t(engine() % n); };
    const int32_t count = 1 + below(40);
    const int32_t stretch = 10 + below(200);
    std::vector<Edit> edits;
    for (int32_t i = 0; i < count; ++i) {
        Edit edit;
        edit.place = "line " + std::to_string(i + 1);
        edit.recordIn = below(uint32_t(stretch));
        edit.recordOut = edit.recordIn + (below(8) == 0 ? 0 : 1 + below(40));
        edit.picture = below(3) != 0;
        edit.audio = uint16_t(below(16));
        // Each edit needs at least one track, since one without any would share nothing and so
        // never overlap.
        if (!edit.picture && edit.audio == 0) {
            edit.audio = 1;
        }
        if (below(5) != 0) {
            // The braces fix the order of the two draws, as initialisers in a braced list are
            // evaluated left to right; as function arguments they could be drawn in either order.
            edit.source = cli::importing::Source{"R" + std::to_string(below(5)), below(1000), {}};
            if (below(4) == 0) {
                edit.source->speed = int16_t(below(300) - 100);
            }
        }
        if (below(3) == 0) {
            edit.transition.kind = cli::importing::TransitionKind::Dissolve;
            edit.transition.duration = 1 + below(20);
        }
        if (edit.picture && below(5) == 0) {
            // The key starts up to 9 frames before the edit, which may be below zero, and is 0 to
            // 59 frames long, so it can end before the edit starts or reach well past its end.
            const int32_t in = edit.recordIn - below(10);
            edit.key = cli::importing::Key{{}, in, in + below(60), 0, false};
        }
        edits.push_back(edit);
    }
    return edits;
}

TEST(RecordOrder, LenientOrderOfRandomOverlappingListsIsThePlainOne) {
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        const std::vector<Edit> edits = RandomEdits(seed);
        std::vector<std::string> plainWarnings;
        const std::vector<Edit> plain = PlainLenientOrder(edits, plainWarnings);
        std::vector<std::string> warnings;
        const std::vector<Edit> kept =
            cli::importing::InRecordOrder(edits, true, "x.edl", warnings);
        ASSERT_EQ(Described(kept), Described(plain)) << "seed " << seed;
        // The order checks add warnings of their own; the giving way ones come in plain order.
        std::vector<std::string> givingWay;
        for (const std::string& w : warnings) {
            // Both warnings of the plain way contain these words, so the filter keeps them and
            // drops the others.
            if (w.find("gives way") != std::string::npos) {
                givingWay.push_back(w);
            }
        }
        ASSERT_EQ(givingWay, plainWarnings) << "seed " << seed;
    }
}

TEST(RecordOrder, ReversedAndNestedListsKeepEveryLaterEdit) {
    constexpr int32_t kEdits = 3000;
    std::vector<Edit> reversed;
    std::vector<Edit> nested;
    for (int32_t i = 0; i < kEdits; ++i) {
        Edit edit;
        edit.picture = true;
        edit.place = "line " + std::to_string(i + 1);
        // The reversed edits run from 29990-30000 down to 0-10 and only touch, so none is cut and
        // sorting alone must restore them.
        edit.recordIn = (kEdits - 1 - i) * 10;
        edit.recordOut = edit.recordIn + 10;
        reversed.push_back(edit);
        // The same edit is used again, as push_back took a copy. Nested edit i covers i to 6000 -
        // i, so the last is 2999-3001.
        edit.recordIn = i;
        edit.recordOut = 2 * kEdits - i;
        nested.push_back(edit);
    }
    std::vector<std::string> warnings;
    const std::vector<Edit> backwards =
        cli::importing::InRecordOrder(reversed, true, "x", warnings);
    ASSERT_EQ(backwards.size(), size_t(kEdits));
    for (int32_t i = 0; i < kEdits; ++i) {
        EXPECT_EQ(backwards[size_t(i)].recordIn, i * 10);
    }
    // Each edit lies inside the one before: that one keeps a frame before it and one after.
    const std::vector<Edit> inside = cli::importing::InRecordOrder(nested, true, "x", warnings);
    // The 2999 outer edits leave two frames each and the innermost stays whole: 2 * 2999 + 1 =
    // 5999. The assert also guards the indexing and the front and back calls below.
    ASSERT_EQ(inside.size(), size_t(2 * kEdits - 1));
    for (size_t i = 0; i + 1 < inside.size(); ++i) {
        // With both ends checked after the loop, touching neighbours prove that 0-6000 is covered
        // without a gap or an overlap.
        EXPECT_EQ(inside[i].recordOut, inside[i + 1].recordIn) << i;
    }
    EXPECT_EQ(inside.front().recordIn, 0);
    EXPECT_EQ(inside.back().recordOut, 2 * kEdits);
}

}  // namespace
