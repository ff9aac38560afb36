// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Counting and picking the tracks that carry a marker chunk ("FSUP", "FAUD").
#pragma once

#include "shell/host_services.h"

int16_t CountTracksWith(uint32_t marker, ChunkHandle trackBin);
ChunkHandle FindTrackWith(uint32_t marker, int16_t n, ChunkHandle trackBin);
