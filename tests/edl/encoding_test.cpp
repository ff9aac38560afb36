// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The EDL's byte encoding: folding, parity, the 128-byte cut, line ends, leaders.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "edl/encoding.h"
#include "tests/edl/edl_fixture.h"

namespace {

using EncodingTest = EdlFixture;
using Bytes = std::vector<uint8_t>;

// Writes small texts and fixed pieces to a file and compares the raw bytes, without the decoder
// that the line tests use. Tests that write go through Written, which loads the parity table
// around the call and returns the file's bytes. The tests at the end leave the fixture out: they
// call folding directly, or load and release the table themselves to check its lifetime.
TEST_F(EncodingTest, TextIsFoldedAndGivenEvenParity) {
    struct Case {
        Bytes input;
        Bytes output;
    };
    const Case kCases[] = {
        // T, lower-case c, space, 1, e with acute accent
        {{0x54, 0x63, 0x20, 0x31, 0xE9}, {0xD4, 0xC3, 0xA0, 0xB1, 0xAA}},
        // a reel note for reel 001 named AB
        {{0x52, 0x45, 0x45, 0x4C, 0x20, 0x30, 0x30, 0x31, 0x20, 0x49, 0x53, 0x20, 0x41, 0x42},
         {0xD2, 0xC5, 0xC5, 0xCC, 0xA0, 0x30, 0x30, 0xB1, 0xA0, 0xC9, 0x53, 0xA0, 0x41, 0x42}},
        // upper-case accented letters and other bytes of 0x80 and more also become "*"
        {{0xC9, 0x80, 0xFF, 0x7A}, {0xAA, 0xAA, 0xAA, 0x5A}},
    };
    // In the first case c folds to 0x43, whose three set bits call for the parity bit, giving
    // 0xC3. 0xE9 becomes a star, 0x2A, also with three bits, giving 0xAA.
    for (const Case& c : kCases) {
        Bytes written = Written([&](HostFile file) {
            int32_t count = int32_t(c.input.size());
            WriteEdlText(file, &count, reinterpret_cast<const char*>(c.input.data()));
        });
        EXPECT_EQ(written, c.output);
    }
}

TEST_F(EncodingTest, CallersTextIsLeftUnchanged) {
    char text[] = "lower é";
    std::string before = text;
    Written([&](HostFile file) {
        // The count is in bytes and leaves out the terminating zero, so an accented letter counts
        // with as many bytes as the source encoding gives it.
        int32_t count = int32_t(sizeof text - 1);
        WriteEdlText(file, &count, text);
    });
    EXPECT_EQ(std::string(text), before);
}

TEST_F(EncodingTest, LineEndIndentLeaderAndGroupEnd) {
    Bytes written = Written([](HostFile file) {
        WriteLineEnd(file);
        WriteIndent(file);
        WriteLeader(file);
        WriteGroupEnd(file);
    });
    // The line end, the indent, ten leader bytes and 81 zeros. The vector is made at its full
    // size and filled in place: growing it with insert() draws GCC 12's false -Warray-bounds
    // and -Wstringop-overflow at -O3.
    Bytes expected(3 + 10 + 81, 0x00);
    expected[0] = 0x8D;
    expected[1] = 0x0A;
    expected[2] = 0x0F;
    // A space is 0x20 with one set bit, hence 0xA0. The zeros after the indent come from the
    // vector's first fill.
    std::fill_n(expected.begin() + 3, 10, 0xA0);
    EXPECT_EQ(written, expected);
}

TEST_F(EncodingTest, CountOfZeroWritesNothing) {
    Bytes written = Written([](HostFile file) {
        int32_t count = 0;
        WriteEdlText(file, &count, "ABC");
        EXPECT_EQ(count, 0);
    });
    EXPECT_TRUE(written.empty());
}

TEST_F(EncodingTest, LongTextIsCutAt128BytesAndTheCountClamped) {
    std::string text(200, 'x');
    for (size_t i = 0; i < text.size(); ++i) {
        // A repeating alphabet ties each byte to its position, so a shifted or reordered text
        // would show. The last byte kept, 127, is an X because 127 % 26 is 23.
        text[i] = char('a' + i % 26);
    }
    int32_t count = 200;
    Bytes written = Written([&](HostFile file) { WriteEdlText(file, &count, text.data()); });
    // The count is passed by pointer, and the writer lowers it to what it wrote.
    EXPECT_EQ(count, 128);
    ASSERT_EQ(written.size(), 128u);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i] & 0x7F, 'A' + int(i % 26)) << "byte " << i;
    }
}

TEST_F(EncodingTest, EveryEncodedByteHasEvenParity) {
    std::string all;
    for (int c = 1; c < 256; ++c) {
        all += char(c);
    }
    Bytes written = Written([&](HostFile file) {
        // Pieces of 100 stay under the 128-byte cut, so the 255 values go out as 100, 100 and 55
        // and none is lost.
        for (size_t at = 0; at < all.size(); at += 100) {
            int32_t count = int32_t(std::min<size_t>(100, all.size() - at));
            WriteEdlText(file, &count, all.data() + at);
        }
    });
    // This must stop the test on a mismatch, since a short result would leave values unchecked.
    ASSERT_EQ(written.size(), all.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(std::popcount(unsigned(written[i])) % 2, 0) << "byte " << i;
        int c = written[i] & 0x7F;
        EXPECT_FALSE(c >= 'a' && c <= 'z') << "lower case survived at byte " << i;
    }
}

TEST(FoldEdlText, UpperCasesAndStarsHighBytesInPlace) {
    TestHost host;
    char text[] = "ab\xE9z\x80";
    // Five covers the text but not its terminating zero, so the string still ends where it did.
    FoldEdlText(text, 5);
    EXPECT_STREQ(text, "AB*Z*");
    char untouched[] = "abc";
    FoldEdlText(untouched, 0);
    // A negative count is treated like zero and leaves the text alone.
    FoldEdlText(untouched, -1);
    EXPECT_STREQ(untouched, "abc");
}

TEST(ParityTableLoading, LockedWhileLoadedAndGivenBack) {
    TestHost host;
    ASSERT_TRUE(LoadParityTable());
    ASSERT_NE(CurrentParityTable(), nullptr);
    // The loaded table holds one memory handle, and the check after the release shows that it was
    // given back.
    EXPECT_EQ(host::Memory().liveHandles, 1);
    ReleaseParityTable();
    EXPECT_EQ(CurrentParityTable(), nullptr);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(ParityTableLoading, MissingTableIsReported) {
    TestHost host;
    HostSetResourceModule(0);
    host::RegisterModule(kTestInstance, nullptr);
    // A failed load leaves no current table, so there is nothing to release afterwards.
    EXPECT_FALSE(LoadParityTable());
    EXPECT_EQ(CurrentParityTable(), nullptr);
}

}  // namespace
