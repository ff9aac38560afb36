// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// An index of a list's elements in list order that finds, on any list, the last element whose
// record out is at most a time and the first whose record out is greater, in logarithmic time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "editlist/edit_event.h"

/// Test switch: the index's n-th request for memory from now on is refused, as a full heap
/// would refuse it (0: none is refused). Nothing a document holds can set it.
void RefuseListIndexMemoryAt(int64_t n);
/// Whether the test switch refused a request since it was last set.
bool ListIndexMemoryWasRefused();

/// The index's memory: the standard allocator, except for a request the test switch refuses.
/// A refusal is a std::bad_alloc, which the index's operations catch: no exception leaves them.
template <typename T>
struct IndexAllocator {
    using value_type = T;
    IndexAllocator() = default;
    template <typename U>
    IndexAllocator(const IndexAllocator<U>& /*other*/) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    template <typename U>
    bool operator==(const IndexAllocator<U>& /*other*/) const {
        return true;
    }
};

/// Whether the test switch refuses the request being made now.
bool RefusesListIndexMemory();

template <typename T>
T* IndexAllocator<T>::allocate(size_t n) {
    if (RefusesListIndexMemory()) {
        throw std::bad_alloc();
    }
    return std::allocator<T>().allocate(n);
}

/// One list element in the index's tree. Slot numbers name nodes; 0 names none.
struct IndexNode {
    EditEvent* element;
    uint32_t left;
    uint32_t right;
    uint32_t parent;
    uint32_t priority;
    uint32_t size;        // nodes in the subtree
    int32_t leastOut;     // least record out in the subtree
    int32_t greatestOut;  // greatest record out in the subtree
    int32_t leastIn;      // least record in in the subtree
    int32_t greatestIn;   // greatest record in in the subtree
    uint16_t channels;    // every channel some element of the subtree has
};

/// The elements of one list in a tree whose in-order is the list's order (a treap), each
/// subtree knowing its least and greatest record in and out and the channels its elements
/// have; and where each element's node is.
/// The index holds no host memory and changes no element.
struct ListIndex {
    std::vector<IndexNode, IndexAllocator<IndexNode>> nodes;  // nodes[0] is never used
    std::vector<uint32_t, IndexAllocator<uint32_t>> spare;    // slots of nodes given up
    std::unordered_map<const EditEvent*, uint32_t, std::hash<const EditEvent*>,
                       std::equal_to<const EditEvent*>,
                       IndexAllocator<std::pair<const EditEvent* const, uint32_t>>>
        nodeOf;
    uint32_t root = 0;
    uint32_t seed = 0x9e3779b9u;
    bool built = false;
};

/// Indexes every element of the list. False when memory was refused: the index is then empty.
bool BuildListIndex(ListIndex* index, EventChain* list);
/// Gives up the index's memory; the index is then empty.
void DropListIndex(ListIndex* index);
/// The elements from `from` to `to` (both in the list, in this order; a head stands for that
/// end of the list) may have changed, and so may the links between them: every other element
/// is as it was when indexed. Indexes the stretch anew. False when memory was refused: the
/// index is then empty.
bool ReindexStretch(ListIndex* index, EventChain* list, EditEvent* from, EditEvent* to);
/// The last element of the list whose record out is at most t; the head when there is none.
EditEvent* IndexedLastEndingBy(const ListIndex* index, EventChain* list, int32_t t);
/// The first element of the list whose record out is greater than t; the head when none.
EditEvent* IndexedFirstEndingAfter(const ListIndex* index, EventChain* list, int32_t t);
/// The first element of the list whose record in is greater than t; the head when none.
EditEvent* IndexedFirstStartingAfter(const ListIndex* index, EventChain* list, int32_t t);
/// The first element after `after` (the head: from the first element) that overlaps [in, out)
/// and has every channel of `channels`; the head when none; null when `after` is not an
/// element the index holds.
EditEvent* IndexedNextOverlapping(const ListIndex* index, EventChain* list, EditEvent* after,
                                  int32_t in, int32_t out, uint16_t channels);
