// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Track lists: laying an event over a list, joining neighbouring fillers.
#include "tracks/track_list.h"

#include <cstdint>
#include <initializer_list>

#include "editlist/edit_list.h"
#include "timeline/envelopes.h"

namespace {

/// Takes an element wholly under the placed event off the list and gives it back, with the
/// level envelope and the transition record it owns: once it is off the list, the build's
/// teardown, which walks the main list, would never reach them.
void RemoveCovered(EditEvent* head, EditEvent* element, EditList* editList) {
    UnlinkEvent(head, element);
    if (element->transition != nullptr) {
        HostDisposePointer(element->transition);
        element->transition = nullptr;
    }
    if (element->gainEnvelope != nullptr) {
        HostDisposePointer(element->gainEnvelope);
        element->gainEnvelope = nullptr;
    }
    ReleaseEvent(editList, element);
}

/// N starts under the placed event and runs on past `out`: it keeps only its part from `out`.
void TrimStartTo(EditEvent* element, int32_t out) {
    KeepEnvelopeFrom(&element->gainEnvelope, element->recordIn, out);
    element->recordIn = out;
}

/// N starts before `in` and ends under the placed event: it keeps only its part before `in`.
void TrimEndTo(EditEvent* element, int32_t in) {
    TruncateEnvelopeAt(&element->gainEnvelope, element->recordIn, in);
    element->recordOut = in;
}

/// Lays the event over the list after its predecessor `before`. *endOut is set to the first
/// element after the stretch that changed (the head at the list's end); neither `before` nor
/// that element is ever released here.
int16_t PlaceAfter(EditEvent* event, EventChain* list, EditEvent* before, EditList* editList,
                   EditEvent** endOut) {
    EditEvent* head = ChainHead(list);
    const int32_t in = event->recordIn;
    const int32_t out = event->recordOut;

    EditEvent* end = before->next;
    while (end != head && end->recordIn < out) {
        end = end->next;
    }
    *endOut = end;

    for (EditEvent* element = before->next; element != end;) {
        EditEvent* following = element->next;
        if (element->recordIn >= in && element->recordOut <= out) {
            RemoveCovered(head, element, editList);
        }
        element = following;
    }

    EditEvent* first = before->next;
    if (first == end) {
        InsertAfter(event, before);
        return 0;
    }
    EditEvent* last = end->prev;
    if (first != last) {
        // One element reaches in from before `in`, the other runs on past `out`.
        TrimEndTo(first, in);
        InsertAfter(event, first);
        TrimStartTo(last, out);
        return 0;
    }
    EditEvent* only = first;
    if (only->recordIn >= in) {
        TrimStartTo(only, out);
        InsertAfter(event, before);
        return 0;
    }
    if (only->recordOut <= out) {
        TrimEndTo(only, in);
        InsertAfter(event, only);
        return 0;
    }

    // The event lies inside one element: split it into a head, the event and a tail.
    EditEvent* tail = NewEvent(editList);
    if (tail == nullptr) {
        return -1;
    }
    CopyEvent(tail, only);
    // A transition record leads into where the element began; only the head begins there.
    tail->transition = nullptr;
    SplitGainEnvelope(tail, only, out);
    TruncateEnvelopeAt(&only->gainEnvelope, only->recordIn, in);
    InsertAfter(event, only);
    InsertAfter(tail, event);
    only->recordOut = in;
    tail->recordIn = out;
    return 0;
}

int64_t gSearchSteps = 0;

/// PlaceEvent's own search for the predecessor: back from the last element to the first one
/// whose record out is at most t. Adds the elements it stepped over to *steps.
EditEvent* WalkBackFromLast(EventChain* list, int32_t t, int64_t* steps) {
    EditEvent* head = ChainHead(list);
    EditEvent* before = ChainLast(list);
    int64_t walked = 0;
    while (before != head && before->recordOut > t) {
        before = before->prev;
        ++walked;
    }
    gSearchSteps += walked;
    *steps += walked;
    return before;
}

/// True when record outs never decrease from `from` to `to` (a head stands for that end).
bool OutsInOrder(EditEvent* head, EditEvent* from, EditEvent* to) {
    for (EditEvent* element = from == head ? head->next : from;
         element != head && element != to && element->next != head; element = element->next) {
        if (element->next->recordOut < element->recordOut) {
            return false;
        }
    }
    return true;
}

/// True when no two neighbours from `from` to `to` (a head stands for that end) are fillers.
bool NoFillerPairs(EditEvent* head, EditEvent* from, EditEvent* to) {
    for (EditEvent* element = from == head ? head->next : from;
         element != head && element != to && element->next != head; element = element->next) {
        if (element->clipRecord == 0 && element->next->clipRecord == 0) {
            return false;
        }
    }
    return true;
}

/// JoinFillers' walk, from `first` until `last` has been visited (the head: to the list's
/// end). A filler given back is never the one visited, so `first` stays; when `last` or the
/// cursor's element is given back, the filler that took it over stands in for it. Returns the
/// element after the last one visited (the head at the list's end): nothing from there on
/// changed.
EditEvent* JoinFrom(EditEvent* head, EditEvent* first, EditEvent* last, ListCursor* cursor,
                    EditList* editList) {
    for (EditEvent* element = first; element != head; element = element->next) {
        while (element->clipRecord == 0 && element->next != head &&
               element->next->clipRecord == 0) {
            EditEvent* following = element->next;
            element->recordOut = following->recordOut;
            if (following == last) {
                last = element;
            }
            if (cursor != nullptr && following == cursor->near) {
                cursor->near = element;
            }
            UnlinkEvent(head, following);
            ReleaseEvent(editList, following);
        }
        if (element == last) {
            return element->next;
        }
    }
    return head;
}

bool gPlainListWalks = false;
bool gIndexedListWalks = false;

/// Elements the walks of a new cursor may step over, beyond the list's length, before it
/// indexes the list.
constexpr int64_t kFirstWalkBudget = 16;

/// How far, in frames, an element's record out lies from t.
int64_t Distance(const EditEvent* element, int32_t t) {
    const int64_t d = int64_t(element->recordOut) - int64_t(t);
    return d < 0 ? -d : d;
}

/// Of the cursor's element and the list's two ends, the one whose record out lies nearest t:
/// on a list in order of record outs a walk from any element finds the same one, and one
/// that starts near it is short. Records in time order, backwards or in runs start at the
/// cursor's element; records in no order at all start at whichever is nearest.
EditEvent* StartNearest(EditEvent* head, EditEvent* near, int32_t t) {
    EditEvent* start = near;
    if (head->next == head) {
        return start;
    }
    int64_t best = near == head ? INT64_MAX : Distance(near, t);
    for (EditEvent* end : {head->next, head->prev}) {
        if (Distance(end, t) < best) {
            best = Distance(end, t);
            start = end;
        }
    }
    return start;
}

/// Indexes the cursor's list, unless it is a plain cursor or the memory was refused before.
void IndexList(ListCursor* cursor) {
    if (cursor->tracked && !cursor->indexRefused && !cursor->index.built &&
        !BuildListIndex(&cursor->index, cursor->list)) {
        cursor->indexRefused = true;
    }
}

/// Takes the elements a walk stepped over from the cursor's budget; once it is used up, the
/// list is indexed, which costs about as much as the walks have.
void SpendWalk(ListCursor* cursor, int64_t steps) {
    cursor->walkBudget -= steps;
    if (cursor->walkBudget < 0) {
        IndexList(cursor);
    }
}

/// The cursor's index follows a change of the elements from `from` to `to`; a change adds at
/// most two elements to the list, and the budget grows with it.
void FollowChange(ListCursor* cursor, EditEvent* from, EditEvent* to) {
    cursor->walkBudget += 2;
    if (cursor->index.built && !ReindexStretch(&cursor->index, cursor->list, from, to)) {
        cursor->indexRefused = true;
    }
}

}  // namespace

void CountSearchSteps(int64_t steps) {
    gSearchSteps += steps;
}

int64_t SearchSteps() {
    return gSearchSteps;
}

int16_t PlaceEvent(EditEvent* event, EventChain* list, EditList* editList) {
    EditEvent* end = nullptr;
    int64_t steps = 0;
    return PlaceAfter(event, list, WalkBackFromLast(list, event->recordIn, &steps), editList, &end);
}

void JoinFillers(EventChain* list, EditList* editList) {
    EditEvent* head = ChainHead(list);
    JoinFrom(head, ChainFirst(list), head, nullptr, editList);
}

void StartListCursor(ListCursor* cursor, EventChain* list) {
    EditEvent* head = ChainHead(list);
    StartPlainCursor(cursor, list);
    cursor->tracked = !gPlainListWalks;
    if (!cursor->tracked) {
        return;
    }
    // One walk of the list: its length and whether its record outs are in order.
    int64_t length = 0;
    cursor->ordered = true;
    for (EditEvent* element = head->next; element != head; element = element->next) {
        ++length;
        if (element->next != head && element->next->recordOut < element->recordOut) {
            cursor->ordered = false;
        }
    }
    cursor->walkBudget = length + kFirstWalkBudget;
    if (gIndexedListWalks) {
        IndexList(cursor);
    }
}

void StartPlainCursor(ListCursor* cursor, EventChain* list) {
    cursor->list = list;
    cursor->near = ChainHead(list);
    cursor->tracked = false;
    cursor->ordered = false;
    cursor->joined = false;
    cursor->indexRefused = false;
    cursor->walkBudget = 0;
    DropListIndex(&cursor->index);
}

EditEvent* LastEndingBy(ListCursor* cursor, int32_t t) {
    int64_t steps = 0;
    if (!cursor->tracked) {
        return WalkBackFromLast(cursor->list, t, &steps);
    }
    if (cursor->index.built) {
        return IndexedLastEndingBy(&cursor->index, cursor->list, t);
    }
    EditEvent* element = nullptr;
    if (!cursor->ordered) {
        element = WalkBackFromLast(cursor->list, t, &steps);
    } else {
        // Record outs never decrease, so the elements that end by t are the list's first ones
        // and the last of them is found by walking from any element towards it.
        EditEvent* head = ChainHead(cursor->list);
        element = StartNearest(head, cursor->near, t);
        if (element != head && element->recordOut > t) {
            while (element != head && element->recordOut > t) {
                element = element->prev;
                ++steps;
            }
        } else {
            while (element->next != head && element->next->recordOut <= t) {
                element = element->next;
                ++steps;
            }
        }
        gSearchSteps += steps;
    }
    SpendWalk(cursor, steps);
    return element;
}

EditEvent* FirstEndingAfterAt(ListCursor* cursor, int32_t t) {
    if (cursor->index.built) {
        return IndexedFirstEndingAfter(&cursor->index, cursor->list, t);
    }
    if (cursor->ordered) {
        return LastEndingBy(cursor, t)->next;
    }
    EditEvent* head = ChainHead(cursor->list);
    EditEvent* event = ChainFirst(cursor->list);
    int64_t steps = 0;
    while (event != head && event->recordOut <= t) {
        event = event->next;
        ++steps;
    }
    gSearchSteps += steps;
    if (cursor->tracked) {
        SpendWalk(cursor, steps);
    }
    return event;
}

int16_t PlaceEventAt(EditEvent* event, ListCursor* cursor, EditList* editList) {
    EditEvent* before = LastEndingBy(cursor, event->recordIn);
    EditEvent* end = nullptr;
    const int16_t status = PlaceAfter(event, cursor->list, before, editList, &end);
    cursor->near = status == 0 ? event : before;
    NoteListChange(cursor, before, end);
    return status;
}

void PlaceAndJoin(EditEvent* event, ListCursor* cursor, EditList* editList) {
    EditEvent* head = ChainHead(cursor->list);
    EditEvent* before = LastEndingBy(cursor, event->recordIn);
    EditEvent* end = nullptr;
    const bool placed = PlaceAfter(event, cursor->list, before, editList, &end) == 0;
    if (!placed) {
        ReleaseEvent(editList, event);
    }
    cursor->near = placed ? event : before;
    if (cursor->ordered && !OutsInOrder(head, before, end)) {
        cursor->ordered = false;
    }
    if (cursor->joined) {
        // Every pair of neighbouring fillers lies between `before` and `end`, where the links
        // changed; elsewhere the list was joined already.
        EditEvent* unchanged =
            JoinFrom(head, before == head ? head->next : before, end, cursor, editList);
        FollowChange(cursor, before, unchanged);
    } else {
        JoinFrom(head, head->next, head, cursor, editList);
        cursor->joined = cursor->tracked;
        FollowChange(cursor, head, head);
    }
}

void NoteListChange(ListCursor* cursor, EditEvent* from, EditEvent* to) {
    EditEvent* head = ChainHead(cursor->list);
    if (cursor->ordered && !OutsInOrder(head, from, to)) {
        cursor->ordered = false;
    }
    if (cursor->joined && !NoFillerPairs(head, from, to)) {
        cursor->joined = false;
    }
    FollowChange(cursor, from, to);
}

void UsePlainListWalks(bool plain) {
    gPlainListWalks = plain;
}

bool PlainListWalks() {
    return gPlainListWalks;
}

void UseIndexedListWalks(bool indexed) {
    gIndexedListWalks = indexed;
}
