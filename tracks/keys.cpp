// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Superimpose key events linked to the main events they lie over.
#include "tracks/keys.h"

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "timeline/envelopes.h"
#include "tracks/end_cursor.h"

namespace {

/// Gives back a superimpose event that will not be keyed, with its key-level envelope.
void DropKey(EditEvent* key, EditList* editList) {
    if (key->keyLevel != nullptr) {
        HostDisposePointer(key->keyLevel);
        key->keyLevel = nullptr;
    }
    ReleaseEvent(editList, key);
}

/// Cuts `event` at t with the record `head`: the head (inserted just before it) covers the
/// part before t with its share of the gain envelope, the event keeps the rest. A transition
/// leads into where the event began, so only the head keeps it.
void SplitWith(EditEvent* event, int32_t t, EditEvent* head) {
    CopyEvent(head, event);
    head->keyLevel = nullptr;  // main events carry no key level; a copy never shares one
    SplitGainEnvelope(event, head, t);
    event->recordIn = t;
    head->recordOut = t;
    event->transition = nullptr;
    InsertAfter(head, event->prev);
}

/// The same with a record from the store; null (and no change) when it has none.
EditEvent* SplitBefore(EditEvent* event, int32_t t, EditList* editList) {
    EditEvent* head = NewEvent(editList);
    if (head != nullptr) {
        SplitWith(event, t, head);
    }
    return head;
}

/// Links a key (or a piece of one) to the main event it lies over; a gap under a key is
/// black from now on. A key that event already had goes back with its envelope, so that no
/// envelope is left without an owner.
void LinkKey(EditEvent* event, EditEvent* key, EditList* editList) {
    if (event->keyEvent != nullptr && event->keyEvent != key) {
        DropKey(event->keyEvent, editList);
    }
    event->keyEvent = key;
    if (event->clipRecord == 0) {
        event->clipRecord = kBlack;
    }
}

/// The first event of the superimpose list that is not a filler; null when there is none.
const EditEvent* NextClip(EventChain* superimposeList) {
    EditEvent* head = ChainHead(superimposeList);
    for (EditEvent* event = head->next; event != head; event = event->next) {
        if (event->clipRecord != 0) {
            return event;
        }
    }
    return nullptr;
}

/// Cuts the key at the end of every main event it spans before `last`, linking each piece to
/// its event; the rest goes to the event it ends over. Returns that event (the one holding
/// the final piece), or null when the store ran out: the rest of the key is then linked to
/// the event where the cutting stopped, which is returned through `stoppedAt`.
EditEvent* LinkAcross(EditEvent* key, EditEvent* first, EditEvent* last, EditList* editList,
                      EditEvent** stoppedAt) {
    for (EditEvent* event = first; event != last; event = event->next) {
        EditEvent* piece = NewEvent(editList);
        if (piece == nullptr) {
            LinkKey(event, key, editList);
            *stoppedAt = event;
            return nullptr;
        }
        CopyEvent(piece, key);
        piece->gainEnvelope = nullptr;
        key->transition = nullptr;  // only the first piece begins where the key began
        SplitKeyEnvelope(key, piece, event->recordOut);
        piece->recordOut = event->recordOut;
        key->recordIn = event->recordOut;
        LinkKey(event, piece, editList);
    }
    LinkKey(last, key, editList);
    return last;
}

/// Phase 1 for one superimpose clip. False when the store ran out: the clip is linked as far
/// as it could be, and no later clip can be linked without overwriting a key.
bool LinkClip(EditEvent* key, EndCursor* cursor, EventChain* mainList, EventChain* superimposeList,
              EditList* editList) {
    EditEvent* head = ChainHead(mainList);
    EditEvent* first = FirstEndingAfter(cursor, mainList, key->recordIn);
    if (first == head) {
        DropKey(key, editList);  // no main event lies under the key
        return true;
    }
    EditEvent* last = first;
    while (last->next != head && last->recordOut < key->recordOut) {
        last = last->next;
    }
    EditEvent* stoppedAt = nullptr;
    EditEvent* holder = LinkAcross(key, first, last, editList, &stoppedAt);
    if (holder == nullptr) {
        return false;
    }
    // The next clip that starts inside the holder needs a main event of its own: the holder
    // is cut where this key ends, and the tail, with neither key nor transition, is found next.
    const EditEvent* next = NextClip(superimposeList);
    if (next != nullptr && next->recordIn < holder->recordOut) {
        EditEvent* keyed = SplitBefore(holder, key->recordOut, editList);
        if (keyed == nullptr) {
            return false;
        }
        holder->keyEvent = nullptr;
        if (cursor->at == holder) {
            cursor->at = keyed;  // the head now stands before the cursor's event
        }
    }
    return true;
}

/// True when the fade-out is as long as the fade-in, on the module's 16-bit word: each time
/// is taken on its low 16 bits and the sum wraps to 16 bits before the comparison.
bool FadesAreSymmetric(const LevelEnvelope* envelope) {
    const EnvelopePoint* p = envelope->points;
    const int32_t n = envelope->count;
    const auto first = static_cast<uint16_t>(p[0].time);
    const auto fadeInEnd = static_cast<uint16_t>(p[1].time);
    const auto fadeOutStart = static_cast<uint16_t>(p[n - 2].time);
    const auto last = static_cast<uint16_t>(p[n - 1].time);
    return static_cast<uint16_t>(last - fadeOutStart + first) == fadeInEnd;
}

/// A key that fades in and out unevenly: its main event and the key are both cut where the
/// fade-out begins, so that the fade-out is a key of its own over a main event of its own.
void SplitAtFadeOut(EditEvent* event, EditEvent* key, EditList* editList) {
    LevelEnvelope* envelope = key->keyLevel;
    const int32_t fadeOut = envelope->count - 2;
    const int32_t t = WrappingAdd(key->recordIn, envelope->points[fadeOut].time);
    // Both records are taken before anything changes.
    EditEvent* head = NewEvent(editList);
    EditEvent* fadeIn = head != nullptr ? NewEvent(editList) : nullptr;
    if (fadeIn == nullptr) {
        if (head != nullptr) {
            ReleaseEvent(editList, head);
        }
        return;  // no records: the event stays whole with its key
    }
    SplitWith(event, t, head);
    CopyEvent(fadeIn, key);
    fadeIn->gainEnvelope = nullptr;
    key->transition = nullptr;  // the fade-in begins where the key began
    key->recordIn = t;
    fadeIn->recordOut = t;
    head->keyEvent = fadeIn;
    SplitEnvelopeAt(key->keyLevel, &fadeIn->keyLevel, static_cast<int16_t>(fadeOut));
}

/// Phase 2 for one main event with a key: cuts it where a fading key begins or ends inside
/// it, so that the fade starts or ends together with a main event.
void FitToFades(EditEvent* event, EditEvent* key, EditList* editList) {
    const LevelEnvelope* envelope = key->keyLevel;
    if (envelope == nullptr || envelope->count < 2) {
        return;
    }
    const bool fadesIn = envelope->points[0].level == 0;
    const bool fadesOut = envelope->points[envelope->count - 1].level == 0;
    if (fadesIn && fadesOut) {
        if (!FadesAreSymmetric(envelope)) {
            SplitAtFadeOut(event, key, editList);
        }
    } else if (fadesOut) {
        if (key->recordIn > event->recordIn) {
            EditEvent* head = SplitBefore(event, key->recordIn, editList);
            if (head != nullptr) {
                head->keyEvent = nullptr;
            }
        }
    } else if (fadesIn) {
        if (key->recordOut < event->recordOut) {
            if (SplitBefore(event, key->recordOut, editList) != nullptr) {
                event->keyEvent = nullptr;  // the head keeps the key
            }
        }
    }
}

}  // namespace

void AttachKeys(EventChain* mainList, EventChain* superimposeList, EditList* editList) {
    // Phase 1: every superimpose clip is cut at the main events it spans and linked to them.
    EndCursor cursor;
    bool linking = true;
    while (EditEvent* key = TakeFirst(ChainHead(superimposeList))) {
        if (key->clipRecord == 0) {
            ReleaseEvent(editList, key);
        } else if (!linking) {
            DropKey(key, editList);  // the store ran out: clips not yet linked go back
        } else {
            linking = LinkClip(key, &cursor, mainList, superimposeList, editList);
        }
    }

    // Phase 2: main events are fitted to their keys. Heads inserted before an event are not
    // visited again.
    EditEvent* head = ChainHead(mainList);
    for (EditEvent* event = head->next; event != head; event = event->next) {
        EditEvent* key = event->keyEvent;
        if (key == nullptr) {
            continue;
        }
        if (event->transition != nullptr) {
            // The transition keeps a head of its own up to the key, even an empty one.
            EditEvent* transitionHead = SplitBefore(event, key->recordIn, editList);
            if (transitionHead != nullptr) {
                transitionHead->keyEvent = nullptr;
            }
        }
        FitToFades(event, key, editList);
    }
}
