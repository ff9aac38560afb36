// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The edit lines of an event: event line, transition from-line, key line, sub-event lines.
#include "edl/event_lines.h"

#include "editlist/host_integers.h"
#include "edl/encoding.h"
#include "edl/line_fields.h"

namespace {

/// What a line shows, gathered before it is built.
struct LineSource {
    const EditEvent* tapeEvent;    // supplies the tape start and, without one, nothing else
    int32_t referenceWithoutTape;  // reference of the source times when there is no tape start
    int32_t recordIn;
    int32_t recordOut;
    const EditEvent* speedEvent;  // supplies the speed of the source out time code
};

/// Source and record time codes of a line, columns 29 to 78.
void PutTimes(EventLine* line, const LineSource& source, const TimecodeValue* start) {
    TimecodeValue base;
    int32_t reference = source.tapeEvent->sourceOffset;
    if (!GetTapeTimecode(source.tapeEvent, &base, start->rateCode)) {
        base.dropFrame = start->dropFrame;
        reference = source.referenceWithoutTape;
    }
    PutSourceTimes(line, base, source.recordIn, source.recordOut, reference, source.speedEvent);
    PutRecordTimes(line, start, source.recordIn, source.recordOut);
}

/// The reel column of a line about `event`: "BLK" for a filler, its reel otherwise.
void PutReelOrBlack(EventLine* line, const EditEvent* event, ReelTable* reelTable) {
    if (event->clipRecord == 0) {
        PutReelText(line, "BLK");
    } else {
        PutReel(line, event, reelTable);
    }
}

/// Adds the speed field and the extra channels as wanted, and writes the line.
void FinishLine(EventLine* line, bool withSpeed, int16_t speed, bool withExtra,
                uint16_t extraChannels, HostFile file) {
    int32_t length = kShortLineBytes;
    if (withSpeed) {
        PutSpeed(line, speed);
        length = kSpeedLineBytes;
    }
    if (withExtra) {
        PutExtraChannels(line, extraChannels);
        length = kLineBytes;
    }
    WriteEdlText(file, &length, line->text);
    WriteLineEnd(file);
}

bool HasExtraChannels(uint16_t channels) {
    return (channels & (CH_A3 | CH_A4)) != 0;
}

/// Where a key's fades are: the key line shows a fade-in, else a fade-out.
struct KeyFades {
    char direction;        // 'I' or 'O'
    int32_t fadeLength;    // frames
    int32_t keyOutOffset;  // frames from the key's record in to its line's out; -1 = record out
};

/// A key-level envelope of fewer than two points has no fade: "I", length 0, out at the
/// key's record out.
KeyFades FindKeyFades(const LevelEnvelope* envelope) {
    KeyFades fades = {'I', 0, -1};
    if (envelope == nullptr || envelope->count < 2) {
        return fades;
    }
    const EnvelopePoint* points = envelope->points;
    int32_t c = envelope->count;
    int16_t first = points[0].level;
    int16_t last = points[c - 1].level;
    if (first != 0 && last == 0) {
        fades.direction = 'O';
    }
    if (first == 0) {
        fades.fadeLength = WrappingSubtract(points[1].time, points[0].time);
    } else if (last == 0) {
        fades.fadeLength = WrappingSubtract(points[c - 1].time, points[c - 2].time);
    }
    if (last == 0) {
        fades.keyOutOffset = points[c - 2].time;
    }
    return fades;
}

}  // namespace

void WriteEventLine(const EditEvent* event, int16_t number, const TimecodeValue* start,
                    HostFile file, ReelTable* reelTable) {
    EventLine line;
    ClearLine(&line);
    PutEventNumber(&line, number);
    if (event->clipRecord > 0) {
        PutReel(&line, event, reelTable);
    } else {
        PutReelText(&line, "BLK");
    }
    PutMode(&line, event->channels);
    PutTransitionType(&line, event->transition, event->keyEvent, start->rateCode);
    PutTimes(&line, {event, event->recordIn, event->recordIn, event->recordOut, event}, start);
    FinishLine(&line, event->speed != 0, event->speed, HasExtraChannels(event->channels),
               event->channels, file);
}

void WriteTransitionFromLine(const EditEvent* event, int16_t number, const TimecodeValue* start,
                             HostFile file, EventChain* mainList, ReelTable* reelTable) {
    const EditEvent* outgoing = event->transition->outgoing;
    EventLine line;
    ClearLine(&line);
    PutEventNumber(&line, number);
    PutReelOrBlack(&line, outgoing, reelTable);
    PutMode(&line, event->channels);
    line.text[COL_TYPE] = 'C';
    // Without a tape start, a transition out of the previous event's clip shows how far
    // into that event the transition starts.
    int32_t reference = event->recordIn;
    const EditEvent* previous = event->prev;
    if (previous != ChainHead(mainList) && previous->clipRecord == outgoing->clipRecord) {
        reference = previous->recordIn;
    }
    PutTimes(&line, {outgoing, reference, event->recordIn, event->recordIn, event}, start);
    FinishLine(&line, outgoing->speed != 0, outgoing->speed, HasExtraChannels(event->channels),
               event->channels, file);
}

void WriteKeyLine(const EditEvent* keyEvent, int16_t number, const TimecodeValue* start,
                  uint16_t channels, HostFile file, ReelTable* reelTable) {
    EventLine line;
    ClearLine(&line);
    PutEventNumber(&line, number);
    PutReelOrBlack(&line, keyEvent, reelTable);
    PutMode(&line, channels);
    KeyFades fades = FindKeyFades(keyEvent->keyLevel);
    line.text[COL_TYPE] = 'K';
    line.text[COL_TYPE + 1] = fades.direction;
    PutText(&line, COL_TYPE + 3, "0080", 4);
    PutDuration(&line, fades.fadeLength, start->rateCode);
    int32_t keyOut = fades.keyOutOffset < 0 ? keyEvent->recordOut
                                            : WrappingAdd(keyEvent->recordIn, fades.keyOutOffset);
    PutTimes(&line, {keyEvent, keyEvent->recordIn, keyEvent->recordIn, keyOut, keyEvent}, start);
    FinishLine(&line, keyEvent->speed != 0, keyEvent->speed, HasExtraChannels(channels), channels,
               file);
}

void WriteSubEventLines(const EditEvent* event, int16_t number, const TimecodeValue* start,
                        HostFile file, ReelTable* reelTable) {
    const EditEvent* head = reinterpret_cast<const EditEvent*>(&event->subEvents);
    for (const EditEvent* sub = event->subEvents.next; sub != head; sub = sub->next) {
        EventLine line;
        ClearLine(&line);
        PutEventNumber(&line, number);
        PutReelOrBlack(&line, sub, reelTable);
        PutMode(&line, sub->channels);
        PutTimes(&line, {sub, event->recordIn, event->recordIn, event->recordOut, sub}, start);
        FinishLine(&line, event->speed != 0, sub->speed, HasExtraChannels(event->channels),
                   sub->channels, file);
    }
}
