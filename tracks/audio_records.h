// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// What the audio operations share: dissolve records, copies, dropped events.
#pragma once

#include "editlist/edit_event.h"

/// A zero-filled "DISS" record over [start, end) with no outgoing event yet; null when the
/// host refuses it.
TransitionRecord* NewAudioDissolve(int32_t start, int32_t end, int32_t sourceOffset);
/// Gives the event `record` as its transition, giving back the record it had.
void ReplaceTransition(EditEvent* event, TransitionRecord* record);
/// Gives back the event's envelope and transition record, if any, and clears both fields.
void ReleaseHoldings(EditEvent* event);
/// A copy of `source` that owns nothing: no envelope, no transition, no sub-events. It serves
/// as the outgoing side of a dissolve or as a piece that only names a source. Null when the
/// store has no record.
EditEvent* CopyWithoutHoldings(const EditEvent* source, EditList* editList);
/// Takes the event out of its list and gives it back with what it owns.
void DropEvent(EventChain* list, EditEvent* event, EditList* editList);
