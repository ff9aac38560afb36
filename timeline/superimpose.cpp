// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Superimpose layering: key levels, covering lower layers, stacking, covered transitions.
#include "timeline/superimpose.h"

#include <cstring>
#include <initializer_list>

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "timeline/envelopes.h"
#include "tracks/end_cursor.h"
#include "tracks/track_list.h"

namespace {

/// Takes a clip that can never be seen off its list and gives back the record and envelope.
void DropClip(EditEvent* event, LevelEnvelope* envelope, EventChain* list, EditList* editList) {
    UnlinkEvent(ChainHead(list), event);
    ReleaseEvent(editList, event);
    if (envelope != nullptr) {
        HostDisposePointer(envelope);
    }
}

/// Removes the first `k` points and rebases the rest so that the new first point is at 0.
void DropLeadingPoints(LevelEnvelope* envelope, int32_t k) {
    EnvelopePoint* points = envelope->points;
    const int32_t base = points[k].time;
    const int32_t kept = envelope->count - k;
    std::memmove(&points[0], &points[k], static_cast<size_t>(kept) * sizeof(EnvelopePoint));
    for (int32_t i = 0; i < kept; ++i) {
        points[i].time = WrappingSubtract(points[i].time, base);
    }
    envelope->count = kept;
}

/// Trims the clip to where its key level leaves and returns to zero. False when the clip is
/// never visible (it has been taken off the list with its envelope).
bool TrimZeroEnds(EditEvent* event, LevelEnvelope* envelope, EventChain* list, EditList* editList) {
    const EnvelopePoint* p = envelope->points;
    if (p[0].level == 0) {
        int32_t k = 1;
        while (k < envelope->count && p[k].level == 0) {
            ++k;
        }
        if (k == envelope->count) {
            DropClip(event, envelope, list, editList);
            return false;
        }
        // A fade up from zero that starts on the clip's first frame stays as it is.
        if (k >= 2) {
            event->recordIn = WrappingAdd(event->recordIn, p[k - 1].time);
            DropLeadingPoints(envelope, k - 1);
        }
    }
    const int32_t n = envelope->count;
    if (n >= 2 && p[n - 1].level == 0) {
        int32_t m = n - 2;
        while (m > 0 && p[m].level == 0) {
            --m;
        }
        if (m < n - 2) {
            event->recordOut =
                WrappingAdd(event->recordOut, WrappingSubtract(p[m + 1].time, p[n - 1].time));
            envelope->count = m + 2;
        }
    }
    return true;
}

/// Index of the first point among p1 .. p(n-2) whose level is zero; 0 when there is none.
int32_t FirstInnerZero(const LevelEnvelope* envelope) {
    for (int32_t i = 1; i < envelope->count - 1; ++i) {
        if (envelope->points[i].level == 0) {
            return i;
        }
    }
    return 0;
}

/// True when the envelope starts at the clip's first frame and ends at its length.
bool FitsClip(const EditEvent* event, const LevelEnvelope* envelope) {
    return envelope->count > 0 && envelope->points[0].time == 0 &&
           envelope->points[envelope->count - 1].time ==
               WrappingSubtract(event->recordOut, event->recordIn);
}

/// A copy of `source` that stands for its part from `in` to `out`: no sub-events, no
/// envelopes (a piece plays under a higher layer and carries no key level of its own).
void MakePiece(EditEvent* piece, const EditEvent* source, int32_t in, int32_t out,
               EditList* editList) {
    CopyEvent(piece, source);
    piece->keyLevel = nullptr;
    piece->gainEnvelope = nullptr;
    piece->recordIn = in;
    piece->recordOut = out;
    InsertAfter(piece, ChainHead(&editList->pieceList));
}

/// The records one upper clip needs from the store to cover a lower layer.
struct CoverRecords {
    EditEvent* window = nullptr;
    EditEvent* pieces[2] = {nullptr, nullptr};
    EditEvent* secondHalf = nullptr;
};

/// Takes `count` records, or none at all: false (with nothing taken) when the store runs out.
bool TakeRecords(EditEvent** records[], int count, EditList* editList) {
    for (int i = 0; i < count; ++i) {
        *records[i] = NewEvent(editList);
        if (*records[i] == nullptr) {
            for (int j = 0; j < i; ++j) {
                ReleaseEvent(editList, *records[j]);
                *records[j] = nullptr;
            }
            return false;
        }
    }
    return true;
}

/// Takes the events of [first, end) that lie wholly inside [in, out) off the lower list: a
/// filler goes back to the store, a clip becomes a piece hidden entirely.
void SetAsideHidden(EditEvent* first, EditEvent* end, int32_t in, int32_t out, EventChain* lower,
                    EditList* editList) {
    for (EditEvent* event = first; event != end;) {
        EditEvent* following = event->next;
        if (event->recordIn >= in && event->recordOut <= out) {
            UnlinkEvent(ChainHead(lower), event);
            if (event->keyLevel != nullptr) {
                HostDisposePointer(event->keyLevel);
                event->keyLevel = nullptr;
            }
            if (event->clipRecord == 0) {
                ReleaseEvent(editList, event);
            } else {
                InsertAfter(event, ChainHead(&editList->pieceList));
            }
        }
        event = following;
    }
}

/// Cuts the lower list for one upper clip [in, out), between `before` (the last event that
/// ends by `in`, or the head) and `end` (the first event after it that starts at or after
/// `out`, or the head); neither is changed. *windowOut is set to the window once it is in the
/// list. False when the store had no record.
bool CutWindow(int32_t in, int32_t out, EditEvent* before, EditEvent* end, EventChain* lower,
               EditList* editList, EditEvent** windowOut) {
    // What stays between `before` and `end` once the hidden events are gone decides which
    // records are needed; all of them are taken before the list changes.
    EditEvent* first = nullptr;
    EditEvent* last = nullptr;
    for (EditEvent* event = before->next; event != end; event = event->next) {
        if (!(event->recordIn >= in && event->recordOut <= out)) {
            first = first == nullptr ? event : first;
            last = event;
        }
    }
    const bool contains =
        first != nullptr && first == last && first->recordIn < in && first->recordOut > out;
    CoverRecords records;
    EditEvent** wanted[4] = {&records.window};
    int count = 1;
    if (first != nullptr && first->clipRecord != 0) {
        wanted[count++] = &records.pieces[0];
    }
    if (last != nullptr && last != first && last->clipRecord != 0) {
        wanted[count++] = &records.pieces[1];
    }
    if (contains) {
        wanted[count++] = &records.secondHalf;
    }
    if (!TakeRecords(wanted, count, editList)) {
        return false;
    }
    EditEvent* window = records.window;
    window->recordIn = in;
    window->recordOut = out;
    *windowOut = window;

    SetAsideHidden(before->next, end, in, out, lower, editList);
    if (first == nullptr) {
        InsertAfter(window, before);
        return true;
    }
    if (first != last) {
        // One event reaches in from before the window, the other runs on past it.
        if (records.pieces[0] != nullptr) {
            MakePiece(records.pieces[0], first, in, first->recordOut, editList);
        }
        if (records.pieces[1] != nullptr) {
            MakePiece(records.pieces[1], last, last->recordIn, out, editList);
        }
        TruncateEnvelopeAt(&first->keyLevel, first->recordIn, in);
        InsertAfter(window, first);
        KeepEnvelopeFrom(&last->keyLevel, last->recordIn, out);
        first->recordOut = in;
        last->recordIn = out;
        return true;
    }
    EditEvent* only = first;
    if (only->recordIn >= in) {
        if (records.pieces[0] != nullptr) {
            MakePiece(records.pieces[0], only, only->recordIn, out, editList);
        }
        KeepEnvelopeFrom(&only->keyLevel, only->recordIn, out);
        only->recordIn = out;
        InsertAfter(window, before);
        return true;
    }
    if (only->recordOut <= out) {
        if (records.pieces[0] != nullptr) {
            MakePiece(records.pieces[0], only, in, only->recordOut, editList);
        }
        TruncateEnvelopeAt(&only->keyLevel, only->recordIn, in);
        only->recordOut = in;
        InsertAfter(window, only);
        return true;
    }

    // The window lies inside one event: it becomes a head, the window and a tail.
    if (records.pieces[0] != nullptr) {
        MakePiece(records.pieces[0], only, in, out, editList);
    }
    EditEvent* tail = records.secondHalf;
    CopyEvent(tail, only);
    tail->transition = nullptr;  // only the head begins where the event began
    tail->gainEnvelope = nullptr;
    if (only->keyLevel != nullptr) {
        SplitKeyEnvelope(tail, only, out);
        TruncateEnvelopeAt(&only->keyLevel, only->recordIn, in);
    }
    InsertAfter(window, only);
    InsertAfter(tail, window);
    only->recordOut = in;
    tail->recordIn = out;
    return true;
}

/// Cuts the lower list for one upper clip [in, out). False when the store had no record.
/// The search for the window's place starts where the cursor stands, which is where the
/// window before it went; the cursor then stands at this window.
bool CoverWindow(int32_t in, int32_t out, ListCursor* cursor, EditList* editList) {
    EditEvent* head = ChainHead(cursor->list);
    EditEvent* before = LastEndingBy(cursor, in);
    EditEvent* end = before->next;
    while (end != head && end->recordIn < out) {
        end = end->next;
    }
    EditEvent* window = nullptr;
    if (!CutWindow(in, out, before, end, cursor->list, editList, &window)) {
        return false;
    }
    cursor->near = window;
    NoteListChange(cursor, before, end);
    return true;
}

/// True when a transition item is already edited as a cut.
bool IsTake(const EditEvent* item) {
    return std::memcmp(item->effectCode, "TAKE", 4) == 0;
}

/// A copy of a transition item that does not begin where the item began: it shares no
/// envelope and carries no transition record.
void CopyItem(EditEvent* copy, const EditEvent* item) {
    CopyEvent(copy, item);
    copy->keyLevel = nullptr;
    copy->gainEnvelope = nullptr;
    copy->transition = nullptr;
}

/// Turns the transition items under one superimpose clip into cuts for the time it covers.
void MarkUnder(const EditEvent* clip, EndCursor* cursor, EventChain* transitionList,
               EditList* editList) {
    EditEvent* head = ChainHead(transitionList);
    EditEvent* first = FirstEndingAfter(cursor, transitionList, clip->recordIn);
    if (first == head) {
        return;
    }
    EditEvent* end = first->next;
    while (end != head && end->recordIn < clip->recordOut) {
        end = end->next;
    }
    for (EditEvent* item = first; item != end;) {
        if (item->clipRecord == 0 || IsTake(item)) {
            item = item->next;
            continue;
        }
        if (item->recordIn >= clip->recordIn && item->recordOut <= clip->recordOut) {
            std::memcpy(item->effectCode, "TAKE", 4);
            item = item->next;
            continue;
        }
        // Both records of an item that runs past the clip on either side are taken before the
        // list changes, so that the item is never left beside a full-length "TAKE" copy.
        const bool around = item->recordIn < clip->recordIn && item->recordOut > clip->recordOut;
        EditEvent* take = nullptr;
        EditEvent* rest = nullptr;
        EditEvent** wanted[2] = {&take, &rest};
        if (!TakeRecords(wanted, around ? 2 : 1, editList)) {
            return;
        }
        CopyItem(take, item);
        std::memcpy(take->effectCode, "TAKE", 4);
        if (around) {
            CopyItem(rest, item);
            InsertAfter(take, item);
            InsertAfter(rest, take);
            take->recordIn = clip->recordIn;
            item->recordOut = clip->recordIn;
            take->recordOut = clip->recordOut;
            rest->recordIn = clip->recordOut;
            return;
        }
        if (item->recordIn < clip->recordIn) {
            take->recordIn = clip->recordIn;
            item->recordOut = clip->recordIn;
            InsertAfter(take, item);
            item = take->next;
            continue;
        }
        // The copy now begins where the item began, so it is the one that keeps a transition.
        take->transition = item->transition;
        item->transition = nullptr;
        take->recordOut = clip->recordOut;
        item->recordIn = clip->recordOut;
        InsertAfter(take, item->prev);
        if (cursor->at == item) {
            cursor->at = take;  // the copy now stands before the cursor's event
        }
        return;
    }
}

/// Swaps each event's key level with its gain envelope (superimpose events have none).
/// PlaceEvent cuts, trims and gives back the gain envelopes of the events it lays over; with
/// the key levels in that field while layers are laid over list 0, every clip it cuts keeps
/// its own share of its key level. (After covering, a higher layer lands on windows; it lands
/// on a keyed clip only when the store ran out while covering, or when a track's clips
/// overlap one another.)
void SwapLevels(EditEvent* event) {
    LevelEnvelope* keyLevel = event->keyLevel;
    event->keyLevel = event->gainEnvelope;
    event->gainEnvelope = keyLevel;
}

void SwapLevels(EventChain* list) {
    for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
        SwapLevels(e);
    }
}

}  // namespace

void StackSuperimposeTracks(EventChain* superimposeLists, int16_t count, EditList* editList) {
    for (int16_t k = 0; k < count; ++k) {
        EventChain* list = &superimposeLists[k];
        EditEvent* head = ChainHead(list);
        for (EditEvent* event = head->next; event != head;) {
            EditEvent* following = event->next;
            if (event->clipRecord > 0) {
                LevelEnvelope* envelope = ReadRubberBand(event->clipRecord);
                if (envelope == nullptr) {
                    event->clipRecord = 0;  // no usable rubber band: a filler from now on
                } else {
                    SplitAtZeroKeyLevel(event, envelope, list, editList);
                }
            }
            event = following;
        }
    }
    for (int16_t upper = static_cast<int16_t>(count - 1); upper >= 1; --upper) {
        for (int16_t lower = static_cast<int16_t>(upper - 1); lower >= 0; --lower) {
            CoverLowerLayer(&superimposeLists[upper], &superimposeLists[lower], editList);
        }
    }
    if (count > 1) {
        SwapLevels(&superimposeLists[0]);
    }
    // Each layer's events come in time order, so each is laid from where the one before was.
    ListCursor cursor;
    StartListCursor(&cursor, &superimposeLists[0]);
    for (int16_t k = 1; k < count; ++k) {
        while (EditEvent* event = TakeFirst(ChainHead(&superimposeLists[k]))) {
            SwapLevels(event);
            if (event->clipRecord != 0 && PlaceEventAt(event, &cursor, editList) == 0) {
                continue;
            }
            // A filler, or a clip the store had no room to lay: it goes back with its level.
            for (LevelEnvelope** level : {&event->keyLevel, &event->gainEnvelope}) {
                if (*level != nullptr) {
                    HostDisposePointer(*level);
                    *level = nullptr;
                }
            }
            ReleaseEvent(editList, event);
        }
    }
    if (count > 1) {
        SwapLevels(&superimposeLists[0]);
    }
}

void SplitAtZeroKeyLevel(EditEvent* event, LevelEnvelope* envelope, EventChain* list,
                         EditList* editList) {
    if (envelope == nullptr || !FitsClip(event, envelope)) {
        DropClip(event, envelope, list, editList);
        return;
    }
    // Each zero level inside the clip cuts it in two; the part after the cut is trimmed and
    // searched again, as a clip of its own.
    for (;;) {
        if (!TrimZeroEnds(event, envelope, list, editList)) {
            return;
        }
        const int32_t zero = envelope->count > 2 ? FirstInnerZero(envelope) : 0;
        if (zero == 0) {
            break;
        }
        EditEvent* head = NewEvent(editList);
        if (head == nullptr) {
            break;  // no record for the cut: the clip stays whole, zero levels and all
        }
        // The head begins where the clip began: it keeps any transition; neither shares the
        // other's envelopes (the head gets its part of the key level just below).
        CopyEvent(head, event);
        head->gainEnvelope = nullptr;
        event->transition = nullptr;
        event->recordIn = WrappingAdd(event->recordIn, envelope->points[zero].time);
        head->recordOut = event->recordIn;
        InsertAfter(head, event->prev);
        SplitEnvelopeAt(envelope, &head->keyLevel, static_cast<int16_t>(zero));
        if (head->keyLevel == nullptr) {
            // The host refused the head's envelope: a key without levels cannot be keyed.
            UnlinkEvent(ChainHead(list), head);
            ReleaseEvent(editList, head);
        }
    }
    event->keyLevel = envelope;
}

void CoverLowerLayer(EventChain* upperList, EventChain* lowerList, EditList* editList) {
    EditEvent* head = ChainHead(upperList);
    ListCursor cursor;
    StartListCursor(&cursor, lowerList);
    for (EditEvent* clip = head->next; clip != head; clip = clip->next) {
        if (clip->clipRecord == 0) {
            continue;
        }
        if (!CoverWindow(clip->recordIn, clip->recordOut, &cursor, editList)) {
            return;
        }
    }
    JoinFillers(lowerList, editList);
}

void MarkCoveredTransitions(EventChain* superimposeList, EventChain* transitionList,
                            EditList* editList) {
    EndCursor cursor;
    EditEvent* head = ChainHead(superimposeList);
    for (EditEvent* clip = head->next; clip != head; clip = clip->next) {
        if (clip->clipRecord != 0) {
            MarkUnder(clip, &cursor, transitionList, editList);
        }
    }
}
