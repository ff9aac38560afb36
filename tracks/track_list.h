// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Track lists: laying an event over a list, joining neighbouring fillers.
#pragma once

#include "editlist/edit_event.h"
#include "tracks/list_index.h"

/// 0 placed; -1 the store ran out (the list is unchanged).
int16_t PlaceEvent(EditEvent* event, EventChain* list, EditList* editList);
void JoinFillers(EventChain* list, EditList* editList);

/// What a caller that works along a list knows of it between its calls, so that a search can
/// start where the last one ended instead of at an end of the list. While its walks stay short
/// the cursor only walks; once they have stepped over as many elements as the list has, it
/// indexes the list (ListIndex) and searches the index from then on, so records in no time
/// order at all, and lists whose record outs decrease, cost a logarithmic search each. Only
/// the operations below may change the list while the cursor is in use.
struct ListCursor {
    EventChain* list;
    EditEvent* near;     // an element of the list or its head, never a released one
    bool tracked;        // false: every search walks as the plain operations do
    bool ordered;        // record outs never decrease from the first element to the last
    bool joined;         // no two neighbouring elements are both fillers
    bool indexRefused;   // memory for the index was refused: the cursor only walks
    int64_t walkBudget;  // elements the walks may still step over before the list is indexed
    ListIndex index;     // built once the walks have used up their budget
};

/// A cursor at the list's head; it checks the list's order once, with one walk of the list.
void StartListCursor(ListCursor* cursor, EventChain* list);
/// A cursor that never searches from its element: operations through it are the plain ones.
void StartPlainCursor(ListCursor* cursor, EventChain* list);
/// The last element whose record out is at most t, or the head when there is none: where
/// PlaceEvent's walk back from the last element stops. On an ordered list the walk starts at
/// the cursor's element, which gives the same element; an indexed list is searched instead.
EditEvent* LastEndingBy(ListCursor* cursor, int32_t t);
/// The first element whose record out is greater than t, or the head when there is none: where
/// a walk forwards from the first element stops.
EditEvent* FirstEndingAfterAt(ListCursor* cursor, int32_t t);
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
/// Test switch: with it set, cursors started afterwards index their lists at once, so that a
/// whole build searches through indexes. Off by default; nothing a document holds can set it.
void UseIndexedListWalks(bool indexed);

/// How many elements the searches for a place in a list have stepped over since the program
/// started: what makes an export slow when the records come in an unhelpful order.
int64_t SearchSteps();
/// Adds to that count, for a search kept elsewhere.
void CountSearchSteps(int64_t steps);
