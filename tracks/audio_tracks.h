// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Audio track events in the three audio processing modes.
#pragma once

#include "editlist/edit_event.h"

void MergeAudioTracks(EventChain* audioLists, EventChain* mainList, EditList* editList,
                      int16_t audioHandling, int16_t trackCount);
/// Handles the event at *cursor; moves *cursor so that stepping on continues after it.
void PrepareAudioEvent(EventChain* list, EditEvent** cursor, EditList* editList);
void SplitAtSilence(EditEvent* event, EventChain* list, EditList* editList);
