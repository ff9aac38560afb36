// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Attaching a run of pieces in time order to a list in time order, each on the stretch of the
// list it can reach.
#pragma once

#include "editlist/edit_event.h"
#include "tracks/list_index.h"

/// A run of AttachPiece calls on one target list. A piece only meets target events that
/// overlap it and is only inserted among events that start no later than it ends, so each
/// piece is attached to the stretch of the list from the first event that does not lie wholly
/// before it up to the first event that starts at or after its end: the result is the one
/// AttachPiece gives on the whole list. The stretch moves forward while the pieces come in
/// time order; when one comes earlier, it moves back from where it was while the list's record
/// ins and outs both never decrease, and starts again from the list's first event otherwise.
/// On such a list, a later piece that lies nearer the list's end than the stretch's start is
/// found back from the end.
/// A list whose events are not in order of record in is handed whole to AttachPiece, which
/// finds the events a piece meets through an index of the list. So is an ordered list once the
/// stretches' walks have stepped over more elements than the list had plus a few per piece:
/// a long event near the start (one picture cut under many sound clips) keeps every stretch
/// open from there, and each walk of it would grow with the pieces inserted behind it.
struct PieceRun {
    EventChain* list;
    EditEvent* start;    // the first event that may meet the next piece
    int32_t previousIn;  // record in of the previous piece
    bool anyPrevious;    // whether a piece was attached in this run
    bool ordered;        // whether the list is in order of record in
    bool monotone;       // ordered, and record outs never decrease along the list either
    int64_t walkBudget;  // elements the stretches' walks may still step over before the index
    ListIndex index;     // of a list that is not in order, unless the plain walks are wanted
};

/// Starts a run on the list. Nothing but AttachNextPiece may change the list during a run.
void StartPieceRun(PieceRun* run, EventChain* list);
/// AttachPiece(piece, the run's list): the piece is on no chain on entry.
void AttachNextPiece(PieceRun* run, EditEvent* piece, EditList* editList);
