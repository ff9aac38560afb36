// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Track lists: laying an event over a list, joining neighbouring fillers.
#pragma once

#include "editlist/edit_event.h"

/// 0 placed; -1 the store ran out (the list is unchanged).
int16_t PlaceEvent(EditEvent* event, EventChain* list, EditList* editList);
void JoinFillers(EventChain* list, EditList* editList);

/// What a caller that works along a list in time order knows of it between its calls, so that
/// a search can start where the last one ended instead of at an end of the list. Only the
/// operations below may change the list while the cursor is in use.
struct ListCursor {
    EventChain* list;
    EditEvent* near;  // an element of the list or its head, never a released one
    bool tracked;     // false: every search walks as the plain operations do
    bool ordered;     // record outs never decrease from the first element to the last
    bool joined;      // no two neighbouring elements are both fillers
};

/// A cursor at the list's head; it checks the list's order once, with one walk of the list.
void StartListCursor(ListCursor* cursor, EventChain* list);
/// A cursor that never searches from its element: operations through it are the plain ones.
void StartPlainCursor(ListCursor* cursor, EventChain* list);
/// The last element whose record out is at most t, or the head when there is none: where
/// PlaceEvent's walk back from the last element stops. On an ordered list the walk starts at
/// the cursor's element, which gives the same element.
EditEvent* LastEndingBy(const ListCursor* cursor, int32_t t);
/// PlaceEvent through a cursor; the cursor then stands at the event (placed or not, the
/// cursor stays on an element of the list).
int16_t PlaceEventAt(EditEvent* event, ListCursor* cursor, EditList* editList);
/// PlaceEvent, giving the event back when it could not be placed, then JoinFillers. On a list
/// known to be joined, only the stretch the event changed is joined, which gives the same list.
void PlaceAndJoin(EditEvent* event, ListCursor* cursor, EditList* editList);
/// Tells the cursor that the elements from `from` to `to` (heads for the list's ends) and the
/// links between them were changed by someone else; the cursor keeps what it knows only where
/// the stretch shows it still holds.
void NoteListChange(ListCursor* cursor, EditEvent* from, EditEvent* to);

/// Test switch: with it set, cursors started afterwards never search from their element, so a
/// whole build runs the plain walks. Off by default; nothing a document holds can set it.
void UsePlainListWalks(bool plain);
/// Whether the test switch above is set.
bool PlainListWalks();

/// How many elements the searches for a place in a list have stepped over since the program
/// started: what makes an export slow when the records come in an unhelpful order.
int64_t SearchSteps();
/// Adds to that count, for a search kept elsewhere.
void CountSearchSteps(int64_t steps);
