// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The heap is grown by one step of kHeapStep at the start, and that step marked for
// transparent huge pages: the kernel then backs the touched part with 2 MiB pages (a fault
// each) instead of 4 KiB ones. Blocks of up to kLargestHeapBlock come from the heap too (the
// document's text, the list's buffers), so that they reuse its pages instead of mapping fresh
// ones each time. This knows how the GNU C library lays out its heap (a block's user bytes
// follow two words of its header; the free end is one block at the top); when the heap is
// found laid out otherwise, it is left as it is.
#include "cli/process_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace cli {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
constexpr int kHeapStep = 32 << 20;
// The allocator's own step (its default padding).
constexpr int kUsualStep = 128 << 10;
constexpr int kLargestHeapBlock = 4 << 20;
// A word of a block's header: a block of n bytes takes n + one word, rounded up to 16.
constexpr uintptr_t kBlockHeader = sizeof(size_t);
// The least gap below the boundary, and how far short of it the gap ends.
constexpr uintptr_t kBelowBoundary = uintptr_t(256) << 10;
// How many free blocks of the gap's size are taken aside at most.
constexpr size_t kTries = 8;
constexpr uintptr_t kBeforeBoundary = 64;

}  // namespace

// The GNU C library from 2.33 on (mallinfo2) on a kernel with huge pages on request.
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
#if __GLIBC_PREREQ(2, 33)
#define EXSONY_HEAP_IN_HUGE_PAGES 1
#endif
#endif

void PrepareProcessHeap() {
#ifdef EXSONY_HEAP_IN_HUGE_PAGES
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
    if (top == uintptr_t(-1) || mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 0) {
        return;
    }
    // The heap's free end (its top block) starts `keepcost` bytes below its top. Up to the
    // next huge-page boundary after it, the heap cannot take huge pages: that stretch is given
    // to one block that is kept and never touched, so that what the program allocates lies
    // above the boundary. The block grows the heap by a step of kHeapStep; later steps are
    // the allocator's own small ones (a process under a memory limit that its use fits must
    // not fail for asking that much again).
    const uintptr_t firstFree = top - mallinfo2().keepcost;
    const uintptr_t from = (firstFree + kBelowBoundary + kHugePage - 1) & ~(kHugePage - 1);
    // The gap ends a little short of the boundary: the allocator marks the free end's start
    // as it grows the heap, which is before the advice, and a huge page is only given to a
    // stretch with nothing in it yet.
    // A free block large enough, freed before, is given in place of the free end: such
    // blocks are taken and held while the gap is asked for again, then given back.
    const size_t gapBytes = from - kBeforeBoundary - firstFree - kBlockHeader;
    const uintptr_t gapAt = firstFree + 2 * kBlockHeader;
    mallopt(M_TOP_PAD, kHeapStep);
    void* gap = nullptr;
    std::array<void*, kTries> held{};
    for (void*& other : held) {
        void* volatile block = std::malloc(gapBytes);
        if (block == nullptr || reinterpret_cast<uintptr_t>(block) == gapAt) {
            gap = block;
            break;
        }
        other = block;
    }
    mallopt(M_TOP_PAD, kUsualStep);
    for (void* other : held) {
        std::free(other);
    }
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    if (gap == nullptr || end <= from + kHugePage) {
        std::free(gap);  // another allocator, or one laid out otherwise: left as it is
        return;
    }
    static void* heldGap = gap;
    (void)heldGap;
    // The step stays the heap's while the program runs: given back, it would come again in
    // small pages.
    mallopt(M_TRIM_THRESHOLD, 2 * kHeapStep);
    // Advice the kernel may not take (no huge pages there): the heap works as before.
    madvise(reinterpret_cast<void*>(from), (end - from) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
}

}  // namespace cli
