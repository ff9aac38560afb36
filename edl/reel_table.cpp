// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The reel table of one document: every reel name with its three-character reel id.
#include "edl/reel_table.h"

#include "shell/host_services.h"

namespace {

ReelEntry* TableHead(ReelTable* table) {
    return reinterpret_cast<ReelEntry*>(table);
}

void AppendEntry(ReelTable* table, ReelEntry* entry) {
    ReelEntry* head = TableHead(table);
    ReelEntry* last = table->prev;
    entry->prev = last;
    entry->next = head;
    last->next = entry;
    table->prev = entry;
}

ReelEntry* TakeFirstEntry(ReelTable* table) {
    ReelEntry* first = table->next;
    if (first == TableHead(table)) {
        return nullptr;
    }
    first->next->prev = first->prev;
    first->prev->next = first->next;
    return first;
}

/// The index slot of a name: a hash of its upper-case bytes, so that every spelling of a name
/// that lstrcmpi finds equal falls in the same slot.
int32_t SlotOf(const char* name) {
    char upper[18];
    const int16_t length = lstrlen(name);
    const auto count = static_cast<uint16_t>(length < 17 ? length : 17);
    HostCopyBytes(name, upper, count);
    AnsiUpperBuff(upper, count);
    uint32_t hash = 2166136261u;
    for (uint16_t i = 0; i < count; ++i) {
        hash = (hash ^ static_cast<uint8_t>(upper[i])) * 16777619u;
    }
    return static_cast<int32_t>(hash % kReelIndexSlots);
}

/// Adds the name at the end of the table unless it is there; false when no entry can be had.
bool AddReelName(ReelTable* table, const char* name) {
    if (FindReel(table, name) != nullptr) {
        return true;
    }
    auto* entry = static_cast<ReelEntry*>(HostNewClearedPointer(sizeof(ReelEntry)));
    if (entry == nullptr) {
        return false;
    }
    lstrcpy(entry->name, name);
    AppendEntry(table, entry);
    ReelEntry** slot = &table->slots[SlotOf(entry->name)];
    entry->sameSlot = *slot;
    *slot = entry;
    return true;
}

bool AddEventReel(ReelTable* table, const EditEvent* event) {
    if (event == nullptr || event->fileChunk == 0) {
        return true;
    }
    char name[18];
    GetReelName(event, name);
    return AddReelName(table, name);
}

/// Collects, per event in order: the outgoing side of its transition, the event, its key
/// event and its sub-events, each only when it has a source file. The outgoing side is
/// taken in too, so that a from-line's reel always has an id and a reel note; for lists in
/// which that reel also appears elsewhere first, the numbering is the same as without it.
void CollectReelNames(ReelTable* table, EventChain* chain) {
    for (EditEvent* event = ChainFirst(chain); event != ChainHead(chain); event = event->next) {
        if (event->transition != nullptr && !AddEventReel(table, event->transition->outgoing)) {
            return;
        }
        if (!AddEventReel(table, event) || !AddEventReel(table, event->keyEvent)) {
            return;
        }
        EventChain* subEvents = &event->subEvents;
        for (EditEvent* sub = ChainFirst(subEvents); sub != ChainHead(subEvents); sub = sub->next) {
            if (!AddEventReel(table, sub)) {
                return;
            }
        }
    }
}

bool AllDigits(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

/// The number written as three digits with leading zeros.
void ThreeDigits(int32_t number, char* id) {
    id[0] = static_cast<char>('0' + number / 100 % 10);
    id[1] = static_cast<char>('0' + number / 10 % 10);
    id[2] = static_cast<char>('0' + number % 10);
    id[3] = '\0';
}

/// Names of at most three characters that are "BLK" or a non-zero number keep them as id.
void GiveFixedIds(ReelTable* table) {
    for (ReelEntry* entry = table->next; entry != TableHead(table); entry = entry->next) {
        if (lstrlen(entry->name) > 3) {
            continue;
        }
        if (lstrcmpi(entry->name, "BLK") == 0) {
            lstrcpy(entry->id, "BLK");
            entry->flags = REEL_FIXED;
        } else if (AllDigits(entry->name)) {
            int32_t number = 0;
            HostStringToNumber(entry->name, &number);
            if (number != 0) {
                entry->number = number;
                ThreeDigits(number, entry->id);
                entry->flags = REEL_FIXED;
            }
        }
    }
}

bool NumberTaken(ReelTable* table, int32_t number) {
    for (ReelEntry* entry = table->next; entry != TableHead(table); entry = entry->next) {
        if (entry->number == number) {
            return true;
        }
    }
    return false;
}

/// Every other reel gets the next number that no reel holds, 001 to 999.
void NumberReels(ReelTable* table) {
    int32_t n = 1;
    for (ReelEntry* entry = table->next; entry != TableHead(table); entry = entry->next) {
        if ((entry->flags & REEL_FIXED) != 0) {
            continue;
        }
        while (NumberTaken(table, n)) {
            ++n;
        }
        if (n > kMaxReelNumber) {
            return;
        }
        ThreeDigits(n, entry->id);
        entry->number = n;
        entry->flags = REEL_NUMBERED;
        ++n;
    }
}

}  // namespace

void GetReelName(const EditEvent* event, char* name) {
    if (event->reelName[0] == '\0') {
        lstrcpy(name, "AX");
        return;
    }
    HostCopyBytes(event->reelName, name, sizeof event->reelName);
    name[sizeof event->reelName] = '\0';
}

ReelEntry* FindReel(ReelTable* table, const char* name) {
    if (table == nullptr) {
        return nullptr;
    }
    // No two names of the table are equal ignoring case, so the one entry of the name's slot
    // that matches is the first of the table that does.
    for (ReelEntry* entry = table->slots[SlotOf(name)]; entry != nullptr; entry = entry->sameSlot) {
        if (lstrcmpi(entry->name, name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

ReelTable* BuildReelTable(EventChain* chain) {
    auto* table = static_cast<ReelTable*>(HostNewPointer(sizeof(ReelTable)));
    if (table == nullptr) {
        return nullptr;
    }
    table->prev = TableHead(table);
    table->next = TableHead(table);
    for (ReelEntry*& slot : table->slots) {
        slot = nullptr;
    }
    CollectReelNames(table, chain);
    GiveFixedIds(table);
    NumberReels(table);
    return table;
}

void FreeReelTable(ReelTable* table) {
    if (table == nullptr) {
        return;
    }
    while (ReelEntry* entry = TakeFirstEntry(table)) {
        HostDisposePointer(entry);
    }
    HostDisposePointer(table);
}
