// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Pieces attached to the events they play under, as sub-events.
#include "tracks/pieces.h"

#include "editlist/edit_list.h"
#include "timeline/envelopes.h"
#include "tracks/track_list.h"

namespace {

/// True when the target overlaps the piece and its mask holds every channel of the piece.
bool Matches(const EditEvent* target, const EditEvent* piece) {
    return target->recordIn < piece->recordOut && target->recordOut > piece->recordIn &&
           (target->channels & piece->channels) == piece->channels;
}

/// A copy of the piece as it stands now, without envelopes: the envelope stays with the
/// piece, so a copy never shares it.
void CopyPiece(EditEvent* copy, const EditEvent* piece) {
    CopyEvent(copy, piece);
    copy->gainEnvelope = nullptr;
    copy->keyLevel = nullptr;
}

/// The target list, and the index that finds its events when there is one.
struct Targets {
    EventChain* list;
    ListIndex* index;  // null, or not built: the list is walked
};

/// The first target after `after` (the head: from the first) that matches the piece; the head
/// when none.
EditEvent* NextMatch(const Targets& targets, EditEvent* after, const EditEvent* piece) {
    if (targets.index != nullptr && targets.index->built) {
        EditEvent* found = IndexedNextOverlapping(
            targets.index, targets.list, after, piece->recordIn, piece->recordOut, piece->channels);
        if (found != nullptr) {
            return found;
        }
    }
    EditEvent* head = ChainHead(targets.list);
    EditEvent* target = after->next;
    int64_t steps = 0;
    while (target != head && !Matches(target, piece)) {
        target = target->next;
        ++steps;
    }
    CountSearchSteps(steps);
    return target;
}

/// Puts the piece into the list before the first event that starts after it (after events
/// that start on the same frame), or at the end.
void InsertInTimeOrder(EditEvent* piece, const Targets& targets) {
    EditEvent* head = ChainHead(targets.list);
    if (targets.index != nullptr && targets.index->built) {
        EditEvent* event = IndexedFirstStartingAfter(targets.index, targets.list, piece->recordIn);
        EditEvent* before = event->prev;
        InsertAfter(piece, before);
        ReindexStretch(targets.index, targets.list, before, event);
        return;
    }
    EditEvent* event = head->next;
    int64_t steps = 0;
    while (event != head && event->recordIn <= piece->recordIn) {
        event = event->next;
        ++steps;
    }
    CountSearchSteps(steps);
    InsertAfter(piece, event->prev);
}

void Attach(EditEvent* piece, const Targets& targets, EditList* editList);

/// Handles a target that starts after the piece and ends before it, with a record from the
/// store: the piece is cut into the part before the target (`before`, attached on its own
/// through the whole list) and the part after, which the piece keeps.
void CutAround(EditEvent* piece, const EditEvent* target, EditEvent* before, const Targets& targets,
               EditList* editList) {
    CopyEvent(before, piece);
    before->keyLevel = nullptr;
    before->recordOut = target->recordIn;
    SplitGainEnvelope(piece, before, target->recordIn);  // gives `before` its own part
    piece->recordIn = target->recordIn;
    KeepEnvelopeFrom(&piece->gainEnvelope, piece->recordIn, target->recordOut);
    piece->recordIn = target->recordOut;
    piece->transition = nullptr;  // only the part that begins where the piece began keeps it
    Attach(before, targets, editList);
}

void Attach(EditEvent* piece, const Targets& targets, EditList* editList) {
    EditEvent* head = ChainHead(targets.list);
    for (EditEvent* target = head; piece->recordIn < piece->recordOut;) {
        target = NextMatch(targets, target, piece);
        if (target == head) {
            break;
        }
        // A target inside the piece cuts it in two; both records are taken before anything
        // changes. Without them, what is left of the piece stays an event of its own.
        const bool inside =
            target->recordIn > piece->recordIn && target->recordOut < piece->recordOut;
        EditEvent* copy = NewEvent(editList);
        EditEvent* before = inside && copy != nullptr ? NewEvent(editList) : nullptr;
        if (copy == nullptr || (inside && before == nullptr)) {
            if (copy != nullptr) {
                ReleaseEvent(editList, copy);
            }
            break;
        }
        CopyPiece(copy, piece);
        InsertAfter(copy, ChainLast(&target->subEvents));

        if (inside) {
            CutAround(piece, target, before, targets, editList);
        } else if (target->recordIn > piece->recordIn) {
            TruncateEnvelopeAt(&piece->gainEnvelope, piece->recordIn, target->recordIn);
            piece->recordOut = target->recordIn;
        } else if (target->recordOut < piece->recordOut) {
            KeepEnvelopeFrom(&piece->gainEnvelope, piece->recordIn, target->recordOut);
            piece->recordIn = target->recordOut;
        } else {
            piece->recordOut = piece->recordIn;  // the target covers the rest of the piece
        }
    }

    if (piece->recordIn < piece->recordOut) {
        InsertInTimeOrder(piece, targets);
        return;
    }
    if (piece->gainEnvelope != nullptr) {
        HostDisposePointer(piece->gainEnvelope);
        piece->gainEnvelope = nullptr;
    }
    ReleaseEvent(editList, piece);
}

}  // namespace

void AttachPiece(EditEvent* piece, EventChain* targetList, EditList* editList) {
    Attach(piece, {targetList, nullptr}, editList);
}

void AttachPieceIndexed(EditEvent* piece, EventChain* targetList, ListIndex* index,
                        EditList* editList) {
    Attach(piece, {targetList, index}, editList);
}
