// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A programme as the readers of CMX lists and OpenTimelineIO timelines find it: edits in
// record order, each with its source, its transition and its key, before they are laid out
// on the tracks of a timeline document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::importing {

/// Channel bits of an edit's sound, as a timeline document's audio tracks mask them.
enum AudioChannel : uint16_t {
    kAudio1 = 1,
    kAudio2 = 2,
    kAudio3 = 4,
    kAudio4 = 8,
};

/// Where an edit's picture or sound comes from.
struct Source {
    std::string reel;              // as the list or timeline names it (empty: none given)
    int32_t in = 0;                // source frame shown at the edit's record in
    std::optional<int16_t> speed;  // percent of normal speed; absent: normal speed
};

enum class TransitionKind { Cut, Dissolve, Wipe };

/// What an edit with a dissolve or wipe comes out of.
enum class Outgoing {
    Previous,  // the edit before it on the same track, which runs on through the transition
    Black,     // nothing: the transition comes out of black (or silence)
    Given,     // the source `Transition::given` names (a CMX from-line)
};

/// The transition that leads into an edit; it starts at the edit's record in.
struct Transition {
    TransitionKind kind = TransitionKind::Cut;
    int wipeNumber = 0;  // for a wipe
    int32_t duration = 0;
    Outgoing from = Outgoing::Previous;
    Source given;  // the outgoing source at the edit's record in (Outgoing::Given)
    bool givenPicture = false;
    uint16_t givenAudio = 0;  // channels of the outgoing source's sound (Outgoing::Given)
    std::string effectName;   // the effect's name, when the list gives one
};

/// A level at a time counted from the start of the record it belongs to: key opacity 0 to
/// 10, or audio gain 0 to 20 (10 is 0 dB).
struct LevelPoint {
    int32_t at = 0;
    int16_t level = 0;
};

/// A key over an edit: the edit is the background, this its foreground.
struct Key {
    std::optional<Source> foreground;  // absent: black
    int32_t recordIn = 0;
    int32_t recordOut = 0;
    int32_t fade = 0;      // frames over which the key fades in (or out)
    bool fadeOut = false;  // the key fades out at its end instead of in at its start
};

/// One edit of the programme: picture, sound or both over a span of record time.
struct Edit {
    std::string place;             // where the reader found it, for warnings ("line 12")
    std::optional<Source> source;  // absent: black
    int32_t recordIn = 0;
    int32_t recordOut = 0;
    bool picture = false;
    uint16_t audio = 0;  // AudioChannel bits
    Transition transition;
    std::optional<Key> key;
    std::vector<LevelPoint> gain;       // when given, the gain of the edit's sound (from its in)
    std::vector<LevelPoint> keyLevels;  // when given, the key's levels (from its in), not the fade
    std::optional<int16_t> keyType;     // the key's type, 0 to 14; absent: none
    /// Picture of a lower superimpose layer that the key covers, so it does not show: laid on
    /// the layer under the key, which then lies one layer up.
    std::vector<Key> hidden;
    /// Sound that plays beside the sound of another edit on the same channels: laid on the
    /// n-th audio track of its channels past the two that edits take turns on (0 the first).
    std::optional<int> besideTrack;
};

/// A clip of a picture layer above the programme's picture (a superimpose track).
struct Overlay {
    std::string place;
    Source source;
    int32_t recordIn = 0;
    int32_t recordOut = 0;
    std::optional<int16_t> keyType = {};  // the key's type, 0 to 14; absent: none
    std::vector<LevelPoint> levels = {};  // when given, the key's levels (from its in)
};

/// Everything a timeline document is built from.
struct Programme {
    std::string name;
    int16_t frameRate = 30;                    // 24, 25 or 30
    bool dropFrame = false;                    // source time codes are drop-frame (30 only)
    std::vector<Edit> edits;                   // sorted by record in
    std::vector<std::vector<Overlay>> layers;  // picture layers above the programme, in order
    int32_t end = 0;  // a time the programme reaches at least (black at its end)
};

}  // namespace cli::importing
