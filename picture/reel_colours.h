// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// The colour a reel is drawn in: distinct colours by the order reels first appear, black for
// black.
#pragma once

#include <cstddef>
#include <string>

namespace picture {

/// "#rrggbb" for the reel first seen `index`-th (0, 1, ...); neighbours differ clearly and no
/// colour is black, white or the grey of a gap.
std::string ReelColour(size_t index);

/// The colour of black (BLK) edits.
inline constexpr const char* kBlackColour = "#000000";

}  // namespace picture
