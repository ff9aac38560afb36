// EX-SONY export module
// A/B transitions: the incoming event is cut to the transition and carries its record.
#pragma once

#include "editlist/edit_event.h"

void ApplyTransition(EditEvent* item, EventChain* listA, EventChain* listB, EditList* editList);
