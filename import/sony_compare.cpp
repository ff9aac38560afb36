// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// What a Sony BVE list shows, compared with what another list of the same programme shows.
#include "import/sony_compare.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace cli::importing {

namespace {

// Reduces each of two edit lists to what its first document shows, then reports where the two
// disagree. PictureOf turns events into source segments per channel plus transitions, keys and
// gains, and Comparison walks these side by side. Every disagreement goes through Add, which
// merges repeats of the same message for the same event, and Run turns the merged entries into the
// result, ordered by record time, then event. The two sides are not equal in rank: the list under
// test supplies the frame rate, the preferred event numbers and the decision whether level and
// gain notes are compared.
constexpr uint16_t kChannels[] = {kSonyV, kSonyA1, kSonyA2, kSonyA3, kSonyA4};
// Runs parallel to kChannels: the same index picks the channel bit, its name here and its segments
// in Picture, so the two arrays must keep the same order and length.
constexpr const char* kChannelNames[] = {"V", "A1", "A2", "A3", "A4"};
constexpr int kPercent = 100;

/// A source shown on a channel over a span of record time.
struct Segment {
    int32_t recordIn = 0;
    // Exclusive: a segment from 100 to 150 covers frames 100 to 149, and one that starts at 150
    // follows it without overlap.
    int32_t recordOut = 0;
    std::string reel;
    int32_t sourceIn = 0;
    int speed = kPercent;
    int event = 0;

    // The source frame at record frame `at`, scaled by speed. With recordIn 100, sourceIn 500 and
    // speed 50, frame 131 gives 31 * 50 / 100 = 15, so 515. The product is taken in 64 bits so
    // that a long span at high speed does not overflow before the division, which rounds toward
    // zero.
    int32_t SourceAt(int32_t at) const {
        return sourceIn + int32_t(int64_t(at - recordIn) * speed / kPercent);
    }
};

/// What one source shows at a record frame.
struct Shown {
    std::string reel;
    int32_t source = 0;
    // Part of the comparison because two sources may meet at the same frame and still run apart
    // afterwards.
    int speed = kPercent;
    // Orders by reel, then source frame, then speed. ShownAt sorts with it so that sources on both
    // sides can be matched by position, whatever order their events came in.
    bool operator<(const Shown& other) const {
        return std::tie(reel, source, speed) < std::tie(other.reel, other.source, other.speed);
    }
    bool operator==(const Shown& other) const {
        return reel == other.reel && source == other.source && speed == other.speed;
    }
};

// One key as its event gives it. `event` only labels a difference; the key's record in is not
// stored here, as it is the map key in Picture::keys.
struct KeyShown {
    int event = 0;
    std::string reel;
    int32_t sourceIn = 0;
    int32_t recordOut = 0;
    int32_t fade = 0;
    bool fadesOut = false;
    // In tenths of full strength: 10 is reported as 100%, 5 as 50%.
    int level = 10;
    std::vector<SonyLevel> levels;
    std::optional<int> keyType;
};

// The kind, wipe number and duration are compared through the words TransitionText makes of them;
// `event` only says where to report a difference.
struct TransitionShown {
    int event = 0;
    SonyTransition kind = SonyTransition::Cut;
    int wipeNumber = 0;
    int32_t duration = 0;
};

/// Everything of a list that verify compares.
struct Picture {
    std::vector<Segment> channels[std::size(kChannels)];
    std::map<std::pair<int32_t, uint16_t>, TransitionShown> transitions;  // by record in, channels
    std::map<int32_t, KeyShown> keys;                                     // by record in
    std::map<int32_t, std::pair<int, std::vector<SonyLevel>>> gains;      // by event record in
    // Set when at least one event carries such notes. Comparison reads these two flags from the
    // list under test, so a list with no level or gain notes at all is not faulted for lacking
    // them.
    bool keyNotes = false;
    bool gainNotes = false;
};

// The record span is passed in instead of read from `line`, since all lines of an event are placed
// over the span of its main line. A speed that is absent or 0 becomes 100, so a line without a
// speed equals one that states normal speed.
Segment SegmentOf(const SonyEditLine& line, int32_t recordIn, int32_t recordOut, int event) {
    Segment segment;
    segment.recordIn = recordIn;
    segment.recordOut = recordOut;
    segment.reel = line.reel;
    segment.sourceIn = line.sourceIn;
    segment.speed = line.speed && *line.speed != 0 ? *line.speed : kPercent;
    segment.event = event;
    return segment;
}

// Gathers what the first document shows; a list without documents gives an empty Picture, so
// everything expected then counts as absent. Transitions, keys and gains are stored by record in,
// and a later event with the same map key replaces the earlier one, while segments pile up side by
// side.
Picture PictureOf(const SonyList& list) {
    Picture picture;
    if (list.documents.empty()) {
        return picture;
    }
    for (const SonyEvent& event : list.documents.front().events) {
        const SonyEditLine& main = event.Main();
        for (const SonyEditLine& line : event.lines) {
            if (line.kind != SonyLineKind::Event && line.kind != SonyLineKind::Sub) {
                continue;
            }
            // Black leaves no segment, so black on one side equals an empty stretch on the other.
            if (line.black) {
                continue;
            }
            for (size_t c = 0; c < std::size(kChannels); ++c) {
                if ((line.channels & kChannels[c]) != 0) {
                    picture.channels[c].push_back(
                        SegmentOf(line, main.recordIn, main.recordOut, event.number));
                }
            }
        }
        // Cuts are not stored: CompareTransitions reads a place without an entry as a cut.
        if (main.transition == SonyTransition::Dissolve ||
            main.transition == SonyTransition::Wipe) {
            picture.transitions[{main.recordIn, main.channels}] =
                TransitionShown{event.number, main.transition, main.wipeNumber, main.duration};
        }
        if (const SonyEditLine* key = event.Find(SonyLineKind::Key)) {
            KeyShown shown;
            shown.event = event.number;
            shown.reel = key->reel;
            shown.sourceIn = key->sourceIn;
            shown.recordOut = key->recordOut;
            shown.fade = key->duration;
            shown.fadesOut = key->keyFadesOut;
            // The steady level stands on the event's main line, unlike the reel, times and fade,
            // which come from the key line.
            shown.level = main.keyLevel;
            shown.levels = event.keyLevels;
            shown.keyType = event.keyType;
            picture.keys[key->recordIn] = shown;
        }
        if (!event.gains.empty()) {
            picture.gains[main.recordIn] = {event.number, event.gains};
        }
        picture.keyNotes = picture.keyNotes || !event.keyLevels.empty();
        picture.gainNotes = picture.gainNotes || !event.gains.empty();
    }
    return picture;
}

/// A channel's segments sorted by record in, with the latest record out up to each, so that
/// what covers a frame is found without walking the whole channel.
struct Channel {
    std::vector<Segment> segments;
    // Same length as `segments`, and valid only while they stay unchanged. Entry i is the largest
    // recordOut among segments 0 to i: spans 0-100, 10-20 and 30-40 give 100, 100, 100.
    std::vector<int32_t> latestOut;

    explicit Channel(std::vector<Segment> given) : segments(std::move(given)) {
        // Stable, so segments with the same record in keep the order of the list, which decides
        // whose event ShownAt reports.
        std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
            return a.recordIn < b.recordIn;
        });
        int32_t latest = std::numeric_limits<int32_t>::min();
        for (const Segment& segment : segments) {
            latest = std::max(latest, segment.recordOut);
            latestOut.push_back(latest);
        }
    }
};

// Returns the sources that cover frame `at`, sorted, with duplicates kept, so two events showing
// the same thing count as two. `event`, if given, is left untouched when nothing covers the frame;
// callers set it to 0 first.
std::vector<Shown> ShownAt(const Channel& channel, int32_t at, int* event) {
    std::vector<Shown> shown;
    const auto end = std::upper_bound(
        channel.segments.begin(), channel.segments.end(), at,
        [](int32_t time, const Segment& segment) { return time < segment.recordIn; });
    // Walks back from the last segment that starts at or before `at`. Once latestOut is not past
    // `at`, no earlier segment can reach the frame and the walk ends. A long early segment keeps
    // it going past short ones that are already over, hence the separate test of recordOut inside.
    for (size_t i = size_t(end - channel.segments.begin()); i > 0 && channel.latestOut[i - 1] > at;
         --i) {
        const Segment& segment = channel.segments[i - 1];
        if (at < segment.recordOut) {
            shown.push_back(Shown{segment.reel, segment.SourceAt(at), segment.speed});
            if (event != nullptr) {
                *event = segment.event;  // the first segment covering the frame, at last
            }
        }
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

std::string SpeedText(int speed) {
    return speed == kPercent ? "normal speed" : "speed " + std::to_string(speed) + "%";
}

// CompareTransitions compares these texts, so whatever should count as a difference must appear in
// them. The wipe number is left out for a dissolve and so is not compared there.
std::string TransitionText(SonyTransition kind, int wipe, int32_t duration) {
    if (kind == SonyTransition::Dissolve) {
        return "a dissolve of " + std::to_string(duration) + " frames";
    }
    if (kind == SonyTransition::Wipe) {
        return "wipe " + std::to_string(wipe) + " of " + std::to_string(duration) + " frames";
    }
    return "a cut";
}

/// "50% at +0, 100% at +15" (key levels) or "10 at +0" (gain steps), times from the start.
std::string LevelsText(const std::vector<SonyLevel>& levels, bool percent) {
    std::string text;
    for (const SonyLevel& level : levels) {
        text += (text.empty() ? "" : ", ") +
                (percent ? std::to_string(level.level * 10) + "%" : std::to_string(level.level)) +
                " at +" + std::to_string(level.at);
    }
    return text;
}

class Comparison {
  public:
    // Copies what it needs out of both lists. The list's channels are indexed here once, in
    // kChannels order, because EventAt searches them from several comparisons. Source times of
    // both sides are later written with the rate and drop-frame setting of `list`.
    Comparison(const SonyList& expected, const SonyList& list)
        : expected_(PictureOf(expected)),
          list_(PictureOf(list)),
          rate_(list.rate),
          dropFrame_(list.sourceDropFrame) {
        for (const std::vector<Segment>& channel : list_.channels) {
            listChannels_.emplace_back(channel);
        }
    }

    // Meant for one call per object, as differences gather in members. The result follows the
    // order of found_: record time, event, message. Channel names come from a set and so are
    // sorted, as in "(A1 V)"; differences noted without a channel get no brackets.
    std::vector<SonyDifference> Run() {
        for (size_t c = 0; c < std::size(kChannels); ++c) {
            CompareChannel(c);
        }
        CompareTransitions();
        CompareKeys();
        if (list_.gainNotes) {
            CompareGains();
        }
        std::vector<SonyDifference> result;
        for (const auto& [place, channels] : found_) {
            const auto& [at, event, message] = place;
            std::string names;
            for (const std::string& name : channels) {
                names += (names.empty() ? "" : " ") + name;
            }
            result.push_back(
                SonyDifference{at, event, names.empty() ? message : message + " (" + names + ")"});
        }
        return result;
    }

  private:
    void Add(int32_t at, int event, const std::string& message, const std::string& channel = "") {
        // One line for each difference an event has, however many frames and channels show it.
        const auto key = std::pair(event, message);
        // try_emplace keeps the time already stored, so later finds of the same event and message
        // join the first entry. If event 7 gives the same message on V at 100 and then on A1 at
        // 130, one line at 100 names both channels.
        auto [first, added] = firstAt_.try_emplace(key, at);
        std::set<std::string>& channels = found_[{first->second, event, message}];
        if (!channel.empty()) {
            channels.insert(channel);
        }
    }

    std::string SourceText(int32_t frames) const {
        return SonyTimecodeText(frames, rate_, dropFrame_);
    }

    void CompareChannel(size_t c) {
        const Channel expected(expected_.channels[c]);
        const Channel& list = listChannels_[c];
        // The segments covering a frame can change only where one starts or ends, so these frames
        // alone are examined. A source split in two on one side makes no difference if it runs on:
        // 0-100 from source 500 and a second part at 60 from source 560 both show 560 at frame 60.
        std::set<int32_t> bounds;
        for (const Channel* channel : {&expected, &list}) {
            for (const Segment& segment : channel->segments) {
                bounds.insert(segment.recordIn);
                bounds.insert(segment.recordOut);
            }
        }
        for (int32_t at : bounds) {
            int listEvent = 0;
            int expectedEvent = 0;
            const std::vector<Shown> want = ShownAt(expected, at, &expectedEvent);
            const std::vector<Shown> have = ShownAt(list, at, &listEvent);
            if (want == have) {
                continue;
            }
            // The list's own event number is preferred, as that is where the reader will look; 0
            // means that nothing in the list covers the frame.
            const int event = listEvent != 0 ? listEvent : expectedEvent;
            const std::string channel = kChannelNames[c];
            // The two sides differ here, so at most one can be empty and front() on the other is
            // valid. It is the first in sorted order, not in list order.
            if (have.empty()) {
                Add(at, event, "reel " + want.front().reel + " expected, nothing in the list",
                    channel);
            } else if (want.empty()) {
                Add(at, event, "nothing expected, reel " + have.front().reel + " in the list",
                    channel);
            } else if (want.size() != have.size()) {
                Add(at, event,
                    std::to_string(want.size()) + " sources expected, " +
                        std::to_string(have.size()) + " in the list",
                    channel);
            } else {
                // Equal counts are paired by sorted position; pairs that match add nothing in
                // DescribeSource.
                for (size_t i = 0; i < want.size(); ++i) {
                    DescribeSource(at, event, want[i], have[i], channel);
                }
            }
        }
    }

    void DescribeSource(int32_t at, int event, const Shown& want, const Shown& have,
                        const std::string& channel) {
        // Only the first mismatch is told, from the most basic down: another reel makes speed and
        // frame beside the point, and another speed usually shifts the frame as well.
        if (want.reel != have.reel) {
            Add(at, event, "reel " + want.reel + " expected, " + have.reel + " in the list",
                channel);
        } else if (want.speed != have.speed) {
            Add(at, event,
                SpeedText(want.speed) + " expected, " + SpeedText(have.speed) + " in the list",
                channel);
        } else if (want.source != have.source) {
            Add(at, event,
                "source " + SourceText(want.source) + " of " + want.reel + " expected, " +
                    SourceText(have.source) + " in the list",
                channel);
        }
    }

    void CompareTransitions() {
        // The places of both sides together, so a transition that only one side has is seen too. A
        // place includes the channels, so the same dissolve on other channels counts as another
        // place.
        std::set<std::pair<int32_t, uint16_t>> places;
        for (const auto* map : {&expected_.transitions, &list_.transitions}) {
            for (const auto& [place, transition] : *map) {
                places.insert(place);
            }
        }
        for (const auto& place : places) {
            const int32_t at = place.first;
            const auto want = expected_.transitions.find(place);
            const auto have = list_.transitions.find(place);
            const bool hasWant = want != expected_.transitions.end();
            const bool hasHave = have != list_.transitions.end();
            const std::string wantText =
                hasWant ? TransitionText(want->second.kind, want->second.wipeNumber,
                                         want->second.duration)
                        : "a cut";
            const std::string haveText =
                hasHave ? TransitionText(have->second.kind, have->second.wipeNumber,
                                         have->second.duration)
                        : "a cut";
            if (wantText != haveText) {
                // Each place comes from at least one map, so `want` is valid whenever the list has
                // no transition here.
                const int event = hasHave ? have->second.event : EventAt(at, want->second.event);
                Add(at, event, wantText + " expected, " + haveText + " in the list");
            }
        }
    }

    /// The list's event whose picture or sound is at the record frame; `otherwise` if none.
    int EventAt(int32_t at, int otherwise) const {
        // V is searched first, then A1 to A4, and the first channel with a source at the frame
        // decides.
        for (const Channel& channel : listChannels_) {
            int event = 0;
            if (!ShownAt(channel, at, &event).empty()) {
                return event;
            }
        }
        return otherwise;
    }

    void CompareKeys() {
        std::set<int32_t> times;
        for (const auto* map : {&expected_.keys, &list_.keys}) {
            for (const auto& [at, key] : *map) {
                times.insert(at);
            }
        }
        for (int32_t at : times) {
            const auto want = expected_.keys.find(at);
            const auto have = list_.keys.find(at);
            // A time comes from at least one of the maps, so `want` can be read when the list has
            // no key here, and the list's key is known to exist below.
            if (have == list_.keys.end()) {
                Add(at, EventAt(at, want->second.event),
                    "a key from " + want->second.reel + " expected, none in the list");
                continue;
            }
            const KeyShown& h = have->second;
            if (want == expected_.keys.end()) {
                Add(at, h.event, "no key expected, a key from " + h.reel + " in the list");
                continue;
            }
            const KeyShown& w = want->second;
            // Source times are compared only within the same reel, where they mean the same
            // material; level, fade and type are checked either way.
            if (w.reel != h.reel) {
                Add(at, h.event, "key reel " + w.reel + " expected, " + h.reel + " in the list");
            } else if (w.sourceIn != h.sourceIn) {
                Add(at, h.event,
                    "key source " + SourceText(w.sourceIn) + " expected, " +
                        SourceText(h.sourceIn) + " in the list");
            }
            if (w.level != h.level) {
                Add(at, h.event,
                    "key level " + std::to_string(w.level * 10) + "% expected, " +
                        std::to_string(h.level * 10) + "% in the list");
            }
            if (w.fade != h.fade || w.fadesOut != h.fadesOut || w.recordOut != h.recordOut) {
                Add(at, h.event,
                    std::string("a key fading ") + (w.fadesOut ? "out" : "in") + " over " +
                        std::to_string(w.fade) + " frames expected, " +
                        (h.fadesOut ? "out" : "in") + " over " + std::to_string(h.fade) +
                        " in the list");
            }
            if (list_.keyNotes) {
                CompareLevels(at, h.event, "key levels", w.levels, h.levels, at);
            }
            if (w.keyType != h.keyType) {
                Add(at, h.event, "another key type in the list");
            }
        }
    }

    // Takes both vectors by value because it shifts them to count from `from`: a level at 1015 of
    // a key that starts at 1000 reads "+15". Both sides shift equally, so this affects the wording
    // and not the outcome.
    void CompareLevels(int32_t at, int event, const std::string& what, std::vector<SonyLevel> want,
                       std::vector<SonyLevel> have, int32_t from) {
        for (std::vector<SonyLevel>* levels : {&want, &have}) {
            for (SonyLevel& level : *levels) {
                level.at -= from;
            }
        }
        const auto same = [](const SonyLevel& a, const SonyLevel& b) {
            return a.at == b.at && a.level == b.level;
        };
        // The form with both end iterators also finds vectors of different length unequal, so a
        // missing or extra step is reported.
        if (!std::equal(want.begin(), want.end(), have.begin(), have.end(), same)) {
            // The unit hangs on the caller's exact wording: "key levels" gives percentages, other
            // text gives plain numbers.
            const bool percent = what == "key levels";
            Add(at, event,
                what + " " + LevelsText(want, percent) + " expected, " +
                    (have.empty() ? std::string("none") : LevelsText(have, percent)) +
                    " in the list");
        }
    }

    // Goes through the expected gains and looks each up by its event's record in. Where the list
    // has none there, an empty vector stands in, and the difference is put to the event playing at
    // that time.
    void CompareGains() {
        for (const auto& [at, want] : expected_.gains) {
            const auto have = list_.gains.find(at);
            const std::vector<SonyLevel> none;
            CompareLevels(at,
                          have != list_.gains.end() ? have->second.first : EventAt(at, want.first),
                          "audio gain", want.second,
                          have != list_.gains.end() ? have->second.second : none, at);
        }
    }

    Picture expected_;
    Picture list_;
    std::vector<Channel> listChannels_;
    int rate_;
    bool dropFrame_;
    // The record time at which each event and message was first noted; it fixes the time in the
    // found_ entry that later finds join.
    std::map<std::pair<int, std::string>, int32_t> firstAt_;
    // The merged differences with the channels that show them. The tuple order is the order of the
    // result.
    std::map<std::tuple<int32_t, int, std::string>, std::set<std::string>> found_;
};

}  // namespace

std::vector<SonyDifference> CompareSonyLists(const SonyList& expected, const SonyList& list) {
    return Comparison(expected, list).Run();
}

std::string DifferenceText(const SonyDifference& difference, const SonyList& list) {
    char number[16];
    // Pads to three digits, so 7 becomes "007"; longer numbers are written in full, and 16 bytes
    // hold any 32-bit int.
    std::snprintf(number, sizeof number, "%03d", difference.event);
    // The place is a record time and uses the list's dropFrame, whereas source times within the
    // message were written with sourceDropFrame. `list` should be the one that was compared, so
    // that rate and numbering fit.
    return std::string("event ") + number + " at " +
           SonyTimecodeText(difference.at, list.rate, list.dropFrame) + ": " + difference.message;
}

}  // namespace cli::importing
