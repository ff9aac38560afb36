// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The note lines before an event's edit lines: reels, key levels, audio gains, key type,
// effect name.
#pragma once

#include "editlist/edit_event.h"
#include "edl/reel_table.h"
#include "shell/host_services.h"

/// String lists of the note texts, item = value + 1.
constexpr int16_t kGainTextList = 4000;
constexpr int16_t kKeyLevelTextList = 4001;
constexpr int16_t kKeyTypeTextList = 4003;

/// "REEL id IS name" for the numbered reels of the event's outgoing side, the event itself,
/// its key event and its sub-events.
void WriteReelNotes(const EditEvent* event, ReelTable* table, HostFile file);
/// One reel note.
void WriteReelNote(const ReelEntry* entry, HostFile file);
/// "KEY LEVEL IS level AT time code" for each point of the key's envelope.
void WriteKeyLevelNotes(const EditEvent* keyEvent, const TimecodeValue* start, HostFile file);
/// "AUDIO GAIN IS level AT time code" for each point of the event's gain envelope, when the
/// event has A1 or A2.
void WriteAudioGainNotes(const EditEvent* event, const TimecodeValue* start, HostFile file);
/// "KEY TYPE IS type".
void WriteKeyTypeNote(const EditEvent* keyEvent, HostFile file);
/// "EFFECTS NAME IS name": the effect module's name, or its file reference.
void WriteEffectNameNote(const TransitionRecord* transition, HostFile file);
