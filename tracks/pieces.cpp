// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Pieces attached to the events they play under, as sub-events.
#include "tracks/pieces.h"

#include "editlist/edit_list.h"
#include "timeline/envelopes.h"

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

/// Puts the piece into the list before the first event that starts after it (after events
/// that start on the same frame), or at the end.
void InsertInTimeOrder(EditEvent* piece, EventChain* list) {
    EditEvent* head = ChainHead(list);
    EditEvent* event = head->next;
    while (event != head && event->recordIn <= piece->recordIn) {
        event = event->next;
    }
    InsertAfter(piece, event->prev);
}

/// Handles a target that starts after the piece and ends before it, with a record from the
/// store: the piece is cut into the part before the target (`before`, attached on its own
/// through the whole list) and the part after, which the piece keeps.
void CutAround(EditEvent* piece, const EditEvent* target, EditEvent* before, EventChain* targetList,
               EditList* editList) {
    CopyEvent(before, piece);
    before->keyLevel = nullptr;
    before->recordOut = target->recordIn;
    SplitGainEnvelope(piece, before, target->recordIn);  // gives `before` its own part
    piece->recordIn = target->recordIn;
    KeepEnvelopeFrom(&piece->gainEnvelope, piece->recordIn, target->recordOut);
    piece->recordIn = target->recordOut;
    piece->transition = nullptr;  // only the part that begins where the piece began keeps it
    AttachPiece(before, targetList, editList);
}

}  // namespace

void AttachPiece(EditEvent* piece, EventChain* targetList, EditList* editList) {
    EditEvent* head = ChainHead(targetList);
    for (EditEvent* target = head->next; target != head && piece->recordIn < piece->recordOut;
         target = target->next) {
        if (!Matches(target, piece)) {
            continue;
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
            CutAround(piece, target, before, targetList, editList);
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
        InsertInTimeOrder(piece, targetList);
        return;
    }
    if (piece->gainEnvelope != nullptr) {
        HostDisposePointer(piece->gainEnvelope);
        piece->gainEnvelope = nullptr;
    }
    ReleaseEvent(editList, piece);
}
