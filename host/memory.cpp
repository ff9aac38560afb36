// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Memory services: pointer blocks and handles, counted, refusable on request, resized in place.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "host/host.h"
#include "host/services_internal.h"

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
// Without the sanitizer both macros only evaluate their arguments and discard them, so the callers
// need no conditional code.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

/// A block of data: the size the module asked for and the capacity reserved for it. The bytes
/// between size and capacity are poisoned under AddressSanitizer, so reading past the size
/// is caught although the block could hold more.
struct Block {
    int32_t size = 0;
    int32_t capacity = 0;
    uint64_t generation = 0;  // blocks of an earlier generation were live at a Reset()
};

constexpr int16_t kMemoryFailure = 1;

// Both maps are keyed by the address the module holds. The services look an address up here before
// they touch the memory behind it, so an unknown one is never read or freed.
struct MemoryState {
    std::unordered_map<void*, Block> pointers;
    std::unordered_map<HostHandle, Block> handles;  // keyed by handle; data is *handle
    // Raised by ResetMemory; a block counts in the statistics only while its own generation equals
    // this one.
    uint64_t generation = 1;
    host::MemoryStats stats;
    int64_t refuseCountdown = 0;  // the request at which this reaches 0 is refused
    int32_t refuseAbove = -1;
    int16_t error = 0;
};

MemoryState& State() {
    static MemoryState state;
    return state;
}

// Rounds up to a multiple of 16: 20 gives 35 / 16 = 2, so 32; 16 stays 16 and 0 stays 0. The slack
// is all the room HostSetPointerSize can later grow into.
int32_t CapacityFor(int32_t size) {
    return int32_t((int64_t(size) + 15) / 16 * 16);
}

/// Counts a request of the module and decides whether it is granted.
bool Admit(int32_t size) {
    MemoryState& s = State();
    s.stats.requests++;
    bool refused = size < 0;
    // After RefuseRequest(3) two requests pass and the third brings the countdown to 0 and is
    // refused. It then stays at 0, so just one request is refused for each setting.
    if (s.refuseCountdown > 0 && --s.refuseCountdown == 0) {
        refused = true;
    }
    // A request of exactly the limit still passes; a limit of 0 leaves only empty blocks.
    if (s.refuseAbove >= 0 && size > s.refuseAbove) {
        refused = true;
    }
    // A granted request also clears the error of an earlier call, so a later allocation failure
    // has to set it again.
    s.error = refused ? kMemoryFailure : 0;
    return !refused;
}

/// Reserves the data of a block; null when the system has no memory.
void* AllocateData(int32_t size, int32_t capacity, bool clear) {
    // An empty block has capacity 0, and malloc(0) may return null, which would look like a lack
    // of memory. One byte also gives it an address of its own to serve as map key.
    void* data = std::malloc(size_t(std::max(capacity, 1)));
    if (data == nullptr) {
        return nullptr;
    }
    if (clear) {
        std::memset(data, 0, size_t(size));
    }
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(data) + size, size_t(capacity - size));
    return data;
}

void ReleaseData(void* data, const Block& block) {
    // The poison is lifted over the whole capacity, not just the size, before the memory goes back
    // to the allocator.
    ASAN_UNPOISON_MEMORY_REGION(data, size_t(block.capacity));
    std::free(data);
}

void CountIn(const Block& block, bool handle) {
    host::MemoryStats& st = State().stats;
    (handle ? st.liveHandles : st.liveBlocks)++;
    st.liveBytes += block.size;
    st.peakBytes = std::max(st.peakBytes, st.liveBytes);
}

// ResetMemory zeroes the statistics but keeps the blocks, so taking an older block out of them
// would drive the counts below zero.
void CountOut(const Block& block, bool handle) {
    MemoryState& s = State();
    if (block.generation != s.generation) {
        return;  // counted before the last Reset(), already forgotten
    }
    (handle ? s.stats.liveHandles : s.stats.liveBlocks)--;
    s.stats.liveBytes -= block.size;
}

// Disposing of an unknown address, such as one already disposed of, ends the program here instead
// of reaching free().
[[noreturn]] void NotLive(const char* service, const void* address) {
    std::fprintf(stderr, "%s: %p is not a live block of the host\n", service, address);
    std::abort();
}

void* NewPointer(int32_t size, bool clear) {
    if (!Admit(size)) {
        return nullptr;
    }
    const Block block{size, CapacityFor(size), State().generation};
    void* data = AllocateData(size, block.capacity, clear);
    if (data == nullptr) {
        State().error = kMemoryFailure;
        return nullptr;
    }
    State().pointers.emplace(data, block);
    CountIn(block, false);
    return data;
}

// Makes two allocations: the data, and a master pointer to it whose address is the handle. Null
// content gives zeroed data. It does not call Admit, so a caller that wants the request counted
// and refusable must do that first.
HostHandle NewHandle(int32_t size, const uint8_t* content) {
    const Block block{size, CapacityFor(size), State().generation};
    void* data = AllocateData(size, block.capacity, content == nullptr);
    auto* master = static_cast<HostHandle>(std::malloc(sizeof(void*)));
    // Either allocation may have failed alone, so the other one is given back; free() accepts a
    // null master.
    if (data == nullptr || master == nullptr) {
        std::free(master);
        if (data != nullptr) {
            ReleaseData(data, block);
        }
        State().error = kMemoryFailure;
        return nullptr;
    }
    if (content != nullptr && size > 0) {
        std::memcpy(data, content, size_t(size));
    }
    *master = data;
    State().handles.emplace(master, block);
    CountIn(block, true);
    return master;
}

}  // namespace

namespace host {

MemoryStats Memory() {
    return State().stats;
}

void ResetPeak() {
    // The peak restarts from what is live now, not from zero, so it is never below liveBytes.
    State().stats.peakBytes = State().stats.liveBytes;
}

void RefuseRequest(int64_t nth) {
    State().refuseCountdown = std::max<int64_t>(nth, 0);
}

void RefuseAbove(int32_t bytes) {
    State().refuseAbove = bytes < 0 ? -1 : bytes;
}

namespace internal {

// The maps are kept on purpose: blocks from before the reset can still be resized and disposed of,
// and the new generation keeps them out of the fresh statistics.
void ResetMemory() {
    MemoryState& s = State();
    s.generation++;
    s.stats = MemoryStats{};
    s.refuseCountdown = 0;
    s.refuseAbove = -1;
    s.error = 0;
}

// Bypasses Admit, so these handles neither add to the request count nor use up a refusal, though
// they do count as live.
HostHandle NewContentHandle(const uint8_t* data, int32_t size) {
    return NewHandle(std::max(size, 0), data);
}

}  // namespace internal
}  // namespace host

extern "C" {

void* HostNewPointer(int32_t size) {
    return NewPointer(size, false);
}

void* HostNewClearedPointer(int32_t size) {
    return NewPointer(size, true);
}

void HostDisposePointer(void* block) {
    MemoryState& s = State();
    s.error = 0;
    if (block == nullptr) {
        return;
    }
    auto it = s.pointers.find(block);
    if (it == s.pointers.end()) {
        NotLive("HostDisposePointer", block);
    }
    CountOut(it->second, false);
    ReleaseData(block, it->second);
    // Erased last, because CountOut and ReleaseData still read the block through the iterator.
    s.pointers.erase(it);
}

// Returns the size asked for, not the capacity. A result of 0 can mean an empty block or an
// unknown address; HostMemoryError tells them apart.
int32_t HostGetPointerSize(void* block) {
    MemoryState& s = State();
    auto it = s.pointers.find(block);
    if (it == s.pointers.end()) {
        s.error = kMemoryFailure;
        return 0;
    }
    s.error = 0;
    return it->second.size;
}

void HostSetPointerSize(void** block, int32_t size) {
    MemoryState& s = State();
    // Failure is assumed from the start, so each early return reports it; only the last line
    // clears it.
    s.error = kMemoryFailure;
    if (block == nullptr || size < 0) {
        return;
    }
    auto it = s.pointers.find(*block);
    // A block made with 20 bytes reserved 32, so it can be set to 32 but not to 33. Shrinking
    // keeps the capacity, so it can grow back.
    if (it == s.pointers.end() || size > it->second.capacity) {
        return;  // the block never moves, so it cannot grow beyond what it reserved
    }
    Block& b = it->second;
    char* data = static_cast<char*>(*block);
    // Lifting all the poison first and then setting it past the new size serves growing and
    // shrinking alike.
    ASAN_UNPOISON_MEMORY_REGION(data, size_t(b.capacity));
    ASAN_POISON_MEMORY_REGION(data + size, size_t(b.capacity - size));
    // The difference needs the old size, so this must come before b.size is changed.
    if (b.generation == s.generation) {
        s.stats.liveBytes += size - b.size;
        s.stats.peakBytes = std::max(s.stats.peakBytes, s.stats.liveBytes);
    }
    b.size = size;
    s.error = 0;
}

int16_t HostMemoryError(void) {
    return State().error;
}

HostHandle HostNewHandle(int32_t size) {
    if (!Admit(size)) {
        return nullptr;
    }
    return NewHandle(size, nullptr);
}

void HostDisposeHandle(HostHandle handle) {
    MemoryState& s = State();
    s.error = 0;
    if (handle == nullptr) {
        return;
    }
    auto it = s.handles.find(handle);
    if (it == s.handles.end()) {
        NotLive("HostDisposeHandle", handle);
    }
    CountOut(it->second, true);
    // The data goes first, since its address is read through the master pointer freed next.
    ReleaseData(*handle, it->second);
    std::free(handle);
    s.handles.erase(it);
}

// Data never moves, so no lock is recorded: the call only checks that the handle is live and
// returns its data address.
void* HostLockHandle(HostHandle handle) {
    MemoryState& s = State();
    if (s.handles.find(handle) == s.handles.end()) {
        s.error = kMemoryFailure;
        return nullptr;
    }
    s.error = 0;
    return *handle;
}

void HostUnlockHandle(HostHandle handle) {
    MemoryState& s = State();
    s.error = s.handles.find(handle) == s.handles.end() ? kMemoryFailure : 0;
}

void HostCopyBytes(const void* source, void* destination, int32_t count) {
    if (source == nullptr || destination == nullptr || count <= 0) {
        return;
    }
    // memmove, so the two ranges may overlap.
    std::memmove(destination, source, size_t(count));
}

void HostFillBytes(void* destination, int32_t count, int16_t value) {
    if (destination == nullptr || count <= 0) {
        return;
    }
    // Only the low byte counts: 0x1FF fills with 0xFF.
    std::memset(destination, value & 0xFF, size_t(count));
}

}  // extern "C"
