// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Pieces attached to the events they play under, as sub-events.
#pragma once

#include "editlist/edit_event.h"
#include "tracks/list_index.h"

void AttachPiece(EditEvent* piece, EventChain* targetList, EditList* editList);
/// AttachPiece, with the targets that match found through an index of the target list (the
/// same ones, in the same order, as the walk along the list finds), and the index following
/// what is inserted into the list. Where the index has been given up, the list is walked.
void AttachPieceIndexed(EditEvent* piece, EventChain* targetList, ListIndex* index,
                        EditList* editList);
