// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// B-roll dubs: clips that conflict with another item of their edit are taken from the B reel.
#pragma once

#include "editlist/edit_event.h"

void BuildBRoll(EditList* editList, const TimecodeValue* brollStart);
void MoveToBReel(EditEvent* dub, int32_t firstSourceTime, EditEvent* item,
                 const TimecodeValue* brollStart);
