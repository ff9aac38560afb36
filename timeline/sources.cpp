// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Source files with reels and tape starts; clips read into events; speed-changed offsets.

#include "timeline/sources.h"

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "timeline/chunks.h"

namespace {

constexpr int32_t kReelBytes = 16;
constexpr int32_t kReelLength = 15;

/// The source offset of an event at `speed` percent that starts at record time `from`:
/// (r - from - clipSourceIn) * speed / 100 + from, r being its track record's record in.
int32_t SpeedOffset(int32_t r, int32_t from, int32_t clipSourceIn, int16_t speed) {
    const int32_t span = WrappingSubtract(WrappingSubtract(r, from), clipSourceIn);
    const int32_t scaled = WrappingMultiply(span, speed);
    return WrappingAdd(scaled / 100, from);
}

/// The record in (payload bytes 2-5) of a "TREC".
int32_t RecordInOf(ChunkHandle record) {
    uint8_t payload[10];
    ReadPayload(record, payload, sizeof payload);
    return LittleEndianInt32(payload + 2);
}

void AppendFileEntry(EditList* editList, FileReelEntry* entry) {
    auto* head = reinterpret_cast<FileReelEntry*>(&editList->fileList);
    FileReelEntry* last = editList->fileList.prev;
    entry->prev = last;
    entry->next = head;
    last->next = entry;
    editList->fileList.prev = entry;
}

/// Reads the "REEL" text of a file: the bytes before the first space, at most 15 of them
/// and no more than the host copied, upper case; an empty text when there is none.
void ReadReelName(ChunkHandle file, char* reelName) {
    reelName[0] = 0;
    const ChunkHandle reel = FindChunkByKey(ID_REEL, 0, file);
    if (reel == 0) {
        return;
    }
    const int32_t copied = ReadPayload(reel, reelName, kReelBytes);
    int32_t length = 0;
    while (length < copied && length < kReelLength && reelName[length] != ' ' &&
           reelName[length] != 0) {
        ++length;
    }
    reelName[length] = 0;
    AnsiUpperBuff(reelName, uint16_t(length));
}

/// Writes the generated name of the n-th unnamed file: the digits of n right-aligned over
/// "UND000" (UND001, UND042, UN1000). A number of more than six digits would not fit the
/// six characters; it is written whole instead, so generated names stay distinct.
void MakeUnnamedReel(int32_t n, char* reelName) {
    char digits[12];
    HostNumberToString(n, digits);
    const int16_t count = lstrlen(digits);
    lstrcpy(reelName, "UND000");
    if (count > 6) {
        lstrcpy(reelName, digits);
        return;
    }
    HostCopyBytes(digits, reelName + 6 - count, count);
}

const FileReelEntry* FindFileEntry(EditList* editList, int16_t fileNumber) {
    auto* head = reinterpret_cast<FileReelEntry*>(&editList->fileList);
    for (FileReelEntry* entry = editList->fileList.next; entry != nullptr && entry != head;
         entry = entry->next) {
        if (entry->fileNumber == fileNumber) {
            return entry;
        }
    }
    return nullptr;
}

void ApplySpeedToEvent(EditEvent* event) {
    if (event->speed != 0 && event->clipRecord != 0) {
        event->sourceOffset = SpeedOffset(RecordInOf(event->clipRecord), event->recordIn,
                                          event->clipSourceIn, event->speed);
    }
}

}  // namespace

void BuildFileList(EditList* editList, ChunkHandle fileBin) {
    int32_t unnamed = 1;
    const int32_t count = HostCountChunks(ID_FILE, fileBin);
    for (int32_t i = 0; i < count; ++i) {
        const ChunkHandle file = FindChunkAt(ID_FILE, i, fileBin);
        if (file == 0) {
            continue;
        }
        auto* entry = static_cast<FileReelEntry*>(HostNewPointer(int32_t(sizeof(FileReelEntry))));
        if (entry == nullptr) {
            // Without room for the entry the remaining files stay unknown: their clips
            // come out without reel name or tape start, like clips of a missing file.
            return;
        }
        HostFillBytes(entry, int32_t(sizeof(FileReelEntry)), 0);
        AppendFileEntry(editList, entry);
        entry->fileNumber = int16_t(ChunkKeyOf(file));
        entry->fileChunk = file;
        ReadReelName(file, entry->reelName);
        if (entry->reelName[0] == 0) {
            MakeUnnamedReel(unnamed, entry->reelName);
            unnamed = WrappingAdd(unnamed, 1);
        }
        const ChunkHandle timb = FindChunkByKey(ID_TIMB, 0, file);
        if (timb != 0) {
            ReadPayload(timb, &entry->tapeStart, int32_t(sizeof(TimecodeValue)));
        } else {
            entry->tapeStart.frames = -1;
        }
    }
}

int8_t ReadClip(EditEvent** eventOut, int32_t position, uint16_t channels, ChunkHandle track,
                ChunkHandle clipBin, ChunkHandle /*fileBin*/, EditList* editList) {
    const ChunkHandle record = FindChunkAt(ID_TREC, position, track);
    if (record == 0) {
        return 1;
    }
    uint8_t payload[10];
    ReadPayload(record, payload, sizeof payload);
    EditEvent* event = NewEvent(editList);
    if (event == nullptr) {
        // The store has no record left: report "no event made", so that the caller goes on
        // with the next position rather than laying an event that does not exist.
        return 1;
    }
    *eventOut = event;
    event->recordIn = LittleEndianInt32(payload + 2);
    event->recordOut = LittleEndianInt32(payload + 6);
    event->clipRecord = record;
    event->channels = channels;
    event->trackKey = ChunkKeyOf(track);
    event->clipNumber = LittleEndianInt16(payload);

    const ChunkHandle clip = FindChunkByKey(ID_CLIP, event->clipNumber, clipBin);
    if (clip == 0) {
        event->tapeStart.frames = -1;
        return 0;
    }
    uint8_t clipPayload[10];
    ReadPayload(clip, clipPayload, sizeof clipPayload);
    const int16_t fileNumber = LittleEndianInt16(clipPayload);
    const int32_t sourceIn = LittleEndianInt32(clipPayload + 2);
    event->sourceOffset = WrappingSubtract(event->recordIn, sourceIn);

    const ChunkHandle rate = FindChunkByKey(ID_RATE, 0, clip);
    if (rate != 0) {
        uint8_t speed[2];
        ReadPayload(rate, speed, sizeof speed);
        event->speed = LittleEndianInt16(speed);
        event->clipSourceIn = sourceIn;
    }

    const FileReelEntry* entry = FindFileEntry(editList, fileNumber);
    if (entry == nullptr) {
        event->tapeStart.frames = -1;
        return 0;
    }
    event->fileChunk = entry->fileChunk;
    HostCopyBytes(entry->reelName, event->reelName, kReelBytes);
    event->tapeStart = entry->tapeStart;
    return 0;
}

void ApplyClipSpeeds(EventChain* mainList) {
    EditEvent* head = ChainHead(mainList);
    for (EditEvent* event = mainList->next; event != head; event = event->next) {
        ApplySpeedToEvent(event);
        if (event->keyEvent != nullptr) {
            ApplySpeedToEvent(event->keyEvent);
        }
        TransitionRecord* transition = event->transition;
        if (transition != nullptr && transition->outgoing != nullptr) {
            // The outgoing side starts where the transition starts, not at its own record in.
            EditEvent* outgoing = transition->outgoing;
            if (outgoing->speed != 0 && outgoing->clipRecord != 0) {
                outgoing->sourceOffset =
                    SpeedOffset(RecordInOf(outgoing->clipRecord), transition->start,
                                outgoing->clipSourceIn, outgoing->speed);
            }
        }
        EditEvent* subHead = ChainHead(&event->subEvents);
        for (EditEvent* sub = event->subEvents.next; sub != subHead; sub = sub->next) {
            ApplySpeedToEvent(sub);
        }
    }
}
