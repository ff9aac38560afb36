// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The benchmark programme: a long timeline with dissolves, keys and audio on four channels.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

/// A timeline document (friendly form, 30 fps) of `pictures` picture records of 50 frames,
/// alternating between video tracks A and B, every tenth joined to the next by a 10-frame
/// dissolve; two audio tracks (A1A2 and A3A4) with one record per two pictures; one
/// superimpose track keying every twentieth clip with a fade in and out. 40 reels, 500
/// clips. No track holds more than pictures / 2 records; the records of all tracks number
/// about 2.15 x pictures.
nlohmann::json BenchmarkProgramme(int32_t pictures);
