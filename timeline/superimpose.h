// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Superimpose layering: key levels, covering lower layers, stacking, covered transitions.
#pragma once

#include "editlist/edit_event.h"

void StackSuperimposeTracks(EventChain* superimposeLists, int16_t count, EditList* editList);
void SplitAtZeroKeyLevel(EditEvent* event, LevelEnvelope* envelope, EventChain* list,
                         EditList* editList);
void CoverLowerLayer(EventChain* upperList, EventChain* lowerList, EditList* editList);
void MarkCoveredTransitions(EventChain* superimposeList, EventChain* transitionList,
                            EditList* editList);
