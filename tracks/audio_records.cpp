// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// What the audio operations share: frame arithmetic, dissolve records, copies, dropped events.
#include "tracks/audio_records.h"

#include "editlist/edit_list.h"

// Builds dissolve records and looks after the two host blocks an event owns, its gain envelope and
// its transition record. The blocks go back to the host, while events go back to the edit list's
// store.
TransitionRecord* NewAudioDissolve(int32_t start, int32_t end, int32_t sourceOffset) {
    auto* record =
        static_cast<TransitionRecord*>(HostNewClearedPointer(int32_t(sizeof(TransitionRecord))));
    if (record == nullptr) {
        return nullptr;
    }
    record->start = start;
    record->end = end;
    record->sourceOffset = sourceOffset;
    record->code[0] = 'D';
    record->code[1] = 'I';
    record->code[2] = 'S';
    record->code[3] = 'S';
    return record;
}

void ReplaceTransition(EditEvent* event, TransitionRecord* record) {
    // Passing the record the event already holds must not dispose it, or the event would keep a
    // dangling pointer.
    if (event->transition != nullptr && event->transition != record) {
        HostDisposePointer(event->transition);
    }
    event->transition = record;
}

void ReleaseHoldings(EditEvent* event) {
    if (event->gainEnvelope != nullptr) {
        HostDisposePointer(event->gainEnvelope);
        event->gainEnvelope = nullptr;
    }
    if (event->transition != nullptr) {
        HostDisposePointer(event->transition);
        event->transition = nullptr;
    }
}

EditEvent* CopyWithoutHoldings(const EditEvent* source, EditList* editList) {
    EditEvent* copy = NewEvent(editList);
    if (copy == nullptr) {
        return nullptr;
    }
    CopyEvent(copy, source);
    // CopyEvent brings over the source's pointers; left in place, releasing both events would
    // dispose the same blocks twice.
    copy->gainEnvelope = nullptr;
    copy->transition = nullptr;
    return copy;
}

void DropEvent(EventChain* list, EditEvent* event, EditList* editList) {
    UnlinkEvent(ChainHead(list), event);
    // Must precede ReleaseEvent, since it reads the block pointers out of the event.
    ReleaseHoldings(event);
    ReleaseEvent(editList, event);
}
