// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Counting and picking the tracks that carry a marker chunk ("FSUP", "FAUD").

#include "timeline/track_enumeration.h"

#include "timeline/chunks.h"

namespace {

/// The number of "TRAK" children, as the signed 16-bit count the walks use.
int16_t TrackCount(ChunkHandle trackBin) {
    return int16_t(HostCountChunks(ID_TRAK, trackBin));
}

/// The track at `position` when it is there and has at least one `marker` child; else 0.
ChunkHandle MarkedTrackAt(uint32_t marker, int16_t position, ChunkHandle trackBin) {
    const ChunkHandle track = FindChunkAt(ID_TRAK, position, trackBin);
    if (track == 0 || FindFirstChunk(marker, track) == 0) {
        return 0;
    }
    return track;
}

}  // namespace

int16_t CountTracksWith(uint32_t marker, ChunkHandle trackBin) {
    const int16_t count = TrackCount(trackBin);
    int16_t marked = 0;
    for (int16_t i = 0; i < count; ++i) {
        if (MarkedTrackAt(marker, i, trackBin) != 0) {
            ++marked;
        }
    }
    return marked;
}

ChunkHandle FindTrackWith(uint32_t marker, int16_t n, ChunkHandle trackBin) {
    const int16_t count = TrackCount(trackBin);
    int16_t seen = 0;
    for (int16_t j = 0; j < count; ++j) {
        const ChunkHandle track = MarkedTrackAt(marker, j, trackBin);
        if (track == 0) {
            continue;
        }
        if (seen == n) {
            return track;
        }
        ++seen;
    }
    return 0;
}
