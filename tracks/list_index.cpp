// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// An index of a list's elements in list order that finds, on any list, the last element whose
// record out is at most a time and the first whose record out is greater, in logarithmic time.
#include "tracks/list_index.h"

#include <initializer_list>
#include <new>
#include <utility>

#include "tracks/track_list.h"

namespace {

int64_t gRefuseAt = 0;
bool gRefused = false;

uint32_t Size(const ListIndex* index, uint32_t node) {
    return node == 0 ? 0 : index->nodes[node].size;
}

/// Recomputes a node's size and record-out bounds from its children and adopts them.
void Pull(ListIndex* index, uint32_t node) {
    IndexNode& n = index->nodes[node];
    const EditEvent* e = n.element;
    n.size = 1;
    n.leastOut = e->recordOut;
    n.greatestOut = e->recordOut;
    n.leastIn = e->recordIn;
    n.greatestIn = e->recordIn;
    n.channels = e->channels;
    for (const uint32_t child : {n.left, n.right}) {
        if (child != 0) {
            const IndexNode& c = index->nodes[child];
            n.size += c.size;
            n.leastOut = c.leastOut < n.leastOut ? c.leastOut : n.leastOut;
            n.greatestOut = c.greatestOut > n.greatestOut ? c.greatestOut : n.greatestOut;
            n.leastIn = c.leastIn < n.leastIn ? c.leastIn : n.leastIn;
            n.greatestIn = c.greatestIn > n.greatestIn ? c.greatestIn : n.greatestIn;
            n.channels = uint16_t(n.channels | c.channels);
            index->nodes[child].parent = node;
        }
    }
}

/// Splits the tree into its first `count` nodes (*first) and the rest (*rest).
void Split(ListIndex* index, uint32_t node, uint32_t count, uint32_t* first, uint32_t* rest) {
    if (node == 0) {
        *first = 0;
        *rest = 0;
        return;
    }
    IndexNode& n = index->nodes[node];
    const uint32_t leftSize = Size(index, n.left);
    if (count <= leftSize) {
        uint32_t left = 0;
        Split(index, n.left, count, first, &left);
        index->nodes[node].left = left;
        *rest = node;
    } else {
        uint32_t right = 0;
        Split(index, n.right, count - leftSize - 1, &right, rest);
        index->nodes[node].right = right;
        *first = node;
    }
    Pull(index, node);
}

/// The tree of `first`'s nodes followed by `second`'s.
uint32_t Merge(ListIndex* index, uint32_t first, uint32_t second) {
    if (first == 0 || second == 0) {
        return first == 0 ? second : first;
    }
    if (index->nodes[first].priority > index->nodes[second].priority) {
        index->nodes[first].right = Merge(index, index->nodes[first].right, second);
        Pull(index, first);
        return first;
    }
    index->nodes[second].left = Merge(index, first, index->nodes[second].left);
    Pull(index, second);
    return second;
}

/// How many nodes come before the node in list order.
uint32_t Rank(const ListIndex* index, uint32_t node) {
    uint32_t rank = Size(index, index->nodes[node].left);
    for (uint32_t child = node, parent = index->nodes[node].parent; parent != 0;
         child = parent, parent = index->nodes[parent].parent) {
        if (index->nodes[parent].right == child) {
            rank += Size(index, index->nodes[parent].left) + 1;
        }
    }
    return rank;
}

/// A new node for the element, in a slot given up earlier or a new one. May throw bad_alloc.
uint32_t NewNode(ListIndex* index, EditEvent* element) {
    index->seed ^= index->seed << 13;
    index->seed ^= index->seed >> 17;
    index->seed ^= index->seed << 5;
    IndexNode node{element,
                   0,
                   0,
                   0,
                   index->seed,
                   1,
                   element->recordOut,
                   element->recordOut,
                   element->recordIn,
                   element->recordIn,
                   element->channels};
    uint32_t slot = 0;
    if (index->spare.empty()) {
        slot = uint32_t(index->nodes.size());
        index->nodes.push_back(node);
    } else {
        slot = index->spare.back();
        index->spare.pop_back();
        index->nodes[slot] = node;
    }
    index->nodeOf.emplace(element, slot);
    return slot;
}

/// Gives up every node of the subtree.
void FreeTree(ListIndex* index, uint32_t node) {
    while (node != 0) {
        IndexNode& n = index->nodes[node];
        if (n.left != 0) {
            // Turn the left child up to the top, so that the walk needs no stack.
            const uint32_t left = n.left;
            n.left = index->nodes[left].right;
            index->nodes[left].right = node;
            node = left;
            continue;
        }
        const uint32_t right = n.right;
        index->nodeOf.erase(n.element);
        index->spare.push_back(node);
        node = right;
    }
}

/// A tree of the elements from `first` up to, not including, `end`, appended one by one.
uint32_t TreeOf(ListIndex* index, EditEvent* first, EditEvent* end) {
    uint32_t tree = 0;
    int64_t steps = 0;
    for (EditEvent* element = first; element != end; element = element->next) {
        tree = Merge(index, tree, NewNode(index, element));
        ++steps;
    }
    CountSearchSteps(steps);
    return tree;
}

/// What a search for an element that overlaps a span with some channels looks for.
struct Overlap {
    int32_t in;
    int32_t out;
    uint16_t channels;
};

bool MayHoldOverlap(const IndexNode& n, const Overlap& o) {
    return n.leastIn < o.out && n.greatestOut > o.in && (n.channels & o.channels) == o.channels;
}

bool Overlaps(const EditEvent* e, const Overlap& o) {
    return e->recordIn < o.out && e->recordOut > o.in && (e->channels & o.channels) == o.channels;
}

/// The first node of the subtree, after its first `skip` nodes, whose element overlaps; 0 when
/// none. Subtrees that cannot hold one are passed over whole.
uint32_t FirstOverlapping(const ListIndex* index, uint32_t node, uint32_t skip, const Overlap& o,
                          int64_t* steps) {
    if (node == 0 || index->nodes[node].size <= skip || !MayHoldOverlap(index->nodes[node], o)) {
        return 0;
    }
    ++*steps;
    const IndexNode& n = index->nodes[node];
    const uint32_t leftSize = Size(index, n.left);
    if (skip < leftSize) {
        const uint32_t found = FirstOverlapping(index, n.left, skip, o, steps);
        if (found != 0) {
            return found;
        }
    }
    if (skip <= leftSize && Overlaps(n.element, o)) {
        return node;
    }
    return FirstOverlapping(index, n.right, skip > leftSize ? skip - leftSize - 1 : 0, o, steps);
}

void Clear(ListIndex* index) {
    ListIndex empty;
    std::swap(index->nodes, empty.nodes);
    std::swap(index->spare, empty.spare);
    std::swap(index->nodeOf, empty.nodeOf);
    index->root = 0;
    index->built = false;
}

/// The first element in list order whose `time` is greater than t, found by descending
/// through the subtrees whose `greatest` passes t; the list's head when none is.
EditEvent* FirstGreaterThan(const ListIndex* index, EventChain* list, int32_t t,
                            int32_t IndexNode::*greatest, int32_t EditEvent::*time) {
    uint32_t node = index->root;
    int64_t steps = 0;
    EditEvent* found = ChainHead(list);
    while (node != 0) {
        ++steps;
        const IndexNode& n = index->nodes[node];
        if (n.left != 0 && index->nodes[n.left].*greatest > t) {
            node = n.left;
        } else if (n.element->*time > t) {
            found = n.element;
            break;
        } else if (n.right != 0 && index->nodes[n.right].*greatest > t) {
            node = n.right;
        } else {
            break;
        }
    }
    CountSearchSteps(steps);
    return found;
}

}  // namespace

void RefuseListIndexMemoryAt(int64_t n) {
    gRefuseAt = n;
    gRefused = false;
}

bool ListIndexMemoryWasRefused() {
    return gRefused;
}

bool RefusesListIndexMemory() {
    if (gRefuseAt <= 0 || --gRefuseAt != 0) {
        return false;
    }
    gRefused = true;
    return true;
}

bool BuildListIndex(ListIndex* index, EventChain* list) {
    Clear(index);
    try {
        index->nodes.resize(1);
        EditEvent* head = ChainHead(list);
        index->root = TreeOf(index, head->next, head);
        index->nodes[index->root].parent = 0;
        index->built = true;
    } catch (const std::bad_alloc&) {
        Clear(index);
    }
    return index->built;
}

void DropListIndex(ListIndex* index) {
    Clear(index);
}

bool ReindexStretch(ListIndex* index, EventChain* list, EditEvent* from, EditEvent* to) {
    if (!index->built) {
        return false;
    }
    EditEvent* head = ChainHead(list);
    const auto fromNode = index->nodeOf.find(from);
    const auto toNode = index->nodeOf.find(to);
    if ((from != head && fromNode == index->nodeOf.end()) ||
        (to != head && toNode == index->nodeOf.end())) {
        Clear(index);  // not an element the index knows: it cannot be trusted any longer
        return false;
    }
    const uint32_t start = from == head ? 0 : Rank(index, fromNode->second);
    const uint32_t end = to == head ? Size(index, index->root) : Rank(index, toNode->second) + 1;
    uint32_t before = 0;
    uint32_t rest = 0;
    uint32_t stretch = 0;
    uint32_t after = 0;
    try {
        Split(index, index->root, start, &before, &rest);
        Split(index, rest, end - start, &stretch, &after);
        FreeTree(index, stretch);
        stretch = TreeOf(index, from == head ? head->next : from, to == head ? head : to->next);
    } catch (const std::bad_alloc&) {
        Clear(index);
        return false;
    }
    index->root = Merge(index, Merge(index, before, stretch), after);
    if (index->root != 0) {
        index->nodes[index->root].parent = 0;
    }
    return true;
}

EditEvent* IndexedLastEndingBy(const ListIndex* index, EventChain* list, int32_t t) {
    uint32_t node = index->root;
    int64_t steps = 0;
    EditEvent* found = ChainHead(list);
    while (node != 0) {
        ++steps;
        const IndexNode& n = index->nodes[node];
        if (n.right != 0 && index->nodes[n.right].leastOut <= t) {
            node = n.right;
        } else if (n.element->recordOut <= t) {
            found = n.element;
            break;
        } else if (n.left != 0 && index->nodes[n.left].leastOut <= t) {
            node = n.left;
        } else {
            break;
        }
    }
    CountSearchSteps(steps);
    return found;
}

EditEvent* IndexedFirstEndingAfter(const ListIndex* index, EventChain* list, int32_t t) {
    return FirstGreaterThan(index, list, t, &IndexNode::greatestOut, &EditEvent::recordOut);
}

EditEvent* IndexedFirstStartingAfter(const ListIndex* index, EventChain* list, int32_t t) {
    return FirstGreaterThan(index, list, t, &IndexNode::greatestIn, &EditEvent::recordIn);
}

EditEvent* IndexedNextOverlapping(const ListIndex* index, EventChain* list, EditEvent* after,
                                  int32_t in, int32_t out, uint16_t channels) {
    EditEvent* head = ChainHead(list);
    uint32_t skip = 0;
    if (after != head) {
        const auto node = index->nodeOf.find(after);
        if (node == index->nodeOf.end()) {
            return nullptr;  // not an element the index holds: it cannot answer
        }
        skip = Rank(index, node->second) + 1;
    }
    int64_t steps = 0;
    const uint32_t found = FirstOverlapping(index, index->root, skip, {in, out, channels}, &steps);
    CountSearchSteps(steps);
    return found == 0 ? head : index->nodes[found].element;
}
