// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// A/B transitions: the incoming event is cut to the transition and carries its record.
#include "tracks/transitions.h"

#include <cstring>
#include <initializer_list>

#include "editlist/edit_list.h"
#include "timeline/envelopes.h"
#include "tracks/track_list.h"

namespace {

/// "DISS" and any code beginning with "WI" stay; every other code is edited as a cut.
void TransitionCode(const EditEvent* item, char code[4]) {
    if (std::memcmp(item->effectCode, "DISS", 4) == 0 ||
        (item->effectCode[0] == 'W' && item->effectCode[1] == 'I')) {
        std::memcpy(code, item->effectCode, 4);
    } else {
        std::memcpy(code, "TAKE", 4);
    }
}

/// a - b on the low 16 bits of both times, read as a signed 16-bit number.
int16_t Difference16(int32_t a, int32_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b));
}

/// The event of `incoming` that shares the most frames with [in, out); ties keep the earlier
/// one. Null when the list has nothing at `in`.
EditEvent* FindPartner(ListCursor* incoming, int32_t in, int32_t out) {
    EditEvent* head = ChainHead(incoming->list);
    EditEvent* first = FirstEndingAfterAt(incoming, in);
    if (first == head) {
        return nullptr;
    }
    EditEvent* last = first;
    while (last->next != head && last->recordOut < out) {
        last = last->next;
    }
    if (last == first) {
        return first;
    }
    EditEvent* partner = first;
    int16_t best = Difference16(first->recordOut, in);
    for (EditEvent* event = first->next; event != last; event = event->next) {
        const int16_t length = Difference16(event->recordOut, event->recordIn);
        if (length > best) {
            partner = event;
            best = length;
        }
    }
    if (Difference16(out, last->recordIn) > best) {
        partner = last;
    }
    return partner;
}

/// The records one transition needs, all taken before any list is changed, so that a refusal
/// leaves the transition to be edited as a cut.
struct TransitionParts {
    EditEvent* head;      // the part of the partner before the transition, when it starts earlier
    EditEvent* after;     // the part of an empty partner after the transition, when it runs on
    EditEvent* outgoing;  // the copy of the event being left
    TransitionRecord* record;
};

void GiveBack(TransitionParts& parts, EditList* editList) {
    for (EditEvent* event : {parts.head, parts.after, parts.outgoing}) {
        if (event != nullptr) {
            ReleaseEvent(editList, event);
        }
    }
    if (parts.record != nullptr) {
        HostDisposePointer(parts.record);
    }
}

bool TakeParts(TransitionParts& parts, const EditEvent* partner, int32_t in, int32_t out,
               EditList* editList) {
    parts = {};
    bool complete = true;
    if (partner->recordIn < in) {
        parts.head = NewEvent(editList);
        complete = complete && parts.head != nullptr;
    }
    if (partner->clipRecord == 0 && partner->recordOut > out) {
        parts.after = NewEvent(editList);
        complete = complete && parts.after != nullptr;
    }
    parts.outgoing = NewEvent(editList);
    parts.record =
        static_cast<TransitionRecord*>(HostNewClearedPointer(int32_t(sizeof(TransitionRecord))));
    complete = complete && parts.outgoing != nullptr && parts.record != nullptr;
    if (!complete) {
        GiveBack(parts, editList);
    }
    return complete;
}

/// Cuts the partner so that it starts at `in`; the part before keeps what began with it.
void SplitBefore(EditEvent* partner, EditEvent* head, int32_t in) {
    CopyEvent(head, partner);
    SplitGainEnvelope(partner, head, in);
    InsertAfter(head, partner->prev);
    head->recordOut = in;
    partner->recordIn = in;
    partner->transition = nullptr;  // the head, which begins where the partner began, keeps it
}

/// A transition into a gap goes into black exactly as long as the transition.
void MakeBlack(EditEvent* partner, EditEvent* after, int32_t out) {
    if (after != nullptr) {
        CopyEvent(after, partner);
        after->transition = nullptr;
        after->recordIn = out;
        InsertAfter(after, partner);
        partner->recordOut = out;
    }
    partner->clipRecord = kBlack;
}

/// Turns the item into a filler over its span, lays it over the outgoing list and joins the
/// list's fillers.
void ClearOutgoing(EditEvent* item, ListCursor* outgoing, EditList* editList) {
    const int32_t in = item->recordIn;
    const int32_t out = item->recordOut;
    const uint16_t channels = item->channels;
    HostFillBytes(item, int32_t(sizeof(EditEvent)), 0);
    MakeEmptyChain(&item->subEvents);
    item->recordIn = in;
    item->recordOut = out;
    item->channels = channels;
    PlaceAndJoin(item, outgoing, editList);
}

}  // namespace

void ApplyTransition(EditEvent* item, EventChain* listA, EventChain* listB, EditList* editList) {
    ListCursor cursorA;
    ListCursor cursorB;
    StartPlainCursor(&cursorA, listA);
    StartPlainCursor(&cursorB, listB);
    ApplyTransitionAt(item, &cursorA, &cursorB, editList);
}

void ApplyTransitionAt(EditEvent* item, ListCursor* cursorA, ListCursor* cursorB,
                       EditList* editList) {
    char code[4];
    TransitionCode(item, code);
    const bool fromA = item->effectOptions[1] == 0;
    ListCursor* outgoing = fromA ? cursorA : cursorB;
    ListCursor* incoming = fromA ? cursorB : cursorA;
    if (std::memcmp(code, "TAKE", 4) == 0) {
        ClearOutgoing(item, outgoing, editList);
        return;
    }

    EditEvent* partner = FindPartner(incoming, item->recordIn, item->recordOut);
    if (partner == nullptr) {
        ClearOutgoing(item, outgoing, editList);
        return;
    }
    int32_t in = item->recordIn;
    int32_t out = item->recordOut;
    if (partner->recordIn > in) {
        in = partner->recordIn;
    }
    if (partner->recordOut < out) {
        out = partner->recordOut;
    }
    EditEvent* left = FirstEndingAfterAt(outgoing, in);
    if (left == ChainHead(outgoing->list)) {
        ClearOutgoing(item, outgoing, editList);  // edited as a cut over the item's own span
        return;
    }
    outgoing->near = left;  // the outgoing track is cleared from here
    TransitionParts parts;
    if (!TakeParts(parts, partner, in, out, editList)) {
        ClearOutgoing(item, outgoing, editList);
        return;
    }
    item->recordIn = in;
    item->recordOut = out;

    if (parts.head != nullptr) {
        SplitBefore(partner, parts.head, in);
    }
    TransitionRecord* record = parts.record;
    record->sourceItem = item->clipRecord;
    record->effectFile = item->fileChunk;
    record->start = in;
    record->end = out;
    record->sourceOffset = item->sourceOffset;
    std::memcpy(record->code, code, 4);
    CopyEvent(parts.outgoing, left);
    record->outgoing = parts.outgoing;
    if (partner->transition != nullptr) {
        HostDisposePointer(partner->transition);  // replaced by the later transition
    }
    partner->transition = record;

    if (partner->clipRecord == 0) {
        MakeBlack(partner, parts.after, out);
    }
    // The incoming list changed from the head before the partner to the piece after it.
    EditEvent* first = parts.head != nullptr ? parts.head : partner;
    EditEvent* last = parts.after != nullptr ? parts.after : partner;
    NoteListChange(incoming, first->prev, last->next);
    incoming->near = partner;
    ClearOutgoing(item, outgoing, editList);
}
