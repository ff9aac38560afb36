// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Source files with reels and tape starts; clips read into events; speed-changed offsets.
#pragma once

#include "editlist/edit_event.h"

void BuildFileList(EditList* editList, ChunkHandle fileBin);
/// 0: an event was made from the "TREC" at `position` and stored in *eventOut; 1: no record.
/// The position is 32-bit, so that a track of more than 32,767 records is read whole.
int8_t ReadClip(EditEvent** eventOut, int32_t position, uint16_t channels, ChunkHandle track,
                ChunkHandle clipBin, ChunkHandle fileBin, EditList* editList);
void ApplyClipSpeeds(EventChain* mainList);
