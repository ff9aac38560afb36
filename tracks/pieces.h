// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Pieces attached to the events they play under, as sub-events.
#pragma once

#include "editlist/edit_event.h"

void AttachPiece(EditEvent* piece, EventChain* targetList, EditList* editList);
