// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The three chunk lookups the module uses, payload reads and the two header fields.

#include "timeline/chunks.h"

#include "editlist/host_integers.h"

namespace {

/// The 32-bit little-endian value at `offset` of a chunk's header.
uint32_t HeaderWord(ChunkHandle chunk, int offset) {
    const uint8_t* header = HostChunkHeader(chunk);
    if (header == nullptr) {
        return 0;
    }
    return LittleEndianUint32(header + offset);
}

}  // namespace

ChunkHandle FindChunkByKey(uint32_t id, int32_t key, ChunkHandle parent) {
    return HostFindChunk(id, key, -1, parent);
}

ChunkHandle FindChunkAt(uint32_t id, int32_t index, ChunkHandle parent) {
    return HostFindChunk(id, -1, index, parent);
}

ChunkHandle FindFirstChunk(uint32_t id, ChunkHandle parent) {
    return HostFindChunk(id, -1, 0, parent);
}

int32_t ReadPayload(ChunkHandle chunk, void* buffer, int32_t size) {
    if (size <= 0) {
        return 0;
    }
    // A short payload must read as zeros beyond its end, never as what the buffer held.
    HostFillBytes(buffer, size, 0);
    int32_t count = size;
    HostReadChunk(chunk, buffer, &count);
    return count;
}

uint32_t ChunkIdOf(ChunkHandle chunk) {
    return HeaderWord(chunk, 8);
}

int32_t ChunkKeyOf(ChunkHandle chunk) {
    return int32_t(HeaderWord(chunk, 12));
}
