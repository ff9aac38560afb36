// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Wrapping 32-bit arithmetic at the ends of the range and little-endian reads of signed values.

#include "editlist/host_integers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Checks that 32-bit sums, differences and products wrap modulo 2^32 at the ends of the range, and
// that the byte readers put the least significant byte first and keep the sign.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct WrapCase {
    int32_t a;
    int32_t b;
    int32_t sum;
    int32_t difference;
    int32_t product;
};

TEST(HostIntegersTest, SumsDifferencesAndProductsWrapOn32Bits) {
    // Some results come from the wrap alone: kMin times -1 would be 2^31, which does not fit and
    // comes back as kMin, while 0x10000 squared is 2^32 and leaves 0.
    const WrapCase cases[] = {
        {5, 3, 8, 2, 15},
        {-7, 4, -3, -11, -28},
        {kMax, 1, kMin, kMax - 1, kMax},
        {kMin, -1, kMax, kMin + 1, kMin},
        {kMin, 1, kMin + 1, kMax, kMin},
        {kMax, kMax, -2, 0, 1},
        {0x10000, 0x10000, 0x20000, 0, 0},
        {100000, -300, 99700, 100300, -30000000},
    };
    for (const WrapCase& c : cases) {
        // Names the operands in a failure, since all rows share the same three checks.
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(WrappingAdd(c.a, c.b), c.sum);
        EXPECT_EQ(WrappingSubtract(c.a, c.b), c.difference);
        EXPECT_EQ(WrappingMultiply(c.a, c.b), c.product);
    }
}

TEST(HostIntegersTest, ReadsLeastSignificantByteFirst) {
    const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0xFE, 0xFF, 0xFF, 0x80};
    EXPECT_EQ(LittleEndianUint16(bytes), 0x1234);
    EXPECT_EQ(LittleEndianInt16(bytes), 0x1234);
    EXPECT_EQ(LittleEndianUint32(bytes), 0x56781234u);
    EXPECT_EQ(LittleEndianInt32(bytes), 0x56781234);
    // The top bit of the last byte makes the value negative.
    EXPECT_EQ(LittleEndianUint16(bytes + 4), 0xFFFE);
    EXPECT_EQ(LittleEndianInt16(bytes + 4), -2);
    EXPECT_EQ(LittleEndianUint32(bytes + 4), 0x80FFFFFEu);
    EXPECT_EQ(LittleEndianInt32(bytes + 4), static_cast<int32_t>(0x80FFFFFEu));
    // Starting at offset 2 takes 78 56 FE FF, which read from the last byte down is 0xFFFE5678.
    EXPECT_EQ(LittleEndianInt32(bytes + 2), static_cast<int32_t>(0xFFFE5678u));
}

}  // namespace
