// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The edit lines of an event: event line, transition from-line, key line, sub-event lines.
#pragma once

#include <cstdint>

#include "editlist/edit_event.h"
#include "edl/reel_table.h"
#include "shell/host_services.h"

/// The event's own line: its reel, mode, transition type, source and record times.
void WriteEventLine(const EditEvent* event, int16_t number, const TimecodeValue* start,
                    HostFile file, ReelTable* reelTable);
/// The line of the source that the event's transition leaves, at the transition's start.
void WriteTransitionFromLine(const EditEvent* event, int16_t number, const TimecodeValue* start,
                             HostFile file, EventChain* mainList, ReelTable* reelTable);
/// The line of a key keyed over a main event with the given channels.
void WriteKeyLine(const EditEvent* keyEvent, int16_t number, const TimecodeValue* start,
                  uint16_t channels, HostFile file, ReelTable* reelTable);
/// One line per sub-event of the event, in chain order, over the event's own span.
void WriteSubEventLines(const EditEvent* event, int16_t number, const TimecodeValue* start,
                        HostFile file, ReelTable* reelTable);
