// EX-SONY export module
// Track lists: laying an event over a list, joining neighbouring fillers.
#pragma once

#include "editlist/edit_event.h"

/// 0 placed; -1 the store ran out (the list is unchanged).
int16_t PlaceEvent(EditEvent* event, EventChain* list, EditList* editList);
void JoinFillers(EventChain* list, EditList* editList);
