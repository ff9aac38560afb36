// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The fixed columns of an edit line and the operations that fill them.
#include "edl/line_fields.h"

#include "editlist/host_integers.h"
#include "shell/host_services.h"
#include "timeline/chunks.h"

namespace {

/// Request code 'WIPS' of the host's wipe code table.
constexpr uint32_t kWipeCodesRequest = 0x57495053;
constexpr int32_t kWipeCodesMagic = 18300;
constexpr int kWipeCodeEntries = 32;
constexpr int kDissolveEntry = 0;
constexpr int kCutEntry = 1;
constexpr int kFirstWipeEntry = 2;
constexpr int32_t kLastWipeNumber = 29;

/// Time code text: HH:MM:SS:FF and a zero; index 8 is the separator before the frames.
constexpr int16_t kTimecodeChars = 11;
constexpr int kFrameSeparator = 8;

/// Formats a time code; with `markDropFrame` and a drop-frame value, ";" before the frames.
void FormatTimecode(TimecodeValue value, bool markDropFrame, char* text) {
    for (int i = 0; i < 16; ++i) {
        text[i] = '\0';
    }
    HostFormatTimecode(&value, text);
    if (markDropFrame && value.dropFrame == 1) {
        text[kFrameSeparator] = ';';
    }
}

/// The longest duration that seconds and frames can show at a rate code; -1 for no limit.
int32_t LongestDuration(int16_t rateCode) {
    switch (rateCode) {
        case 1:
            return 59 * 30 + 29;
        case 0:
            return 59 * 25 + 24;
        case 2:
            return 59 * 24 + 23;
        default:
            return -1;
    }
}

/// The key level that the "P S" columns show: the first point's level, or the second's
/// when the first is 0. An envelope of one point shows that point's level; a key without
/// points shows 0.
int16_t KeyLevelShown(const EditEvent* keyEvent) {
    const LevelEnvelope* envelope = keyEvent->keyLevel;
    if (envelope == nullptr || envelope->count <= 0) {
        return 0;
    }
    int16_t level = envelope->points[0].level;
    if (level == 0 && envelope->count >= 2) {
        level = envelope->points[1].level;
    }
    return level;
}

/// The wipe code table entry for a transition code: the dissolve entry for "DISS", the
/// wipe's entry when the third and fourth characters are the digits of a wipe number 0 to
/// 29, and the cut entry for any other code (the table has no entry for it).
int WipeCodeEntry(const char* code) {
    if (code[0] == 'D' && code[1] == 'I' && code[2] == 'S' && code[3] == 'S') {
        return kDissolveEntry;
    }
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(code[2]) || !isDigit(code[3])) {
        return kCutEntry;
    }
    char digits[3] = {code[2], code[3], '\0'};
    int32_t number = 0;
    HostStringToNumber(digits, &number);
    if (number < 0 || number > kLastWipeNumber) {
        return kCutEntry;
    }
    return kFirstWipeEntry + number;
}

void PutKeyLevel(EventLine* line, int16_t level) {
    // Levels run from 0 to 10; 10 (and, should a band exceed it, anything above) reads 99,
    // and a level below 0 reads 00, so the columns always hold two digits.
    if (level >= 10) {
        PutText(line, COL_LEVEL, "99", 2);
        return;
    }
    if (level < 0) {
        level = 0;
    }
    line->text[COL_LEVEL] = static_cast<char>('0' + level);
    line->text[COL_LEVEL + 1] = '0';
}

}  // namespace

void PutText(EventLine* line, int16_t column, const char* text, int16_t count) {
    for (int16_t i = 0; i < count && column + i < kLineBytes; ++i) {
        line->text[column + i] = text[i];
    }
}

void ClearLine(EventLine* line) {
    HostFillBytes(line->text, kLineBytes, ' ');
}

void PutEventNumber(EventLine* line, int16_t number) {
    line->text[COL_EVENT] = '0';
    line->text[COL_EVENT + 1] = '0';
    for (int column = COL_EVENT + 2; column >= COL_EVENT && number > 0; --column) {
        line->text[column] = static_cast<char>('0' + number % 10);
        number = static_cast<int16_t>(number / 10);
    }
}

void PutReelText(EventLine* line, const char* text) {
    PutText(line, COL_REEL, text, 3);
}

void PutReel(EventLine* line, const EditEvent* event, ReelTable* reelTable) {
    char name[18];
    GetReelName(event, name);
    const ReelEntry* entry = FindReel(reelTable, name);
    if (entry == nullptr) {
        PutReelText(line, "999");
        return;
    }
    PutText(line, COL_REEL, entry->id, lstrlen(entry->id));
}

void PutMode(EventLine* line, uint16_t channels) {
    char text[256];
    HostGetIndexedString(text, kModeTextList, static_cast<int16_t>((channels & 0x13) + 1));
    PutText(line, COL_MODE, text, lstrlen(text));
}

void PutExtraChannels(EventLine* line, uint16_t channels) {
    char text[256];
    HostGetIndexedString(text, kModeTextList, static_cast<int16_t>((channels & 0x0C) + 1));
    PutText(line, COL_EXTRA_CHANNELS, text, lstrlen(text));
}

void PutTransitionType(EventLine* line, const TransitionRecord* transition,
                       const EditEvent* keyEvent, int16_t rateCode) {
    // Spaces first: should the host not fill the table, the columns stay blank.
    char table[kWipeCodeEntries * 4];
    HostFillBytes(table, sizeof table, ' ');
    WipeCodeRequest request = {kWipeCodesMagic, table};
    HostGetWipeCodeTable(kWipeCodesRequest, 0, &request);

    if (transition != nullptr) {
        PutDuration(line, WrappingSubtract(transition->end, transition->start), rateCode);
        PutText(line, COL_TYPE, table + 4 * WipeCodeEntry(transition->code), 4);
    } else if (keyEvent != nullptr) {
        PutText(line, COL_TYPE, "KB", 2);
        PutKeyLevel(line, KeyLevelShown(keyEvent));
    } else {
        PutText(line, COL_TYPE, table + 4 * kCutEntry, 4);
    }
}

void PutDuration(EventLine* line, int32_t frames, int16_t rateCode) {
    int32_t longest = LongestDuration(rateCode);
    if (longest >= 0 && frames > longest) {
        frames = longest;
    }
    char text[16];
    FormatTimecode(TimecodeValue{frames, 0, static_cast<int8_t>(rateCode)}, false, text);
    PutText(line, COL_DURATION, text + 6, 5);
}

bool GetTapeTimecode(const EditEvent* event, TimecodeValue* base, int16_t rateCode) {
    // Fillers and black have no source: their zero-filled tapeStart is not a tape start.
    bool hasSource = event->clipRecord != 0 && event->clipRecord != kBlack;
    if (hasSource && event->tapeStart.frames >= 0) {
        *base = event->tapeStart;
        return true;
    }
    *base = TimecodeValue{0, 0, static_cast<int8_t>(rateCode)};
    return false;
}

void PutSourceTimes(EventLine* line, TimecodeValue base, int32_t recordIn, int32_t recordOut,
                    int32_t reference, const EditEvent* event) {
    char text[16];
    TimecodeValue value = base;
    value.frames = WrappingAdd(WrappingSubtract(base.frames, reference), recordIn);
    FormatTimecode(value, true, text);
    PutText(line, COL_SOURCE_IN, text, kTimecodeChars);
    if (recordOut == recordIn) {
        PutText(line, COL_SOURCE_OUT, text, kTimecodeChars);
        return;
    }
    if (event->speed != 0) {
        // The source out of a clip with a speed of its own is measured from its track
        // record's record in.
        uint8_t record[10];
        ReadPayload(event->clipRecord, record, sizeof record);
        int32_t trackRecordIn = LittleEndianInt32(record + 2);
        int32_t played =
            WrappingAdd(WrappingSubtract(event->clipSourceIn, trackRecordIn), recordOut);
        int32_t scaled = WrappingMultiply(played, event->speed) / 100;
        // On the B reel the material lies where the dub put it, as the source in does.
        value.frames = WrappingAdd(WrappingAdd(base.frames, scaled), event->brollShift);
    } else {
        value.frames = WrappingSubtract(WrappingAdd(base.frames, recordOut), reference);
    }
    FormatTimecode(value, true, text);
    PutText(line, COL_SOURCE_OUT, text, kTimecodeChars);
}

void PutRecordTimes(EventLine* line, const TimecodeValue* start, int32_t recordIn,
                    int32_t recordOut) {
    char text[16];
    TimecodeValue value = *start;
    value.frames = WrappingAdd(start->frames, recordIn);
    FormatTimecode(value, true, text);
    PutText(line, COL_RECORD_IN, text, kTimecodeChars);
    value.frames = WrappingAdd(start->frames, recordOut);
    FormatTimecode(value, true, text);
    PutText(line, COL_RECORD_OUT, text, kTimecodeChars);
}

void PutSpeed(EventLine* line, int16_t speed) {
    PutText(line, COL_SPEED, "DM+000", 6);
    if (speed > 300) {
        speed = 300;
    }
    char digits[16] = {};
    HostNumberToString(speed, digits);
    int16_t length = lstrlen(digits);
    PutText(line, static_cast<int16_t>(COL_SPEED + 6 - length), digits, length);
}
