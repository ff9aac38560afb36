// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Integers as the host keeps them: 32-bit frame arithmetic that wraps, little-endian payloads.
#pragma once

#include <cstdint>

// Times, lengths and counts come from the host as they stand; their sums, differences and
// products wrap around on 32 bits as the host's integers do instead of overflowing.

constexpr int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t WrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t WrappingMultiply(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Chunk payloads and headers store their numbers least significant byte first.

constexpr uint16_t LittleEndianUint16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

constexpr int16_t LittleEndianInt16(const uint8_t* bytes) {
    return static_cast<int16_t>(LittleEndianUint16(bytes));
}

constexpr uint32_t LittleEndianUint32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

constexpr int32_t LittleEndianInt32(const uint8_t* bytes) {
    return static_cast<int32_t>(LittleEndianUint32(bytes));
}
