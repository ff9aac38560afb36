// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// The chunk tree the host hands the module: typed nodes with ids, keys, payloads and children.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/host_services.h"

namespace host {

/// Adds a chunk under `parent` (0 makes a root) after its existing children; returns its token.
ChunkHandle AddChunk(ChunkHandle parent, uint32_t id, int32_t key, std::vector<uint8_t> payload);
/// The same with the payload given as bytes.
ChunkHandle AddChunk(ChunkHandle parent, uint32_t id, int32_t key, const uint8_t* payload,
                     size_t size);
/// Removes the chunk `first` and every chunk added after it, as if they had never been added
/// (a reader that gives up on a document takes back what it added).
void RemoveChunksFrom(ChunkHandle first);
/// Forgets every chunk; tokens start again at 1.
void ClearChunks();
/// Number of chunks in the tree.
int64_t ChunkCount();
/// Every child of a chunk, whatever its id, in order; empty for 0 or an unknown token. Good
/// until a child is added to the chunk or chunks are removed.
const std::vector<ChunkHandle>& ChildrenOf(ChunkHandle parent);
/// The whole payload of a chunk; empty for 0 or an unknown token.
std::vector<uint8_t> ChunkPayload(ChunkHandle chunk);
/// The same without a copy, good until the payload is replaced or chunks are removed.
std::span<const uint8_t> ChunkBytes(ChunkHandle chunk);
/// Replaces the payload of a chunk (nothing for an unknown token).
void SetChunkPayload(ChunkHandle chunk, std::vector<uint8_t> payload);
/// Makes lookups miss a chunk that is still counted, as a damaged tree would (for tests).
void HideChunk(ChunkHandle chunk);

}  // namespace host
