// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Whether a loaded timeline has anything to export.
#include "cli/timeline_records.h"

#include "shell/host_services.h"

namespace cli {

namespace {

// The transition track: its records only join the records of the others.
constexpr int32_t kTransitionTrack = 3;

int32_t KeyOf(ChunkHandle chunk) {
    const uint8_t* header = HostChunkHeader(chunk);
    return int32_t(uint32_t(header[12]) | uint32_t(header[13]) << 8 | uint32_t(header[14]) << 16 |
                   uint32_t(header[15]) << 24);
}

}  // namespace

bool HasRecords(const host::Document& document) {
    const ChunkHandle trackBin = HostFindChunk(ChunkId("TRKB"), 0, -1, document.root);
    const int32_t tracks = HostCountChunks(ChunkId("TRAK"), trackBin);
    for (int32_t i = 0; i < tracks; ++i) {
        const ChunkHandle track = HostFindChunk(ChunkId("TRAK"), -1, i, trackBin);
        if (track != 0 && KeyOf(track) != kTransitionTrack &&
            HostCountChunks(ChunkId("TREC"), track) > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace cli
