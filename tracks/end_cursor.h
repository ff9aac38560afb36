// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// A forward cursor for "the first event of a list whose record out is greater than t".
#pragma once

#include "editlist/edit_event.h"

/// Every event before `at` has a record out of at most `bound`, so a search for any t at or
/// above `bound` can start at `at` and finds what a search from the first event would. A
/// zero-initialised cursor searches from the first event. The events before `at` must not
/// change while the cursor is in use.
struct EndCursor {
    EditEvent* at = nullptr;
    int32_t bound = 0;
};

/// The first event of `list` whose record out is greater than t; the head when none. The
/// cursor then stands at that event with t as its bound.
EditEvent* FirstEndingAfter(EndCursor* cursor, EventChain* list, int32_t t);
