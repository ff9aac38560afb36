// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Memory services: counting, refusals, in-place resizing and handles.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/test_host.h"

namespace {

// Exercises the host memory services by allocating, resizing and disposing of blocks and handles,
// then comparing the outcome with the counters from host::Memory(). The tests that read counters
// or set refusals construct a TestHost first, and they finish by giving back what they still hold,
// so that HostBlocksReturned() can confirm nothing is live. HostMemoryError() reports on the
// latest memory call, so it has to be read before another one is made. Misuse that stops the
// program is checked in death tests.
TEST(HostMemory, CountsBlocksHandlesAndBytes) {
    TestHost h;
    void* a = HostNewPointer(10);
    void* b = HostNewClearedPointer(30);
    HostHandle c = HostNewHandle(5);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    host::MemoryStats m = host::Memory();
    EXPECT_EQ(m.liveBlocks, 2);
    EXPECT_EQ(m.liveHandles, 1);
    // 10 + 30 + 5 = 45: the sizes asked for are summed, not the larger capacity a block may
    // reserve, and handle data counts along with pointer blocks.
    EXPECT_EQ(m.liveBytes, 45);
    EXPECT_EQ(m.peakBytes, 45);
    EXPECT_EQ(m.requests, 3);
    // Kept in a variable because both its truth value and its message are checked.
    const ::testing::AssertionResult returned = HostBlocksReturned();
    EXPECT_FALSE(returned);
    EXPECT_STREQ(returned.message(), "2 blocks and 1 handles still live (45 bytes)");

    HostDisposePointer(b);
    m = host::Memory();
    // Giving back the 30-byte block leaves 10 + 5 = 15, while the peak stays at 45 until
    // ResetPeak() lowers it to the current total.
    EXPECT_EQ(m.liveBlocks, 1);
    EXPECT_EQ(m.liveBytes, 15);
    EXPECT_EQ(m.peakBytes, 45);
    host::ResetPeak();
    EXPECT_EQ(host::Memory().peakBytes, 15);

    HostDisposePointer(a);
    HostDisposeHandle(c);
    // Disposing of null is accepted and leaves no error behind.
    HostDisposePointer(nullptr);
    HostDisposeHandle(nullptr);
    EXPECT_EQ(HostMemoryError(), 0);
    EXPECT_EQ(host::Memory().liveBytes, 0);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(HostMemory, ClearedPointersAndHandlesStartAsZeros) {
    TestHost h;
    auto* p = static_cast<uint8_t*>(HostNewClearedPointer(64));
    HostHandle handle = HostNewHandle(64);
    auto* q = static_cast<uint8_t*>(HostLockHandle(handle));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    // A handle points to the data pointer, so the locked address and *handle are the same.
    EXPECT_EQ(q, *handle);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(p[i], 0) << i;
        ASSERT_EQ(q[i], 0) << i;
    }
    HostUnlockHandle(handle);
    HostDisposeHandle(handle);
    HostDisposePointer(p);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(HostMemory, RefusesTheNthRequestOnly) {
    TestHost h;
    // Pointers and handles share one count: the pointer is request 1, the handle request 2, and
    // the next pointer is the refused third.
    host::RefuseRequest(3);
    void* first = HostNewPointer(8);
    HostHandle second = HostNewHandle(8);
    void* third = HostNewPointer(8);
    EXPECT_NE(HostMemoryError(), 0);
    // The refusal is spent after one use, and this success clears the error it left.
    void* fourth = HostNewPointer(8);
    EXPECT_EQ(HostMemoryError(), 0);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    // The refused request is counted too, giving 4, although only two pointer blocks and one
    // handle are live.
    EXPECT_EQ(host::Memory().requests, 4);
    EXPECT_EQ(host::Memory().liveBlocks, 2);

    // Counting starts again at this call: 1 means the very next request, even though four were
    // made before.
    host::RefuseRequest(1);
    EXPECT_EQ(HostNewHandle(8), nullptr);
    HostDisposePointer(first);
    HostDisposeHandle(second);
    HostDisposePointer(fourth);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(HostMemory, RefusesRequestsAboveALimitAndNegativeSizes) {
    TestHost h;
    host::RefuseAbove(100);
    void* fits = HostNewPointer(100);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(HostNewPointer(101), nullptr);
    EXPECT_EQ(HostNewClearedPointer(101), nullptr);
    EXPECT_EQ(HostNewHandle(101), nullptr);
    // A negative limit lifts the restriction, so the refusals of size -1 below come from the size
    // itself.
    host::RefuseAbove(-1);
    void* big = HostNewPointer(100000);
    EXPECT_NE(big, nullptr);
    EXPECT_EQ(HostNewPointer(-1), nullptr);
    EXPECT_EQ(HostNewHandle(-1), nullptr);
    EXPECT_NE(HostMemoryError(), 0);
    HostDisposePointer(fits);
    HostDisposePointer(big);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(HostMemory, ResizesInPlaceWithinTheBlocksCapacity) {
    TestHost h;
    // 10 bytes reserve 16: the block may grow to 16 where it stands, never further.
    struct Case {
        int32_t size;
        bool fits;
    };
    void* block = HostNewPointer(10);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 10);
    void* const original = block;
    // Each case starts from the size the last one left: 10, 16, 16 (17 refused), 4, 0, 0 (-1
    // refused), 12, 12 (100 refused).
    for (const Case& c : {Case{16, true}, Case{17, false}, Case{4, true}, Case{0, true},
                          Case{-1, false}, Case{12, true}, Case{100, false}}) {
        const int32_t before = HostGetPointerSize(block);
        HostSetPointerSize(&block, c.size);
        // Read the error before asking for the size, because HostGetPointerSize() is itself a
        // memory call and would clear it.
        EXPECT_EQ(HostMemoryError() == 0, c.fits) << c.size;
        EXPECT_EQ(block, original) << c.size;
        EXPECT_EQ(HostGetPointerSize(block), c.fits ? c.size : before) << c.size;
        EXPECT_EQ(host::Memory().liveBytes, HostGetPointerSize(block)) << c.size;
    }
    // The error stays until the next memory call.
    HostSetPointerSize(&block, 17);
    EXPECT_NE(HostMemoryError(), 0);
    EXPECT_NE(HostMemoryError(), 0);
    // The refused 17 leaves the size at 12. Reading the error twice did not clear it, but this
    // successful call does.
    EXPECT_EQ(HostGetPointerSize(block), 12);
    EXPECT_EQ(HostMemoryError(), 0);
    // Bytes kept across the shrink and regrowth are the same bytes.
    EXPECT_EQ(static_cast<uint8_t*>(block)[3], 0x5A);
    HostDisposePointer(block);
    EXPECT_TRUE(HostBlocksReturned());
}

// The source comes first and the destination second. "abcd" lands at offset 2 and must arrive
// intact although it overlaps its source. Counts of zero and below change nothing.
TEST(HostMemory, CopiesAndFillsBytes) {
    char text[8] = "abcdefg";
    HostCopyBytes(text, text + 2, 4);  // overlapping copy
    EXPECT_STREQ(text, "ababcdg");
    HostFillBytes(text, 3, 0x1241);  // the low byte is the fill value
    EXPECT_STREQ(text, "AAAbcdg");
    HostFillBytes(text, 0, 'z');
    HostCopyBytes("zz", text, -1);
    EXPECT_STREQ(text, "AAAbcdg");
}

// Reset() starts the counters afresh, so disposing of the older 20-byte block must not be
// subtracted from them: the total stays at the 8 bytes of the new block.
TEST(HostMemory, ResetForgetsEarlierBlocksWithoutFreeingThem) {
    TestHost h;
    void* kept = HostNewPointer(20);
    host::Reset();
    EXPECT_TRUE(HostBlocksReturned());
    void* fresh = HostNewPointer(8);
    HostDisposePointer(kept);  // still a valid block; counted before the reset, so not now
    EXPECT_EQ(host::Memory().liveBlocks, 1);
    EXPECT_EQ(host::Memory().liveBytes, 8);
    HostDisposePointer(fresh);
    EXPECT_TRUE(HostBlocksReturned());
}

// EXPECT_DEATH runs its statement in a child process and matches the error output, so the test
// program itself survives. The second case passes the address of a local variable, which no
// allocation ever returned.
TEST(HostMemoryDeathTest, DisposingABlockTwiceStopsTheProgram) {
    EXPECT_DEATH(
        {
            void* p = HostNewPointer(4);
            HostDisposePointer(p);
            HostDisposePointer(p);
        },
        "not a live block");
    EXPECT_DEATH(
        {
            int local = 0;
            HostHandle fake = reinterpret_cast<HostHandle>(&local);
            HostDisposeHandle(fake);
        },
        "not a live block");
}

#if defined(__SANITIZE_ADDRESS__)
// Built only where the compiler defines __SANITIZE_ADDRESS__. The volatile access keeps the
// otherwise unused read from being optimised away.
TEST(HostMemoryDeathTest, ReadingPastTheSizeIsCaughtInsideTheCapacity) {
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile uint8_t*>(HostNewClearedPointer(10));
            const uint8_t past = p[12];  // inside the 16 reserved bytes, past the 10 asked for
            (void)past;
        },
        "AddressSanitizer");
}
#endif

}  // namespace
