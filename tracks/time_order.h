// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Inserting events into a time-ordered list, after the events that start on the same frame.
#pragma once

#include "editlist/edit_event.h"

/// A run of insertions into one list. Each event goes before the first event of the list whose
/// record in is greater than its own, or at the end: the place a search from the list's first
/// event finds. The search resumes where the previous one stopped and starts again from the
/// first event only when an event before that point starts later than the new one, so a run
/// of events in time order costs one pass over the list, and any other run still lands where
/// a search from the first event would put each event.
struct TimeOrderCursor {
    EventChain* list;
    EditEvent* position;   // the next event to look at
    int32_t latestBefore;  // the latest record in among the events before `position`
    bool anyBefore;        // whether any event lies before `position`
};

/// Starts a run of insertions at the list's first event.
void StartTimeOrder(TimeOrderCursor* cursor, EventChain* list);
/// Inserts the event (on no chain) at its place. Nothing else may change the list during a run.
void InsertInTimeOrder(TimeOrderCursor* cursor, EditEvent* event);
/// Takes the events of `from` off in order and inserts each into `into` at its place.
void MoveInTimeOrder(EventChain* from, EventChain* into);
