// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The items of an OpenTimelineIO track as read: clips and gaps in track time, with the
// transitions at their cuts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/programme_edits.h"

namespace cli::importing {

/// A Transition.1 at the cut between two items (or before the first, or after the last).
struct OtioTransition {
    std::string path;
    int32_t inOffset = 0;   // frames before the cut
    int32_t outOffset = 0;  // frames after it
    TransitionKind kind = TransitionKind::Dissolve;
    int wipeNumber = 0;
    std::string effectName;  // metadata.ex_sony.effect_name, as ex-sony writes it
};

/// A clip or gap of a track, over [in, out) of track time.
struct OtioItem {
    std::string path;
    std::optional<Source> source;  // absent: a gap (or a clip that shows black)
    int32_t in = 0;
    int32_t out = 0;
    std::optional<OtioTransition> transitionIn;  // the transition at this item's start
    // A key's type and levels, from metadata.ex_sony.key as ex-sony writes it.
    std::optional<int16_t> keyType;
    std::vector<LevelPoint> keyLevels;
    // A sound clip's gain (0 to 20, 10 is 0 dB), from metadata.ex_sony.gain as ex-sony writes it.
    std::vector<LevelPoint> gain;
    // A gap that carries black to the programme's end, as ex-sony writes it
    // (metadata.ex_sony.programme_end); other trailing gaps do not lengthen the programme.
    bool programmeEnd = false;
};

}  // namespace cli::importing
