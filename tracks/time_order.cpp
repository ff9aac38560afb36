// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Inserting events into a time-ordered list, after the events that start on the same frame.
#include "tracks/time_order.h"

#include "editlist/edit_list.h"
#include "tracks/track_list.h"

void StartTimeOrder(TimeOrderCursor* cursor, EventChain* list) {
    cursor->list = list;
    cursor->position = ChainFirst(list);
    cursor->latestBefore = 0;
    cursor->anyBefore = false;
}

void InsertInTimeOrder(TimeOrderCursor* cursor, EditEvent* event) {
    EditEvent* head = ChainHead(cursor->list);
    const int32_t in = event->recordIn;
    if (cursor->anyBefore && cursor->latestBefore > in) {
        // An event already passed starts later: the place lies further back.
        StartTimeOrder(cursor, cursor->list);
    }
    EditEvent* position = cursor->position;
    int64_t steps = 0;
    while (position != head && position->recordIn <= in) {
        ++steps;
        if (!cursor->anyBefore || position->recordIn > cursor->latestBefore) {
            cursor->latestBefore = position->recordIn;
        }
        cursor->anyBefore = true;
        position = position->next;
    }
    CountSearchSteps(steps);
    InsertAfter(event, position->prev);
    if (!cursor->anyBefore || in > cursor->latestBefore) {
        cursor->latestBefore = in;
    }
    cursor->anyBefore = true;
    cursor->position = position;
}

void MoveInTimeOrder(EventChain* from, EventChain* into) {
    TimeOrderCursor cursor;
    StartTimeOrder(&cursor, into);
    while (EditEvent* event = TakeFirst(ChainHead(from))) {
        InsertInTimeOrder(&cursor, event);
    }
}
