// EX-SONY export module
// Track lists: laying an event over a list, joining neighbouring fillers.
#include "tracks/track_list.h"

#include "editlist/edit_list.h"
#include "timeline/envelopes.h"

namespace {

/// Takes an element wholly under the placed event off the list and gives it back.
void RemoveCovered(EditEvent* head, EditEvent* element, EditList* editList) {
    UnlinkEvent(head, element);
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

}  // namespace

int16_t PlaceEvent(EditEvent* event, EventChain* list, EditList* editList) {
    EditEvent* head = ChainHead(list);
    const int32_t in = event->recordIn;
    const int32_t out = event->recordOut;

    EditEvent* before = ChainLast(list);
    while (before != head && before->recordOut > in) {
        before = before->prev;
    }
    EditEvent* end = before->next;
    while (end != head && end->recordIn < out) {
        end = end->next;
    }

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

void JoinFillers(EventChain* list, EditList* editList) {
    EditEvent* head = ChainHead(list);
    for (EditEvent* element = ChainFirst(list); element != head; element = element->next) {
        while (element->clipRecord == 0 && element->next != head &&
               element->next->clipRecord == 0) {
            EditEvent* following = element->next;
            element->recordOut = following->recordOut;
            UnlinkEvent(head, following);
            ReleaseEvent(editList, following);
        }
    }
}
