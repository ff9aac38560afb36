// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Payload bytes of pending chunks: little-endian integers.

#include "document/pending_tree.h"

namespace host::documents {

void PutInt16(std::vector<uint8_t>& payload, int64_t value) {
    const auto bits = uint16_t(value);
    payload.push_back(uint8_t(bits));
    payload.push_back(uint8_t(bits >> 8));
}

void PutInt32(std::vector<uint8_t>& payload, int64_t value) {
    const auto bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8) {
        payload.push_back(uint8_t(bits >> shift));
    }
}

}  // namespace host::documents
