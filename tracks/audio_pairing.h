// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Pairing two audio tracks of one channel mask; crossfades where one fades into the other.
#pragma once

#include "editlist/edit_event.h"

void PairAudioTracks(EventChain* first, EventChain* second, EditList* editList);
void MakeCrossfade(EditEvent* outgoing, EditEvent* incoming, EditList* editList);
bool FallsAfter(EditEvent* event, int32_t t);
bool RisesBefore(EditEvent* event, int32_t t);
