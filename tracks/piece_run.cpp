// EX-SONY export module
// Attaching a run of pieces in time order to a list in time order, each on the stretch of the
// list it can reach.
#include "tracks/piece_run.h"

#include "editlist/edit_list.h"
#include "tracks/pieces.h"

namespace {

bool InRecordInOrder(EventChain* list) {
    EditEvent* head = ChainHead(list);
    for (EditEvent* e = ChainFirst(list); e != head && e->next != head; e = e->next) {
        if (e->next->recordIn < e->recordIn) {
            return false;
        }
    }
    return true;
}

}  // namespace

void StartPieceRun(PieceRun* run, EventChain* list) {
    run->list = list;
    run->start = ChainFirst(list);
    run->previousIn = 0;
    run->anyPrevious = false;
    run->ordered = InRecordInOrder(list);
}

void AttachNextPiece(PieceRun* run, EditEvent* piece, EditList* editList) {
    if (!run->ordered) {
        AttachPiece(piece, run->list, editList);
        return;
    }
    EditEvent* head = ChainHead(run->list);
    const int32_t in = piece->recordIn;
    if (run->anyPrevious && in < run->previousIn) {
        run->start = ChainFirst(run->list);  // an earlier piece: the stretch starts again
    }
    run->previousIn = in;
    run->anyPrevious = true;

    // Events before the stretch start and end by the piece's start: they meet neither the
    // piece nor what it is cut into, and it goes after them. Events from the end of the
    // stretch on start at or after its end (the list is in order): they meet nothing of it,
    // and it goes before them.
    EditEvent* start = run->start;
    while (start != head && start->recordOut <= in && start->recordIn <= in) {
        start = start->next;
    }
    EditEvent* end = start;
    while (end != head && end->recordIn < piece->recordOut) {
        end = end->next;
    }

    // The stretch becomes a chain of its own for the call, then goes back in its place.
    EditEvent* before = start->prev;
    EventChain stretch;
    MakeEmptyChain(&stretch);
    if (start != end) {
        EditEvent* last = end->prev;
        stretch.next = start;
        stretch.prev = last;
        start->prev = ChainHead(&stretch);
        last->next = ChainHead(&stretch);
        before->next = end;
        end->prev = before;
    }
    AttachPiece(piece, &stretch, editList);
    if (ChainEmpty(&stretch)) {
        run->start = end;
        return;
    }
    EditEvent* first = ChainFirst(&stretch);
    EditEvent* last = ChainLast(&stretch);
    before->next = first;
    first->prev = before;
    last->next = end;
    end->prev = last;
    run->start = first;
}
