// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The program's heap is grown once and marked for huge pages where the allocator and the
// kernel allow, and it works as a heap afterwards.

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/process_heap.h"

namespace {

/// Whether the kernel gives huge pages to memory that asks for them.
bool HugePagesOnRequest() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[always]") != std::string::npos ||
           modes.find("[madvise]") != std::string::npos;
}

/// The VmFlags of the mapping that holds `address`, "" when none does.
std::string FlagsOfMappingAt(uintptr_t address) {
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> from >> dash >> to && dash == '-' && line.find(' ') > 8) {
            inside = address >= from && address < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

TEST(ProcessHeap, TheHeapIsMarkedForHugePagesAndWorksAsBefore) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no such heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator has no such heap";
#endif
#endif
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap is prepared with the GNU C library's allocator only";
#endif
    if (!HugePagesOnRequest()) {
        GTEST_SKIP() << "this kernel gives no huge pages on request";
    }
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    cli::PrepareProcessHeap();
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    ASSERT_GE(after - before, uintptr_t(32) << 20) << "the heap was not grown by its step";

    // Blocks allocated now lie above the gap kept below the boundary, in the marked stretch
    // (small ones may reuse what the process freed before), blocks of up to 4 MiB too.
    std::vector<void*> blocks;
    for (size_t size : {size_t(64) << 10, size_t(300) << 10, size_t(3) << 20}) {
        void* block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, size);
        // Its last byte: the first block starts just short of the boundary.
        const auto at = reinterpret_cast<uintptr_t>(block) + size - 1;
        EXPECT_GE(at, before) << size << " bytes";
        EXPECT_LT(at, after) << size << " bytes: not on the heap";
        EXPECT_NE(FlagsOfMappingAt(at).find(" hg"), std::string::npos)
            << size << " bytes: " << FlagsOfMappingAt(at);
        blocks.push_back(block);
    }
    for (void* block : blocks) {
        std::free(block);
    }
}

}  // namespace
