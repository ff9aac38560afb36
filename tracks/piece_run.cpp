// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Attaching a run of pieces in time order to a list in time order, each on the stretch of the
// list it can reach.
#include "tracks/piece_run.h"

#include "editlist/edit_list.h"
#include "tracks/pieces.h"
#include "tracks/track_list.h"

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

/// True when neither record ins nor record outs decrease from `from` to `to` (a head stands
/// for that end of the list).
bool InsAndOutsInOrder(EditEvent* head, EditEvent* from, EditEvent* to) {
    for (EditEvent* e = from == head ? head->next : from; e != head && e != to && e->next != head;
         e = e->next) {
        if (e->next->recordIn < e->recordIn || e->next->recordOut < e->recordOut) {
            return false;
        }
    }
    return true;
}

/// True when the event can meet neither a piece that starts at `in` nor what it is cut into.
bool WhollyBefore(const EditEvent* event, int32_t in) {
    return event->recordOut <= in && event->recordIn <= in;
}

/// True when the list's last event starts nearer `in` than `start` does.
bool NearerTheEnd(const EditEvent* start, const EditEvent* last, int32_t in) {
    return int64_t(last->recordIn) - int64_t(in) < int64_t(in) - int64_t(start->recordIn);
}

/// Elements the stretches' walks may step over, beyond the list's length, before the run
/// indexes the list; and what each piece adds to that.
constexpr int64_t kFirstWalkBudget = 16;
constexpr int64_t kWalkBudgetPerPiece = 16;

int64_t Length(EventChain* list) {
    int64_t length = 0;
    for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
        ++length;
    }
    return length;
}

/// Takes the steps from the run's budget; once it is spent the run goes on through an index of
/// the whole list, as for a list out of order.
void SpendWalk(PieceRun* run, int64_t steps) {
    run->walkBudget -= steps;
    if (run->walkBudget < 0 && !PlainListWalks()) {
        run->ordered = false;
        run->monotone = false;
        BuildListIndex(&run->index, run->list);  // when memory is refused, the list is walked
    }
}

}  // namespace

void StartPieceRun(PieceRun* run, EventChain* list) {
    EditEvent* head = ChainHead(list);
    run->list = list;
    run->start = ChainFirst(list);
    run->previousIn = 0;
    run->anyPrevious = false;
    run->ordered = !PlainListWalks() && InRecordInOrder(list);
    run->monotone = run->ordered && InsAndOutsInOrder(head, head, head);
    run->walkBudget = Length(list) + kFirstWalkBudget;
    DropListIndex(&run->index);
    if (!PlainListWalks() && !run->ordered) {
        BuildListIndex(&run->index, list);  // when memory is refused, the list is walked
    }
}

void AttachNextPiece(PieceRun* run, EditEvent* piece, EditList* editList) {
    if (!run->ordered) {
        AttachPieceIndexed(piece, run->list, &run->index, editList);
        return;
    }
    EditEvent* head = ChainHead(run->list);
    const int32_t in = piece->recordIn;
    const int64_t stepsBefore = SearchSteps();
    run->walkBudget += kWalkBudgetPerPiece;
    if (run->anyPrevious && in < run->previousIn) {
        if (run->monotone) {
            // Record ins and outs never decrease, so the events wholly before the piece are
            // the list's first ones: the stretch starts after the last of them, which lies
            // back from where the previous stretch started.
            int64_t steps = 0;
            while (run->start->prev != head && !WhollyBefore(run->start->prev, in)) {
                run->start = run->start->prev;
                ++steps;
            }
            CountSearchSteps(steps);
        } else {
            run->start = ChainFirst(run->list);  // an earlier piece: the stretch starts again
        }
    } else if (run->monotone && run->start != head && NearerTheEnd(run->start, head->prev, in)) {
        // A later piece nearer the list's end (the first of another run of pieces): the
        // stretch starts after the last event wholly before it, found back from the end.
        run->start = head->prev;
        int64_t steps = 0;
        while (run->start->prev != head && !WhollyBefore(run->start->prev, in)) {
            run->start = run->start->prev;
            ++steps;
        }
        CountSearchSteps(steps);
    }
    run->previousIn = in;
    run->anyPrevious = true;

    // Events before the stretch start and end by the piece's start: they meet neither the
    // piece nor what it is cut into, and it goes after them. Events from the end of the
    // stretch on start at or after its end (the list is in order): they meet nothing of it,
    // and it goes before them.
    EditEvent* start = run->start;
    int64_t steps = 0;
    while (start != head && WhollyBefore(start, in)) {
        start = start->next;
        ++steps;
    }
    CountSearchSteps(steps);
    EditEvent* end = start;
    steps = 0;
    while (end != head && end->recordIn < piece->recordOut) {
        end = end->next;
        ++steps;
    }
    CountSearchSteps(steps);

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
    } else {
        EditEvent* first = ChainFirst(&stretch);
        EditEvent* last = ChainLast(&stretch);
        before->next = first;
        first->prev = before;
        last->next = end;
        end->prev = last;
        run->start = first;
    }
    // What is left of the piece went in among the stretch's events by its record in; its
    // record out may still break the order of outs there.
    if (run->monotone && !InsAndOutsInOrder(head, before, end)) {
        run->monotone = false;
    }
    SpendWalk(run, SearchSteps() - stepsBefore);
}
