// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The first event ending after a time, searched from where the previous search stopped.
#include "tracks/end_cursor.h"

#include "tracks/track_list.h"

EditEvent* FirstEndingAfter(EndCursor* cursor, EventChain* list, int32_t t) {
    EditEvent* head = ChainHead(list);
    EditEvent* event = cursor->at != nullptr && t >= cursor->bound ? cursor->at : head->next;
    int64_t steps = 0;
    while (event != head && event->recordOut <= t) {
        event = event->next;
        ++steps;
    }
    CountSearchSteps(steps);
    cursor->at = event;
    cursor->bound = t;
    return event;
}
