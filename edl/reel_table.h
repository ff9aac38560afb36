// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The reel table of one document: every reel name with its three-character reel id.
#pragma once

#include <cstdint>

#include "editlist/edit_event.h"

/// Flags of a reel entry.
enum : int16_t {
    REEL_NUMBERED = 1,  // the id was given by numbering; the reel gets reel notes
    REEL_FIXED = 2,     // the id comes from the name itself ("BLK" or a number)
};

/// Highest reel number that numbering gives out.
constexpr int32_t kMaxReelNumber = 999;

/// One reel name of a document and its id.
struct ReelEntry {
    ReelEntry* prev;
    ReelEntry* next;
    char name[18];        // zero-terminated reel name ("AX" for events without one)
    char id[4];           // up to three characters and a zero; empty until an id is given
    int32_t number;       // the number the id stands for; 0 if none
    int16_t flags;        // REEL_NUMBERED, REEL_FIXED
    ReelEntry* sameSlot;  // the next entry whose upper-case name falls in the same index slot
};

/// Slots of a reel table's index of names.
constexpr int32_t kReelIndexSlots = 256;

/// Head of a reel table: a chain of entries in the order their names were first met, and an
/// index of them by name (every event's reel is looked up several times while a list is
/// collected and written), in the same block.
struct ReelTable {
    ReelEntry* prev;
    ReelEntry* next;
    ReelEntry* slots[kReelIndexSlots];  // per slot, the entries whose names fall in it
};

/// Collects the reel names of a chain's events and gives them ids; null if the head is refused.
ReelTable* BuildReelTable(EventChain* chain);
/// Disposes of every entry, then of the head.
void FreeReelTable(ReelTable* table);
/// The first entry whose name equals `name`, ignoring case; null when there is none.
ReelEntry* FindReel(ReelTable* table, const char* name);
/// Copies the event's reel name (all 16 bytes) into `name`, or "AX" when it has none.
/// `name` must hold at least 17 bytes; it is always zero-terminated.
void GetReelName(const EditEvent* event, char* name);
