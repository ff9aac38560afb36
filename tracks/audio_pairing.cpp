// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Pairing two audio tracks of one channel mask; crossfades where one fades into the other.
//
// The second track's events are merged into the first track's list. Where a clip of one track
// fades out while an overlapping clip of the other fades in, the overlap becomes a dissolve on
// the later clip from a copy of the earlier one; where clips overlap without such fades, the
// overlapping stretch of one clip is listed as a sub-event of the other, so that both sources
// still appear for it.
#include "tracks/audio_pairing.h"

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "timeline/envelopes.h"
#include "tracks/audio_records.h"
#include "tracks/time_order.h"

namespace {

/// The longest span that two clips with the same span may share as one dissolve.
constexpr int32_t kLongestSharedDissolve = 255;

/// The level of the event's envelope at record time t, after making sure there is a point
/// there; false when the event has no envelope or the point could not be added.
bool LevelAt(EditEvent* event, int32_t t, int16_t* level) {
    if (event->gainEnvelope == nullptr) {
        return false;
    }
    const int32_t offset = WrappingSubtract(t, event->recordIn);
    event->gainEnvelope = InsertEnvelopePoint(event->gainEnvelope, offset);
    const int16_t i = FindEnvelopePoint(event->gainEnvelope, offset);
    if (i < 0) {
        return false;
    }
    *level = event->gainEnvelope->points[i].level;
    return true;
}

int32_t Length(const EditEvent* event) {
    return WrappingSubtract(event->recordOut, event->recordIn);
}

/// Splits the event at t keeping it as the tail; returns the new head, which is inserted
/// before it, takes the envelope up to t and keeps the transition record (it begins where the
/// event began). Null, with nothing changed, when the store has no record.
EditEvent* SplitKeepingTail(EditEvent* event, int32_t t, EditList* editList) {
    EditEvent* head = NewEvent(editList);
    if (head == nullptr) {
        return nullptr;
    }
    CopyEvent(head, event);
    head->gainEnvelope = nullptr;
    SplitGainEnvelope(event, head, t);
    event->transition = nullptr;
    event->recordIn = t;
    head->recordOut = t;
    InsertAfter(head, event->prev);
    return head;
}

/// Splits the event at t keeping it as the head; returns the new tail, which is inserted after
/// it, takes the envelope from t on and has no transition record. Null, with nothing changed,
/// when the store has no record.
EditEvent* SplitKeepingHead(EditEvent* event, int32_t t, EditList* editList) {
    EditEvent* tail = NewEvent(editList);
    if (tail == nullptr) {
        return nullptr;
    }
    CopyEvent(tail, event);
    tail->transition = nullptr;
    event->gainEnvelope = nullptr;  // the tail holds the envelope and hands back the part before t
    SplitGainEnvelope(tail, event, t);
    tail->recordIn = t;
    event->recordOut = t;
    InsertAfter(tail, event);
    return tail;
}

/// The clips overlap without a crossfade: `later` is split where `earlier` ends, and the head
/// H of `later` (from its old start to that point) gets the overlapping part of `earlier` as
/// a sub-event; `earlier` ends where H begins. False, with nothing changed, when the store
/// has no record.
bool ListOverlapAsSubEvent(EditEvent* earlier, EditEvent* later, EditList* editList) {
    EditEvent* overlap = NewEvent(editList);
    if (overlap == nullptr) {
        return false;
    }
    EditEvent* head = SplitKeepingTail(later, earlier->recordOut, editList);
    if (head == nullptr) {
        ReleaseEvent(editList, overlap);
        return false;
    }
    CopyEvent(overlap, earlier);
    overlap->gainEnvelope = nullptr;
    overlap->transition = nullptr;
    TruncateEnvelopeAt(&earlier->gainEnvelope, earlier->recordIn, head->recordIn);
    earlier->recordOut = head->recordIn;
    overlap->recordIn = head->recordIn;
    InsertAfter(overlap, ChainLast(&head->subEvents));
    return true;
}

/// Two clips with the same span: `incoming` gets a dissolve over the span from `outgoing`,
/// which leaves its list and lives on only as the record's outgoing event. False, with nothing
/// changed, when the host refuses the record.
bool ShareAsDissolve(EditEvent* outgoing, EventChain* outgoingList, EditEvent* incoming) {
    TransitionRecord* record =
        NewAudioDissolve(incoming->recordIn, incoming->recordOut, incoming->sourceOffset);
    if (record == nullptr) {
        return false;
    }
    UnlinkEvent(ChainHead(outgoingList), outgoing);
    // The outgoing event is no longer edited: its envelope and any dissolve into it go back.
    ReleaseHoldings(outgoing);
    record->outgoing = outgoing;
    ReplaceTransition(incoming, record);
    return true;
}

/// Two clips with the same span and no shared dissolve: the second list's clip becomes a
/// sub-event of the first's.
void ListAsSubEvent(EditEvent* piece, EventChain* pieceList, EditEvent* target) {
    UnlinkEvent(ChainHead(pieceList), piece);
    ReleaseHoldings(piece);
    InsertAfter(piece, ChainLast(&target->subEvents));
}

/// Two clips a (first list) and b (second list) with the same span, short enough: when one
/// fades out and the other fades in, they become one event with a dissolve. A refused record
/// leaves them to be listed as a clip and its sub-event.
bool ShareSameSpan(EditEvent* a, EventChain* first, EditEvent* b, EventChain* second) {
    if (Length(a) <= kLongestSharedDissolve && FallsAfter(b, a->recordIn) &&
        RisesBefore(a, b->recordOut)) {
        return ShareAsDissolve(b, second, a);
    }
    if (Length(b) <= kLongestSharedDissolve && FallsAfter(a, b->recordIn) &&
        RisesBefore(b, a->recordOut)) {
        return ShareAsDissolve(a, first, b);
    }
    return false;
}

EditEvent* PastEndingBy(EditEvent* event, EditEvent* head, int32_t t) {
    while (event != head && event->recordOut <= t) {
        event = event->next;
    }
    return event;
}

}  // namespace

bool FallsAfter(EditEvent* event, int32_t t) {
    int16_t level = 0;
    if (!LevelAt(event, t, &level)) {
        return false;
    }
    const LevelEnvelope* envelope = event->gainEnvelope;
    return envelope->points[envelope->count - 1].level < level;
}

bool RisesBefore(EditEvent* event, int32_t t) {
    int16_t level = 0;
    if (!LevelAt(event, t, &level)) {
        return false;
    }
    return level > event->gainEnvelope->points[0].level;
}

void MakeCrossfade(EditEvent* outgoing, EditEvent* incoming, EditList* editList) {
    if (incoming->recordIn >= outgoing->recordOut) {
        return;
    }
    const int32_t end =
        outgoing->recordOut < incoming->recordOut ? outgoing->recordOut : incoming->recordOut;
    // When the host refuses the record or the store has no record for the copy, the outgoing
    // clip is still cut where the incoming one starts: the incoming clip then enters on a cut.
    TransitionRecord* record = NewAudioDissolve(incoming->recordIn, end, incoming->sourceOffset);
    EditEvent* copy = record == nullptr ? nullptr : CopyWithoutHoldings(outgoing, editList);
    if (copy != nullptr) {
        record->outgoing = copy;
        ReplaceTransition(incoming, record);
    } else if (record != nullptr) {
        HostDisposePointer(record);
    }
    TruncateEnvelopeAt(&outgoing->gainEnvelope, outgoing->recordIn, incoming->recordIn);
    outgoing->recordOut = incoming->recordIn;
}

void PairAudioTracks(EventChain* first, EventChain* second, EditList* editList) {
    EditEvent* head1 = ChainHead(first);
    EditEvent* head2 = ChainHead(second);
    EditEvent* a = ChainFirst(first);
    EditEvent* b = ChainFirst(second);
    // A split for which the store has no record ends the pairing; what is left of the second
    // list then joins the first by time, as at the loop's end.
    bool stocked = true;
    while (stocked && a != head1 && b != head2) {
        if (b->recordIn < a->recordIn) {
            if (b->recordOut <= a->recordIn) {
                b = PastEndingBy(b->next, head2, a->recordIn);
            } else if (b->recordOut >= a->recordOut) {
                stocked = SplitKeepingTail(b, a->recordIn, editList) != nullptr;
            } else if (FallsAfter(b, a->recordIn) && RisesBefore(a, b->recordOut)) {
                MakeCrossfade(b, a, editList);
                b = b->next;
            } else {
                stocked = ListOverlapAsSubEvent(b, a, editList);
                b = stocked ? b->next : b;
            }
        } else if (b->recordIn > a->recordIn) {
            if (b->recordIn >= a->recordOut) {
                a = PastEndingBy(a->next, head1, b->recordIn);
            } else if (b->recordOut <= a->recordOut) {
                stocked = SplitKeepingTail(a, b->recordIn, editList) != nullptr;
            } else if (FallsAfter(a, b->recordIn) && RisesBefore(b, a->recordOut)) {
                MakeCrossfade(a, b, editList);
                a = a->next;
            } else {
                stocked = ListOverlapAsSubEvent(a, b, editList);
                a = stocked ? a->next : a;
            }
        } else if (b->recordOut == a->recordOut) {
            EditEvent* nextA = a->next;
            EditEvent* nextB = b->next;
            if (!ShareSameSpan(a, first, b, second)) {
                ListAsSubEvent(b, second, a);
            }
            a = nextA;
            b = nextB;
        } else if (a->recordOut > b->recordOut) {
            stocked = SplitKeepingHead(a, b->recordOut, editList) != nullptr;
        } else {
            stocked = SplitKeepingHead(b, a->recordOut, editList) != nullptr;
        }
    }
    MoveInTimeOrder(second, first);
}
