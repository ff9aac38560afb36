// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The fixed columns of an edit line and the operations that fill them.
#pragma once

#include <cstdint>

#include "editlist/edit_event.h"
#include "edl/reel_table.h"

/// Bytes of an edit line: 80, or 94 with the speed field, or 98 with the extra channels.
constexpr int32_t kLineBytes = 98;
constexpr int32_t kShortLineBytes = 80;
constexpr int32_t kSpeedLineBytes = 94;

/// Columns where the fields start.
enum : int16_t {
    COL_EVENT = 0,
    COL_REEL = 4,
    COL_MODE = 8,
    COL_TYPE = 14,
    COL_LEVEL = 19,
    COL_DURATION = 23,
    COL_SOURCE_IN = 29,
    COL_SOURCE_OUT = 42,
    COL_RECORD_IN = 55,
    COL_RECORD_OUT = 68,
    COL_SPEED = 84,
    COL_EXTRA_CHANNELS = 94,
};

/// The buffer in which one edit line is built.
struct EventLine {
    char text[kLineBytes];
};

/// String list of the mode column texts, item = channel mask + 1.
constexpr int16_t kModeTextList = 4002;

/// Fills the line with spaces.
void ClearLine(EventLine* line);
/// The event number, 1 to 999, as three digits in columns 0 to 2.
void PutEventNumber(EventLine* line, int16_t number);
/// The reel id of the event's reel from the table; "999" for a reel it does not know.
void PutReel(EventLine* line, const EditEvent* event, ReelTable* reelTable);
/// Puts three characters (such as "BLK") in the reel columns.
void PutReelText(EventLine* line, const char* text);
/// The V, A1 and A2 channels of the mask in columns 8 to 12.
void PutMode(EventLine* line, uint16_t channels);
/// The A3 and A4 channels of the mask in columns 94 to 97.
void PutExtraChannels(EventLine* line, uint16_t channels);
/// The transition type and its duration, the key "KB" and level, or the cut code.
void PutTransitionType(EventLine* line, const TransitionRecord* transition,
                       const EditEvent* keyEvent, int16_t rateCode);
/// A duration as SS:FF in columns 23 to 27, clamped to 59 seconds and the last frame.
void PutDuration(EventLine* line, int32_t frames, int16_t rateCode);
/// Sets `base` to the event's tape start and returns true, or to frame 0 at the rate code
/// and returns false when the event has none.
bool GetTapeTimecode(const EditEvent* event, TimecodeValue* base, int16_t rateCode);
/// The source in and out time codes in columns 29 and 42.
void PutSourceTimes(EventLine* line, TimecodeValue base, int32_t recordIn, int32_t recordOut,
                    int32_t reference, const EditEvent* event);
/// The record in and out time codes in columns 55 and 68, offset by the start time code.
void PutRecordTimes(EventLine* line, const TimecodeValue* start, int32_t recordIn,
                    int32_t recordOut);
/// "DM+000" with the speed in percent (at most 300) ending in column 89.
void PutSpeed(EventLine* line, int16_t speed);
/// Copies `count` bytes of text into the line at a column.
void PutText(EventLine* line, int16_t column, const char* text, int16_t count);
