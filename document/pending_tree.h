// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// The tree a document describes, built whole before any of it enters the chunk tree, so a
// document that does not load leaves the chunk tree as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/fields.h"

namespace host::documents {

struct PendingChunk {
    uint32_t id = 0;
    int32_t key = 0;
    std::vector<uint8_t> payload;
    std::vector<PendingChunk> children;
};

/// Raw trees deeper than this many chunks are refused.
constexpr int kMaxRawDepth = 256;

/// Little-endian payload building.
void PutInt16(std::vector<uint8_t>& payload, int64_t value);
void PutInt32(std::vector<uint8_t>& payload, int64_t value);

/// The tree of a document in the friendly form; `document` is the whole document object.
PendingChunk FriendlyTree(const FieldReader& document, int16_t frameRate);
/// The tree of a raw chunk description at `place` ("root").
PendingChunk RawTree(const Json& chunk, const std::string& place);

}  // namespace host::documents
