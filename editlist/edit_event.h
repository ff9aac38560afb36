// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The records of the edit list: events, chains, transition records, envelopes, file entries.
#pragma once

#include <cstdint>

#include "shell/host_services.h"

/// A chain head: two links, laid out like the start of every event.
struct EventChain {
    struct EditEvent* prev;
    struct EditEvent* next;
};

#pragma pack(push, 2)
/// One level point: time relative to the owning event's record in, and a level step.
struct EnvelopePoint {
    int32_t time;
    int16_t level;
};
#pragma pack(pop)
static_assert(sizeof(EnvelopePoint) == 6, "EnvelopePoint is 6 bytes");

/// A counted array of points in one host block (gain 0..20, key level 0..10).
struct LevelEnvelope {
    int32_t count;
    EnvelopePoint points[1];  // `count` points; the block may hold more
};

/// Bytes of an envelope block that holds `count` points.
constexpr int32_t EnvelopeBytes(int32_t count) {
    return count * 6 + 4;
}

/// The clipRecord value of an explicit black picture or silent sound.
constexpr ChunkHandle kBlack = -1;

/// Channel mask bits.
enum : uint16_t { CH_A1 = 1, CH_A2 = 2, CH_A3 = 4, CH_A4 = 8, CH_V = 16 };

struct TransitionRecord;

/// One piece of the edit list. The first two fields are the chain links.
struct EditEvent {
    EditEvent* prev;
    EditEvent* next;
    ChunkHandle clipRecord;  // "TREC" handle; 0 filler, -1 black
    ChunkHandle fileChunk;   // "FILE" of the source; a transition item's effect file
    int32_t recordIn;
    int32_t recordOut;
    int32_t sourceOffset;  // source time = record time - sourceOffset
    uint16_t channels;     // 16 V, 1 A1, 2 A2, 4 A3, 8 A4
    TransitionRecord* transition;
    EditEvent* keyEvent;
    LevelEnvelope* keyLevel;
    LevelEnvelope* gainEnvelope;
    uint8_t effectOptions[6];  // byte 1: direction, 0 = A to B
    char effectCode[4];        // "DISS", "WInn", "TAKE", ...
    int16_t keyType;
    int16_t speed;  // percent, 0 = normal
    int32_t clipSourceIn;
    TimecodeValue tapeStart;  // frames -1: no tape start
    char reelName[16];
    int32_t trackKey;
    int16_t clipNumber;
    EventChain subEvents;
    int16_t inBroll;
    // Source frames the item's material moved by when it was redirected to the B reel: the
    // source out of a clip at a speed, counted from its track record, moves by as much.
    int32_t brollShift;
};

/// Attached to the event that a dissolve, wipe or audio crossfade leads into.
struct TransitionRecord {
    ChunkHandle sourceItem;  // the transition item's "TREC"; 0 for audio
    ChunkHandle effectFile;  // the effect's "FILE"; 0 for audio
    int32_t start;
    int32_t end;
    int32_t sourceOffset;
    char code[4];
    EditEvent* outgoing;  // a store record: copy of the event being left
};

/// One source file with its reel name and tape start.
struct FileReelEntry {
    FileReelEntry* prev;
    FileReelEntry* next;
    int16_t fileNumber;
    ChunkHandle fileChunk;
    char reelName[16];
    TimecodeValue tapeStart;  // frames -1: no "TIMB"
};

/// Head of the file list, laid out like the start of an entry.
struct FileReelChain {
    FileReelEntry* prev;
    FileReelEntry* next;
};

constexpr int kMaxSuperimposeTracks = 100;
constexpr int kMaxAudioTracks = 102;
constexpr int kMaxRecordBlocks = 10;

/// The event store of one export and the heads of every chain the build uses.
struct EditList {
    EventChain aList;
    EventChain bList;
    EventChain transitionList;
    EventChain brollList;
    FileReelChain fileList;
    EventChain superimposeLists[kMaxSuperimposeTracks];
    EventChain audioLists[kMaxAudioTracks];
    EventChain pieceList;
    EventChain freeList;
    int32_t blockCount;
    int32_t recordsPerBlock;
    EditEvent* blocks[kMaxRecordBlocks];
};

/// The chain head seen as an event, for walking and linking (head and events share links).
inline EditEvent* ChainHead(EventChain* chain) {
    return reinterpret_cast<EditEvent*>(chain);
}
inline EditEvent* ChainFirst(EventChain* chain) {
    return chain->next;
}
inline EditEvent* ChainLast(EventChain* chain) {
    return chain->prev;
}
inline bool ChainEmpty(EventChain* chain) {
    return chain->next == ChainHead(chain);
}
