// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// B-roll dubs: clips that conflict with another item of their edit are taken from the B reel.
#include "timeline/broll.h"

#include <cstring>

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"

namespace {

constexpr int32_t kPadding = 10;  // frames dubbed before and after the material used
constexpr int32_t kClipNumbers = 65536;

/// A length in record frames as source frames: scaled by the speed when the clip has one.
int32_t SourceLength(int32_t length, int16_t speed) {
    if (speed == 0) {
        return length;
    }
    return WrappingMultiply(length, speed) / 100;
}

bool HasReel(const EditEvent* event) {
    return event->reelName[0] != '\0';
}

/// The first name is not empty and the second names the same reel, ignoring case.
bool SameReel(const EditEvent* first, const EditEvent* second) {
    return HasReel(first) && lstrcmpi(first->reelName, second->reelName) == 0;
}

EditEvent* Outgoing(const EditEvent* event) {
    return event->transition != nullptr ? event->transition->outgoing : nullptr;
}

EditEvent* FirstSub(EditEvent* event) {
    return ChainFirst(&event->subEvents);
}
EditEvent* SubsEnd(EditEvent* event) {
    return ChainHead(&event->subEvents);
}

/// The clip of an edit that must come from the B reel, by the first rule that applies;
/// false when its items do not share a reel.
bool FindConflict(EditEvent* main, int16_t* clip) {
    EditEvent* outgoing = Outgoing(main);
    EditEvent* key = main->keyEvent;
    if (outgoing != nullptr && SameReel(main, outgoing)) {
        const bool incomingDubbed = main->trackKey == 1 || main->trackKey == 5;
        *clip = incomingDubbed ? main->clipNumber : outgoing->clipNumber;
        return true;
    }
    if (key != nullptr && SameReel(main, key)) {
        *clip = main->trackKey == 1 ? main->clipNumber : key->clipNumber;
        return true;
    }
    for (EditEvent* sub = FirstSub(main); sub != SubsEnd(main); sub = sub->next) {
        if (SameReel(main, sub) || (outgoing != nullptr && SameReel(outgoing, sub)) ||
            (key != nullptr && SameReel(key, sub))) {
            *clip = sub->clipNumber;
            return true;
        }
    }
    for (EditEvent* sub = FirstSub(main); sub != SubsEnd(main); sub = sub->next) {
        for (EditEvent* later = sub->next; later != SubsEnd(main); later = later->next) {
            if (SameReel(sub, later)) {
                *clip = later->clipNumber;
                return true;
            }
        }
    }
    return false;
}

/// The first item of a main event that uses the clip, with its source start and length.
struct ClipUse {
    EditEvent* item;
    int32_t sourceStart;
    int32_t length;
};

ClipUse FindUse(EditEvent* main, int16_t clip) {
    if (main->clipRecord > 0 && main->clipNumber == clip) {
        return {main, WrappingSubtract(main->recordIn, main->sourceOffset),
                SourceLength(WrappingSubtract(main->recordOut, main->recordIn), main->speed)};
    }
    EditEvent* outgoing = Outgoing(main);
    if (outgoing != nullptr && outgoing->clipNumber == clip) {
        const TransitionRecord* record = main->transition;
        return {outgoing, WrappingSubtract(record->start, outgoing->sourceOffset),
                SourceLength(WrappingSubtract(record->end, record->start), outgoing->speed)};
    }
    EditEvent* key = main->keyEvent;
    if (key != nullptr && key->clipNumber == clip) {
        return {key, WrappingSubtract(key->recordIn, key->sourceOffset),
                SourceLength(WrappingSubtract(key->recordOut, key->recordIn), key->speed)};
    }
    for (EditEvent* sub = FirstSub(main); sub != SubsEnd(main); sub = sub->next) {
        if (sub->clipNumber == clip) {
            return {sub, WrappingSubtract(main->recordIn, sub->sourceOffset),
                    SourceLength(WrappingSubtract(main->recordOut, main->recordIn), sub->speed)};
        }
    }
    return {nullptr, 0, 0};
}

/// The main events that have an item of each clip number, in main-list order, so that a
/// conflict looks only at the edits that use its clip. Built at the first conflict; when the
/// host refuses the blocks, every conflict walks the whole main list instead (same result).
struct ClipIndex {
    int32_t* starts;  // kClipNumbers + 1 positions into `events`
    EditEvent** events;
};

int32_t Slot(int16_t clip) {
    return static_cast<uint16_t>(clip);
}

/// Calls `visit(slot)` once for every clip number an event's items carry (duplicates are
/// possible; the callers drop repeated events).
template <typename Visit>
void ForEachClipOf(EditEvent* main, Visit visit) {
    if (main->clipRecord > 0) {
        visit(Slot(main->clipNumber));
    }
    if (EditEvent* outgoing = Outgoing(main)) {
        visit(Slot(outgoing->clipNumber));
    }
    if (main->keyEvent != nullptr) {
        visit(Slot(main->keyEvent->clipNumber));
    }
    for (EditEvent* sub = FirstSub(main); sub != SubsEnd(main); sub = sub->next) {
        visit(Slot(sub->clipNumber));
    }
}

void FreeIndex(ClipIndex& index) {
    if (index.starts != nullptr) {
        HostDisposePointer(index.starts);
    }
    if (index.events != nullptr) {
        HostDisposePointer(index.events);
    }
    index = {};
}

bool BuildIndex(ClipIndex& index, EventChain* mainList) {
    index = {};
    const int32_t startsBytes = (kClipNumbers + 1) * int32_t(sizeof(int32_t));
    index.starts = static_cast<int32_t*>(HostNewClearedPointer(startsBytes));
    if (index.starts == nullptr) {
        return false;
    }
    int32_t* starts = index.starts;
    // Count pass: starts[slot + 1] counts the uses of the slot's clip. An event with two items
    // of one clip is counted twice but listed once; the place left over stays null.
    int64_t total = 0;
    for (EditEvent* main = ChainFirst(mainList); main != ChainHead(mainList); main = main->next) {
        ForEachClipOf(main, [&](int32_t slot) {
            ++starts[slot + 1];
            ++total;
        });
    }
    if (total > INT32_MAX / int32_t(sizeof(EditEvent*))) {
        FreeIndex(index);
        return false;
    }
    for (int32_t slot = 0; slot < kClipNumbers; ++slot) {
        starts[slot + 1] += starts[slot];
    }
    const auto eventsBytes = static_cast<int32_t>(total * int64_t(sizeof(EditEvent*)));
    index.events =
        static_cast<EditEvent**>(HostNewClearedPointer(eventsBytes > 0 ? eventsBytes : 1));
    if (index.events == nullptr) {
        FreeIndex(index);
        return false;
    }
    // Fill pass: `fill` walks each slot's range from its start; unused places stay null.
    auto* fill = static_cast<int32_t*>(HostNewPointer(kClipNumbers * int32_t(sizeof(int32_t))));
    if (fill == nullptr) {
        FreeIndex(index);
        return false;
    }
    std::memcpy(fill, starts, size_t(kClipNumbers) * sizeof(int32_t));
    for (EditEvent* main = ChainFirst(mainList); main != ChainHead(mainList); main = main->next) {
        ForEachClipOf(main, [&](int32_t slot) {
            if (fill[slot] > starts[slot] && index.events[fill[slot] - 1] == main) {
                return;  // this event is already listed for the clip
            }
            index.events[fill[slot]++] = main;
        });
    }
    HostDisposePointer(fill);
    return true;
}

/// Walks the main events that may use a clip: its index range, or the whole main list.
struct UserWalk {
    const ClipIndex* index;
    EventChain* mainList;
    int32_t position;
    int32_t end;
    EditEvent* event;
};

UserWalk StartWalk(const ClipIndex& index, EventChain* mainList, int16_t clip) {
    UserWalk walk{&index, mainList, 0, 0, ChainFirst(mainList)};
    if (index.starts != nullptr) {
        walk.position = index.starts[Slot(clip)];
        walk.end = index.starts[Slot(clip) + 1];
    }
    return walk;
}

/// The next candidate event, or null at the end.
EditEvent* NextUser(UserWalk& walk) {
    if (walk.index->starts != nullptr) {
        while (walk.position < walk.end) {
            EditEvent* event = walk.index->events[walk.position++];
            if (event != nullptr) {
                return event;
            }
        }
        return nullptr;
    }
    if (walk.event == ChainHead(walk.mainList)) {
        return nullptr;
    }
    EditEvent* event = walk.event;
    walk.event = event->next;
    return event;
}

/// Source range of every use of the clip by edits not yet on the B reel, and the first use.
struct SourceRange {
    EditEvent* model;
    int32_t modelStart;
    bool found;
    int32_t lo;
    int32_t hi;
};

SourceRange FindSourceRange(const ClipIndex& index, EventChain* mainList, int16_t clip) {
    SourceRange range{nullptr, 0, false, 0, 0};
    UserWalk walk = StartWalk(index, mainList, clip);
    for (EditEvent* main = NextUser(walk); main != nullptr; main = NextUser(walk)) {
        if (main->inBroll != 0) {
            continue;
        }
        const ClipUse use = FindUse(main, clip);
        if (use.item == nullptr) {
            continue;
        }
        if (range.model == nullptr) {
            range.model = use.item;
            range.modelStart = use.sourceStart;
        }
        if (use.length == 0) {
            continue;
        }
        const int32_t useEnd = WrappingAdd(use.sourceStart, use.length);
        if (!range.found) {
            range = {range.model, range.modelStart, true, use.sourceStart, useEnd};
        } else {
            range.lo = use.sourceStart < range.lo ? use.sourceStart : range.lo;
            range.hi = useEnd > range.hi ? useEnd : range.hi;
        }
    }
    if (!range.found) {
        // Every use is empty: the dub is the padding around the first use's source start.
        range.lo = range.modelStart;
        range.hi = range.modelStart;
    }
    range.lo = WrappingSubtract(range.lo, kPadding);
    range.hi = WrappingAdd(range.hi, kPadding);
    return range;
}

/// A dub of the model's source from lo to hi, laid on the B reel after the last dub.
EditEvent* MakeDub(EditList* editList, const SourceRange& range) {
    EditEvent* dub = NewEvent(editList);
    if (dub == nullptr) {
        return nullptr;
    }
    CopyEvent(dub, range.model);
    dub->transition = nullptr;
    dub->keyEvent = nullptr;
    dub->speed = 0;
    dub->keyLevel = nullptr;
    dub->gainEnvelope = nullptr;
    const int32_t b =
        ChainEmpty(&editList->brollList) ? 0 : ChainLast(&editList->brollList)->recordOut;
    dub->recordIn = b;
    dub->recordOut = WrappingAdd(b, WrappingSubtract(range.hi, range.lo));
    dub->sourceOffset = WrappingSubtract(b, range.lo);
    InsertAfter(dub, ChainLast(&editList->brollList));
    return dub;
}

void Redirect(const ClipIndex& index, EventChain* mainList, int16_t clip, EditEvent* dub,
              int32_t lo, const TimecodeValue* brollStart) {
    UserWalk walk = StartWalk(index, mainList, clip);
    for (EditEvent* main = NextUser(walk); main != nullptr; main = NextUser(walk)) {
        if (main->inBroll != 0) {
            continue;
        }
        const ClipUse use = FindUse(main, clip);
        if (use.item != nullptr) {
            MoveToBReel(dub, lo, use.item, brollStart);
            main->inBroll = 1;
        }
    }
}

}  // namespace

void BuildBRoll(EditList* editList, const TimecodeValue* brollStart) {
    EventChain* mainList = &editList->bList;
    ClipIndex index{};
    bool indexTried = false;
    for (EditEvent* main = ChainFirst(mainList); main != ChainHead(mainList); main = main->next) {
        int16_t clip = 0;
        if (main->inBroll != 0 || !FindConflict(main, &clip)) {
            continue;
        }
        if (!indexTried) {
            indexTried = true;
            BuildIndex(index, mainList);
        }
        const SourceRange range = FindSourceRange(index, mainList, clip);
        if (range.model == nullptr) {
            continue;
        }
        EditEvent* dub = MakeDub(editList, range);
        if (dub == nullptr) {
            break;  // the store is exhausted: no dub, nothing redirected
        }
        Redirect(index, mainList, clip, dub, range.lo, brollStart);
    }
    FreeIndex(index);
}

void MoveToBReel(EditEvent* dub, int32_t firstSourceTime, EditEvent* item,
                 const TimecodeValue* brollStart) {
    dub->channels = static_cast<uint16_t>(dub->channels | item->channels);
    std::memset(item->reelName, 0, sizeof item->reelName);
    std::memcpy(item->reelName, "B.REEL", 6);
    const int32_t shift = WrappingSubtract(dub->recordIn, firstSourceTime);
    item->sourceOffset = WrappingSubtract(item->sourceOffset, shift);
    item->brollShift = WrappingAdd(item->brollShift, shift);
    std::memcpy(&item->tapeStart, brollStart, sizeof item->tapeStart);
}
