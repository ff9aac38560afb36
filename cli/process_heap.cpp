// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The heap is grown by one step of kHeapStep at the start, and that step marked for
// transparent huge pages: the kernel then backs the touched part with 2 MiB pages (a fault
// each) instead of 4 KiB ones. Blocks of up to kLargestHeapBlock come from the heap too (the
// document's text, the list's buffers), so that they reuse its pages instead of mapping fresh
// ones each time.
#include "cli/process_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace cli {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
constexpr int kHeapStep = 32 << 20;
constexpr int kLargestHeapBlock = 4 << 20;
// Larger than what the heap holds free at the start, so that the first allocation grows it.
constexpr size_t kProbeBytes = size_t(256) << 10;

}  // namespace

void PrepareProcessHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    const uintptr_t start = reinterpret_cast<uintptr_t>(sbrk(0));
    if (mallopt(M_TOP_PAD, kHeapStep) == 0 || mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 0) {
        return;
    }
    // Through a volatile pointer, so that the compiler keeps the allocation that grows the heap.
    void* volatile probe = std::malloc(kProbeBytes);
    std::free(probe);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (start == uintptr_t(-1) || end <= from + kHugePage) {
        return;  // another allocator, or one that did not grow the heap
    }
    // Advice the kernel may not take (no huge pages there): the heap works as before.
    madvise(reinterpret_cast<void*>(from), (end - from) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
}

}  // namespace cli
