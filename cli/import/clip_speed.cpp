// ex-sony program
// Clips that play at a speed of their own: the source in that shows a given source frame.
#include "cli/import/clip_speed.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace cli::importing {

int32_t ShownSourceIn(int32_t sourceIn, std::optional<int16_t> speed) {
    if (!speed || *speed == 0) {
        return sourceIn;
    }
    return int32_t(int64_t(sourceIn) * *speed / 100);
}

int32_t ClipSourceIn(int32_t in, std::optional<int16_t> speed, bool* exact) {
    if (exact != nullptr) {
        *exact = true;
    }
    if (!speed || *speed == 0) {
        return in;
    }
    const double ideal = double(in) * 100.0 / *speed;
    const auto nearest = int64_t(std::llround(ideal));
    int64_t best = nearest;
    int64_t bestMiss = std::numeric_limits<int64_t>::max();
    // The truncating division makes the candidates next to the ideal value the only ones
    // that can give `in` back; the first one that does wins, else the closest miss.
    for (int64_t delta : {0, 1, -1, 2, -2}) {
        const int64_t candidate = nearest + delta;
        if (candidate < std::numeric_limits<int32_t>::min() ||
            candidate > std::numeric_limits<int32_t>::max()) {
            continue;
        }
        const int64_t miss = std::llabs(candidate * *speed / 100 - in);
        if (miss < bestMiss) {
            best = candidate;
            bestMiss = miss;
        }
        if (miss == 0) {
            break;
        }
    }
    if (bestMiss == std::numeric_limits<int64_t>::max()) {
        // Far outside what 32 bits hold: the nearest value that fits.
        best =
            nearest < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    if (exact != nullptr) {
        *exact = bestMiss == 0;
    }
    return int32_t(best);
}

}  // namespace cli::importing
