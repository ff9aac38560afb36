// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Builds the edit list from the timeline and has it written.
//
// Every track is read into a list of its own, each seeded with one filler over the whole
// programme; the lists are then combined into the main list in a fixed order, because each
// step relies on what the earlier ones left: superimpose stacking, audio that follows video,
// covered transitions, A/B transitions, the A/B merge, keys, audio tracks, hidden pieces,
// speeds, B-roll. The main list is written, then every host block is given back.

#include "editlist/build_driver.h"

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "edl/document.h"
#include "timeline/audio_follows_video.h"
#include "timeline/broll.h"
#include "timeline/chunks.h"
#include "timeline/sources.h"
#include "timeline/superimpose.h"
#include "timeline/track_enumeration.h"
#include "tracks/audio_tracks.h"
#include "tracks/keys.h"
#include "tracks/piece_run.h"
#include "tracks/track_list.h"
#include "tracks/transitions.h"

namespace {

/// How the events of a track are completed before they are laid.
enum TrackKind { kPlainTrack, kTransitionTrack, kSuperimposeTrack };

/// What the build keeps between its steps.
struct Build {
    EditList* editList;
    ChunkHandle trackBin;
    ChunkHandle clipBin;
    ChunkHandle fileBin;
    int32_t timelineEnd;
    int32_t recordCount;
    int16_t trackCount;
    // A filler could not be made: no further track is laid, and what exists is written.
    bool exhausted;
};

void RaiseTimelineEnd(Build* build, int32_t time) {
    if (time > build->timelineEnd) {
        build->timelineEnd = time;
    }
}

/// The counting pass: the number of tracks and records, and the timeline end over every
/// record out. False when a record that was counted cannot be found.
bool CountRecords(Build* build) {
    build->trackCount = int16_t(HostCountChunks(ID_TRAK, build->trackBin));
    for (int16_t i = 0; i < build->trackCount; ++i) {
        const ChunkHandle track = FindChunkAt(ID_TRAK, i, build->trackBin);
        if (track == 0) {
            continue;
        }
        const int32_t records = HostCountChunks(ID_TREC, track);
        build->recordCount = WrappingAdd(build->recordCount, records);
        for (int32_t j = 0; j < records; ++j) {
            const ChunkHandle record = FindChunkAt(ID_TREC, j, track);
            if (record == 0) {
                return false;
            }
            uint8_t payload[10];
            ReadPayload(record, payload, sizeof payload);
            RaiseTimelineEnd(build, LittleEndianInt32(payload + 6));
        }
    }
    return true;
}

/// Makes the chain's only element a filler from 0 to the timeline end.
bool SeedTrackList(Build* build, EventChain* chain, uint16_t channels) {
    MakeEmptyChain(chain);
    EditEvent* filler = NewEvent(build->editList);
    if (filler == nullptr) {
        build->exhausted = true;
        return false;
    }
    filler->recordOut = build->timelineEnd;
    filler->channels = channels;
    InsertAfter(filler, ChainHead(chain));
    return true;
}

/// Copies the effect of a transition item from its record's "FXOP" and "FXDF" chunks;
/// false when either is missing.
bool ReadTransitionEffect(EditEvent* item, int32_t position, ChunkHandle track) {
    const ChunkHandle record = FindChunkAt(ID_TREC, position, track);
    const ChunkHandle options = record == 0 ? 0 : FindChunkByKey(ID_FXOP, 0, record);
    const ChunkHandle definition = options == 0 ? 0 : FindChunkByKey(ID_FXDF, 0, options);
    if (options == 0 || definition == 0) {
        return false;
    }
    ReadPayload(options, item->effectOptions, sizeof item->effectOptions);
    ReadPayload(definition, item->effectCode, sizeof item->effectCode);
    return true;
}

void ReadKeyType(EditEvent* event) {
    const ChunkHandle over = FindChunkByKey(ID_OVER, 0, event->clipRecord);
    if (over != 0) {
        uint8_t payload[2];
        ReadPayload(over, payload, sizeof payload);
        event->keyType = LittleEndianInt16(payload);
    }
}

/// Reads every record of the track and lays it over the chain, until the store runs out. The
/// records may come in any order: each search for the place of one starts where the one before
/// was laid, so a track listed backwards costs no more than one listed in time order.
void LayRecords(Build* build, EventChain* chain, ChunkHandle track, uint16_t channels,
                TrackKind kind) {
    const int32_t records = HostCountChunks(ID_TREC, track);
    ListCursor cursor;
    StartListCursor(&cursor, chain);
    int16_t stop = 0;
    for (int32_t position = 0; position < records && stop == 0; ++position) {
        EditEvent* current = nullptr;
        if (ReadClip(&current, position, channels, track, build->clipBin, build->fileBin,
                     build->editList) != 0) {
            continue;
        }
        if (kind == kTransitionTrack && !ReadTransitionEffect(current, position, track)) {
            // An item without its effect ends the transition track; the item is not laid.
            ReleaseEvent(build->editList, current);
            return;
        }
        if (kind == kSuperimposeTrack) {
            ReadKeyType(current);
        }
        stop = PlaceEventAt(current, &cursor, build->editList);
        if (stop != 0) {
            ReleaseEvent(build->editList, current);
        }
    }
}

/// Seeds the chain with its filler and, when there is a track, lays its records.
/// False when the filler could not be made.
bool LayTrack(Build* build, EventChain* chain, ChunkHandle track, uint16_t channels,
              TrackKind kind) {
    if (!SeedTrackList(build, chain, channels)) {
        return false;
    }
    if (track != 0) {
        LayRecords(build, chain, track, channels, kind);
    }
    return true;
}

/// Lays the superimpose tracks; the number of lists made. The store holds lists for the
/// first 100 such tracks; later superimpose tracks are left out.
int16_t LaySuperimposeTracks(Build* build) {
    int16_t count = CountTracksWith(ID_FSUP, build->trackBin);
    if (count > kMaxSuperimposeTracks) {
        count = kMaxSuperimposeTracks;
    }
    for (int16_t k = 0; k < count; ++k) {
        const ChunkHandle track = FindTrackWith(ID_FSUP, k, build->trackBin);
        if (!LayTrack(build, &build->editList->superimposeLists[k], track, CH_V,
                      kSuperimposeTrack)) {
            return k;
        }
    }
    return count;
}

/// The channel mask of an audio track: its first "FAUD"'s first "AMAP", else A1 and A2.
uint16_t AudioTrackMask(ChunkHandle track) {
    const ChunkHandle marker = track == 0 ? 0 : FindFirstChunk(ID_FAUD, track);
    const ChunkHandle map = marker == 0 ? 0 : FindFirstChunk(ID_AMAP, marker);
    if (map == 0) {
        return CH_A1 | CH_A2;
    }
    uint8_t payload[2];
    ReadPayload(map, payload, sizeof payload);
    return LittleEndianUint16(payload);
}

/// Lays the audio tracks; the number of lists made. The store holds lists for the first
/// 102 such tracks; later audio tracks are left out. A track of mask 0 keeps only its filler.
int16_t LayAudioTracks(Build* build) {
    int16_t count = CountTracksWith(ID_FAUD, build->trackBin);
    if (count > kMaxAudioTracks) {
        count = kMaxAudioTracks;
    }
    for (int16_t a = 0; a < count; ++a) {
        const ChunkHandle track = FindTrackWith(ID_FAUD, a, build->trackBin);
        const uint16_t mask = AudioTrackMask(track);
        if (!LayTrack(build, &build->editList->audioLists[a], mask == 0 ? 0 : track, mask,
                      kPlainTrack)) {
            return a;
        }
    }
    return count;
}

/// Gives back the host blocks an event owns: its transition record, the key level of its key
/// event and its gain envelope. The key level goes back even when the event also carries a
/// transition, so that no envelope outlives the export.
void ReleaseHoldings(EditEvent* event) {
    if (event->transition != nullptr) {
        HostDisposePointer(event->transition);
        event->transition = nullptr;
    }
    if (event->keyEvent != nullptr && event->keyEvent->keyLevel != nullptr) {
        HostDisposePointer(event->keyEvent->keyLevel);
        event->keyEvent->keyLevel = nullptr;
    }
    if (event->gainEnvelope != nullptr) {
        HostDisposePointer(event->gainEnvelope);
        event->gainEnvelope = nullptr;
    }
}

/// Applies every transition item between lists A and B. The items come in time order, so each
/// search on A and B starts where the one before ended.
void ApplyTransitions(EditList* editList, ListCursor* cursorA, ListCursor* cursorB) {
    while (EditEvent* item = TakeFirst(ChainHead(&editList->transitionList))) {
        if (item->clipRecord != 0) {
            ApplyTransitionAt(item, cursorA, cursorB, editList);
        } else {
            ReleaseEvent(editList, item);
        }
    }
}

/// Lays every clip of list A over list B; list B is the main list from then on. A's clips come
/// in time order, so each is laid from where the one before it was.
void MergeTrackA(EditList* editList, ListCursor* cursorB) {
    cursorB->near = ChainHead(&editList->bList);
    while (EditEvent* event = TakeFirst(ChainHead(&editList->aList))) {
        if (event->clipRecord == 0) {
            ReleaseEvent(editList, event);
        } else if (PlaceEventAt(event, cursorB, editList) != 0) {
            // The store had no room to lay the clip: what it owns goes back with it.
            ReleaseHoldings(event);
            ReleaseEvent(editList, event);
        }
    }
}

/// Steps 5 to 20 of the build, on a store whose counts are known.
void CombineAndWrite(Build* build, ExportSettings* settings) {
    EditList* editList = build->editList;
    MakeEmptyChain(&editList->aList);
    MakeEmptyChain(&editList->bList);
    MakeEmptyChain(&editList->transitionList);
    const ChunkHandle trackA = FindChunkByKey(ID_TRAK, 0, build->trackBin);
    const ChunkHandle trackB = FindChunkByKey(ID_TRAK, 1, build->trackBin);
    const ChunkHandle transitions = FindChunkByKey(ID_TRAK, 3, build->trackBin);
    // Each track is laid only while the store could seed every list before it.
    const bool laid =
        LayTrack(build, &editList->aList, trackA, CH_V, kPlainTrack) &&
        LayTrack(build, &editList->bList, trackB, CH_V, kPlainTrack) &&
        LayTrack(build, &editList->transitionList, transitions, CH_V, kTransitionTrack);
    const int16_t superimposeCount = laid ? LaySuperimposeTracks(build) : 0;
    if (superimposeCount != 0) {
        StackSuperimposeTracks(editList->superimposeLists, superimposeCount, editList);
    }
    const int16_t audioCount = laid && !build->exhausted ? LayAudioTracks(build) : 0;

    if (settings->audioMode == AUDIO_FOLLOWS_VIDEO) {
        for (int16_t a = 0; a < audioCount; ++a) {
            MergeLinkedAudio(&editList->audioLists[a], &editList->aList, editList);
            MergeLinkedAudio(&editList->audioLists[a], &editList->bList, editList);
        }
    }
    if (superimposeCount != 0) {
        MarkCoveredTransitions(&editList->superimposeLists[0], &editList->transitionList, editList);
    }
    // From here until the merge ends only the cursors' operations change lists A and B.
    ListCursor cursorA;
    ListCursor cursorB;
    StartListCursor(&cursorA, &editList->aList);
    StartListCursor(&cursorB, &editList->bList);
    ApplyTransitions(editList, &cursorA, &cursorB);
    MergeTrackA(editList, &cursorB);
    JoinFillers(&editList->bList, editList);
    if (superimposeCount != 0) {
        AttachKeys(&editList->bList, &editList->superimposeLists[0], editList);
    }
    if (audioCount != 0) {
        MergeAudioTracks(editList->audioLists, &editList->bList, editList, settings->audioMode,
                         audioCount);
    }
    // The pieces come last made first: each cover pass set its pieces aside backwards in time.
    PieceRun pieces;
    StartPieceRun(&pieces, &editList->bList);
    while (EditEvent* piece = TakeFirst(ChainHead(&editList->pieceList))) {
        AttachNextPiece(&pieces, piece, editList);
    }
    ApplyClipSpeeds(&editList->bList);
    if (settings->createBroll) {
        BuildBRoll(editList, &settings->startTimecode);
    }
    WriteEdlDocument(&editList->bList, settings, editList);

    EditEvent* head = ChainHead(&editList->bList);
    for (EditEvent* event = head->next; event != head; event = event->next) {
        ReleaseHoldings(event);
    }
}

}  // namespace

void BuildEditList(ChunkHandle root, ExportSettings* settings) {
    if (ChunkIdOf(root) != ID_BLOK) {
        return;
    }
    Build build{};
    build.trackBin = FindChunkByKey(ID_TRKB, 0, root);
    build.clipBin = FindChunkByKey(ID_CLPB, 0, root);
    build.fileBin = FindChunkByKey(ID_FILB, 0, root);
    if (build.trackBin == 0 || build.clipBin == 0 || build.fileBin == 0) {
        return;
    }
    build.editList = CreateEditList();
    if (build.editList == nullptr) {
        return;
    }
    EditList* editList = build.editList;
    MakeEmptyChain(&editList->brollList);
    auto* fileHead = reinterpret_cast<FileReelEntry*>(&editList->fileList);
    editList->fileList.prev = fileHead;
    editList->fileList.next = fileHead;
    BuildFileList(editList, build.fileBin);

    // A record that was counted but cannot be found ends the build: nothing is written, and
    // the store (with the file list) is given back.
    if (CountRecords(&build)) {
        const int32_t records = WrappingAdd(build.recordCount, 5);
        editList->recordsPerBlock = WrappingAdd(WrappingMultiply(2, records), build.trackCount);
        uint8_t rootPayload[8];
        ReadPayload(root, rootPayload, sizeof rootPayload);
        RaiseTimelineEnd(&build, LittleEndianInt32(rootPayload + 4));
        CombineAndWrite(&build, settings);
    }
    DisposeEditList(editList);
}
