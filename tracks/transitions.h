// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// A/B transitions: the incoming event is cut to the transition and carries its record.
#pragma once

#include "editlist/edit_event.h"
#include "tracks/track_list.h"

void ApplyTransition(EditEvent* item, EventChain* listA, EventChain* listB, EditList* editList);
/// ApplyTransition for a caller that hands in the items in time order: the searches of lists
/// A and B start where their cursors stand, and leave the cursors where the transition was.
void ApplyTransitionAt(EditEvent* item, ListCursor* cursorA, ListCursor* cursorB,
                       EditList* editList);
