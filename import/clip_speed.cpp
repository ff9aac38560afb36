// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Clips that play at a speed of their own: the source in that shows a given source frame.
#include "import/clip_speed.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace cli::importing {

namespace {

// The truncating division makes the candidates next to the ideal source in the only ones
// that can give the wanted frame back, or fall short of it by less than one step.
constexpr int64_t kSearch = 4;

}  // namespace

int32_t ShownSourceIn(int32_t sourceIn, std::optional<int16_t> speed) {
    if (!speed || *speed == 0) {
        return sourceIn;
    }
    return int32_t(int64_t(sourceIn) * *speed / 100);
}

ClipStart ClipSourceIn(int32_t in, std::optional<int16_t> speed) {
    if (!speed || *speed == 0) {
        return ClipStart{in, 0, true};
    }
    const auto nearest = int64_t(std::llround(double(in) * 100.0 / *speed));
    std::optional<ClipStart> best;
    std::optional<ClipStart> closest;
    int64_t closestMiss = std::numeric_limits<int64_t>::max();
    for (int64_t candidate = nearest - kSearch; candidate <= nearest + kSearch; ++candidate) {
        if (candidate < std::numeric_limits<int32_t>::min() ||
            candidate > std::numeric_limits<int32_t>::max()) {
            continue;
        }
        const int64_t shortBy = in - candidate * *speed / 100;
        if (shortBy >= 0 && (!best || shortBy < best->shortBy)) {
            best = ClipStart{int32_t(candidate), int32_t(shortBy), true};
        }
        if (std::llabs(shortBy) < closestMiss) {
            closestMiss = std::llabs(shortBy);
            closest = ClipStart{int32_t(candidate), 0, shortBy == 0};
        }
    }
    if (best) {
        return *best;
    }
    if (closest) {
        return *closest;
    }
    // Far outside what 32 bits hold: the nearest value that fits.
    return ClipStart{
        nearest < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max(), 0,
        false};
}

}  // namespace cli::importing
