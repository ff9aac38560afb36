// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The event store: records carved from a few host blocks, recycled through a free list.
#pragma once

#include "editlist/edit_event.h"

/// A zero-filled store with empty free and piece lists; null when the host refuses it.
EditList* CreateEditList();
/// A zero-filled record with an empty sub-event chain; null when the pool is exhausted.
EditEvent* NewEvent(EditList* editList);
/// Puts an event that is on no chain at the front of the free list.
void ReleaseEvent(EditList* editList, EditEvent* event);
/// Links the event (on no chain) right after the position (an event or a chain head).
void InsertAfter(EditEvent* event, EditEvent* position);
/// Takes the event out of its chain; null (and no change) when it is the head itself.
EditEvent* UnlinkEvent(EditEvent* head, EditEvent* event);
/// Unlinks and returns the first event of the chain; null when it is empty.
EditEvent* TakeFirst(EditEvent* head);
/// Makes a chain head empty (both links to itself).
void MakeEmptyChain(EventChain* chain);
/// Copies `source` into `destination` whole, then gives it an empty sub-event chain.
void CopyEvent(EditEvent* destination, const EditEvent* source);
/// Gives back every block, every file entry, then the store.
void DisposeEditList(EditList* editList);
