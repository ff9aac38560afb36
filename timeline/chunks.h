// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The chunk ids of the host's timeline and the three lookup forms the module uses.
#pragma once

#include "shell/host_services.h"

constexpr uint32_t ID_BLOK = ChunkId("BLOK");
constexpr uint32_t ID_TRKB = ChunkId("TRKB");
constexpr uint32_t ID_TRAK = ChunkId("TRAK");
constexpr uint32_t ID_TREC = ChunkId("TREC");
constexpr uint32_t ID_RBND = ChunkId("RBND");
constexpr uint32_t ID_RPNT = ChunkId("RPNT");
constexpr uint32_t ID_FXOP = ChunkId("FXOP");
constexpr uint32_t ID_FXDF = ChunkId("FXDF");
constexpr uint32_t ID_OVER = ChunkId("OVER");
constexpr uint32_t ID_FSUP = ChunkId("FSUP");
constexpr uint32_t ID_FAUD = ChunkId("FAUD");
constexpr uint32_t ID_AMAP = ChunkId("AMAP");
constexpr uint32_t ID_CLPB = ChunkId("CLPB");
constexpr uint32_t ID_CLIP = ChunkId("CLIP");
constexpr uint32_t ID_RATE = ChunkId("RATE");
constexpr uint32_t ID_FILB = ChunkId("FILB");
constexpr uint32_t ID_FILE = ChunkId("FILE");
constexpr uint32_t ID_REEL = ChunkId("REEL");
constexpr uint32_t ID_TIMB = ChunkId("TIMB");
constexpr uint32_t ID_DOSF = ChunkId("DOSF");

/// The child with that id whose key is `key`.
ChunkHandle FindChunkByKey(uint32_t id, int32_t key, ChunkHandle parent);
/// The `index`-th child (from 0) with that id.
ChunkHandle FindChunkAt(uint32_t id, int32_t index, ChunkHandle parent);
/// The first child with that id.
ChunkHandle FindFirstChunk(uint32_t id, ChunkHandle parent);
/// Zero-fills `size` bytes of the buffer, then reads at most that many payload bytes;
/// returns the number copied.
int32_t ReadPayload(ChunkHandle chunk, void* buffer, int32_t size);
/// The id (at header byte 8) of a chunk; 0 for no chunk.
uint32_t ChunkIdOf(ChunkHandle chunk);
/// The key (at header byte 12) of a chunk; 0 for no chunk.
int32_t ChunkKeyOf(ChunkHandle chunk);
