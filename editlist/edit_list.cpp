// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The event store: records carved from a few host blocks, recycled through a free list.

#include "editlist/edit_list.h"

namespace {

constexpr int32_t kRecordBytes = int32_t(sizeof(EditEvent));

/// Asks the host for a block of `records` records. A count that is not positive, or whose
/// byte count does not fit the host's 32-bit size, counts as a refusal: such a block
/// could hold no record, or would be asked for with a wrapped size.
EditEvent* RequestBlock(int32_t records) {
    if (records <= 0 || records > INT32_MAX / kRecordBytes) {
        return nullptr;
    }
    return static_cast<EditEvent*>(HostNewPointer(records * kRecordBytes));
}

/// Takes a new block (halving the block size for good when the host refuses the full one)
/// and puts its records on the free list; false, after the "Out of Memory" box, when even
/// the halved block is refused.
bool AddBlock(EditList* editList) {
    EditEvent* block = RequestBlock(editList->recordsPerBlock);
    if (block == nullptr) {
        editList->recordsPerBlock /= 2;
        block = RequestBlock(editList->recordsPerBlock);
    }
    if (block == nullptr) {
        MessageBox(nullptr, "Out of Memory", nullptr, MB_SYSTEMMODAL_ICONSTOP);
        return false;
    }
    editList->blocks[editList->blockCount] = block;
    // Each record goes to the front, so the block's last record is handed out first.
    for (int32_t i = 0; i < editList->recordsPerBlock; ++i) {
        InsertAfter(&block[i], ChainHead(&editList->freeList));
    }
    editList->blockCount += 1;
    return true;
}

}  // namespace

EditList* CreateEditList() {
    auto* editList = static_cast<EditList*>(HostNewClearedPointer(int32_t(sizeof(EditList))));
    if (editList == nullptr) {
        return nullptr;
    }
    MakeEmptyChain(&editList->freeList);
    MakeEmptyChain(&editList->pieceList);
    return editList;
}

EditEvent* NewEvent(EditList* editList) {
    EditEvent* event = TakeFirst(ChainHead(&editList->freeList));
    if (event == nullptr) {
        if (editList->blockCount >= kMaxRecordBlocks || !AddBlock(editList)) {
            return nullptr;
        }
        event = TakeFirst(ChainHead(&editList->freeList));
    }
    HostFillBytes(event, kRecordBytes, 0);
    MakeEmptyChain(&event->subEvents);
    return event;
}

void ReleaseEvent(EditList* editList, EditEvent* event) {
    InsertAfter(event, ChainHead(&editList->freeList));
}

void InsertAfter(EditEvent* event, EditEvent* position) {
    EditEvent* following = position->next;
    event->prev = position;
    event->next = following;
    following->prev = event;
    position->next = event;
}

EditEvent* UnlinkEvent(EditEvent* head, EditEvent* event) {
    if (event == head) {
        return nullptr;
    }
    event->prev->next = event->next;
    event->next->prev = event->prev;
    return event;
}

EditEvent* TakeFirst(EditEvent* head) {
    if (head->next == head) {
        return nullptr;
    }
    return UnlinkEvent(head, head->next);
}

void MakeEmptyChain(EventChain* chain) {
    chain->prev = ChainHead(chain);
    chain->next = ChainHead(chain);
}

void CopyEvent(EditEvent* destination, const EditEvent* source) {
    HostCopyBytes(source, destination, kRecordBytes);
    MakeEmptyChain(&destination->subEvents);
}

void DisposeEditList(EditList* editList) {
    if (editList == nullptr) {
        return;
    }
    for (int32_t i = 0; i < editList->blockCount; ++i) {
        HostDisposePointer(editList->blocks[i]);
    }
    // The file list head stays zero when the build stopped before setting it up.
    auto* fileHead = reinterpret_cast<FileReelEntry*>(&editList->fileList);
    while (editList->fileList.next != nullptr && editList->fileList.next != fileHead) {
        FileReelEntry* entry = editList->fileList.next;
        entry->next->prev = fileHead;
        editList->fileList.next = entry->next;
        HostDisposePointer(entry);
    }
    HostDisposePointer(editList);
}
