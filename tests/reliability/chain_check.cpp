// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The chain check of an edit list store, and the wrapped store disposal and document writer
// that run it on every build.

#include "tests/reliability/chain_check.h"

#include <cstdint>
#include <string>
#include <unordered_set>

#include "settings/export_settings.h"

namespace fuzzing {

namespace {

/// The records of the store: its blocks, each sized by the host.
struct Records {
    std::vector<std::pair<const char*, size_t>> blocks;  // start and record count
    size_t total = 0;

    // The walk stops at kMaxRecordBlocks even if blockCount claims more, so a damaged count cannot
    // lead past that many blocks.
    explicit Records(EditList* editList) {
        for (int32_t i = 0; i < editList->blockCount && i < kMaxRecordBlocks; ++i) {
            auto* block = reinterpret_cast<const char*>(editList->blocks[i]);
            const int32_t bytes = HostGetPointerSize(editList->blocks[i]);
            // A size of zero or less gives a block of no records, so no address is accepted as
            // lying in it. The division drops an incomplete record at the end of a block.
            const size_t count = bytes <= 0 ? 0 : size_t(bytes) / sizeof(EditEvent);
            blocks.emplace_back(block, count);
            total += count;
        }
    }

    bool Contains(const EditEvent* event) const {
        const auto* at = reinterpret_cast<const char*>(event);
        for (const auto& [start, count] : blocks) {
            if (at >= start && at < start + count * sizeof(EditEvent)) {
                // Inside a block only a record boundary counts: start plus one record size is the
                // second record, one byte further is refused.
                return size_t(at - start) % sizeof(EditEvent) == 0;
            }
        }
        return false;
    }
};

// Follows the links of one store and collects faults as texts rather than failing at the first.
// The sets live as long as the checker: seen_ carries over from one Walk to the next, which is how
// a record on two chains is noticed, and released_ is filled only by the walk with freeList set,
// so that walk has to come before the deep ones that consult it. Use a new checker for each check,
// or the records of the last one count as already seen.
class Checker {
  public:
    explicit Checker(EditList* editList) : records_(editList) {}

    /// Walks one chain; `deep` also walks the sub-event chain of each element and checks
    /// the records it points to.
    void Walk(EventChain* chain, const std::string& name, bool deep, bool freeList = false) {
        EditEvent* head = ChainHead(chain);
        if (chain->prev == nullptr && chain->next == nullptr) {
            return;  // a head the build never set up
        }
        EditEvent* previous = head;
        size_t steps = 0;
        for (EditEvent* event = chain->next; event != head; event = event->next) {
            // A sound chain holds a record at most once, so in a store of 3 records a fourth step
            // before the head is a fault. This also bounds the walk.
            if (++steps > records_.total) {
                Fault(name + " does not lead back to its head");
                return;
            }
            // Tested before anything is read through the pointer, since an address outside the
            // blocks may not be readable at all.
            if (!records_.Contains(event)) {
                Fault(name + " leads to " + Address(event) +
                      ", which is not a record of the store");
                return;
            }
            // Only the backward link is wrong here, so the fault is noted and the walk goes on
            // along the next links.
            if (event->prev != previous) {
                Fault(name + ": element " + std::to_string(steps) + " does not link back");
            }
            if (freeList) {
                released_.insert(event);
            }
            // The insert fails for a record met on an earlier walk, and also when this chain runs
            // back into itself. The walk ends because what follows has been visited before.
            if (!seen_.insert(event).second) {
                Fault(name + ": element " + std::to_string(steps) + " is also on another chain");
                return;
            }
            if (deep) {
                CheckPointers(event, name + " element " + std::to_string(steps));
            }
            previous = event;
        }
        // On an empty chain next is the head and previous never moved, so the head's prev must be
        // the head itself. With one element both of the head's links must name that element.
        if (chain->prev != previous) {
            Fault(name + ": the head's last link is not its last element");
        }
    }

    // Entries of this list are not looked up among the store's records. Each must instead be a
    // host block at least as large as an entry, which is tested before its links are read.
    void CheckFileList(EditList* editList) {
        FileReelChain* chain = &editList->fileList;
        if (chain->next == nullptr) {
            return;
        }
        auto* head = reinterpret_cast<FileReelEntry*>(chain);
        FileReelEntry* previous = head;
        size_t steps = 0;
        for (FileReelEntry* entry = chain->next; entry != head; entry = entry->next) {
            // With no record total to go by, the walk is bounded at 1,048,576 entries, so a loop
            // that misses the head still ends.
            if (++steps > 1u << 20 || HostGetPointerSize(entry) < int32_t(sizeof *entry)) {
                Fault("the file list leads to " + Address(entry) + ", which is not an entry");
                return;
            }
            if (entry->prev != previous) {
                Fault("the file list: entry " + std::to_string(steps) + " does not link back");
            }
            previous = entry;
        }
        if (chain->prev != previous) {
            Fault("the file list: the head's last link is not its last entry");
        }
    }

    // Moves the texts out, so the checker has none left to give a second time.
    std::vector<std::string> TakeFaults() { return std::move(faults_); }

  private:
    void CheckPointers(EditEvent* event, const std::string& name) {
        CheckRecord(event->keyEvent, name + ": its key event");
        if (event->transition != nullptr) {
            CheckRecord(event->transition->outgoing, name + ": its transition's outgoing event");
        }
        // The nested walk is not deep, so the recursion ends one level down. The sub-events still
        // enter seen_ and may not appear on another chain.
        if (event->subEvents.next != nullptr) {
            Walk(&event->subEvents, name + " sub-events", false);
        }
    }

    /// A record an event points to must be one of the store's and still in use.
    void CheckRecord(const EditEvent* record, const std::string& name) {
        if (record == nullptr) {
            return;
        }
        if (!records_.Contains(record)) {
            Fault(name + " is not a record of the store");
        } else if (released_.count(record) != 0) {
            // This can only be found once the free list has been walked.
            Fault(name + " is on the free list");
        }
    }

    static std::string Address(const void* p) {
        return std::to_string(reinterpret_cast<uintptr_t>(p));
    }

    void Fault(std::string text) { faults_.push_back(std::move(text)); }

    Records records_;
    std::unordered_set<const EditEvent*> seen_;
    std::unordered_set<const EditEvent*> released_;
    std::vector<std::string> faults_;
};

// One tally for the whole program, made on first use and shared by the wrapped calls and the
// functions that report and reset it.
ChainChecks& Results() {
    static ChainChecks results;
    return results;
}

// A null store is passed over and not counted. Each fault is prefixed with the moment of the
// check, so the same fault can appear twice, once before writing and once before disposal.
void CheckAndRecord(EditList* editList, const char* when) {
    if (editList == nullptr) {
        return;
    }
    Results().checks++;
    for (std::string& fault : CheckChains(editList)) {
        Results().faults.push_back(std::string(when) + ": " + fault);
    }
}

}  // namespace

// Needs a store that is not null and whose blocks are still allocated, because the links are read
// in place. One checker makes all the walks, so that records can be compared across chains.
std::vector<std::string> CheckChains(EditList* editList) {
    Checker checker(editList);
    // The free list first: a record on it must be on no other chain.
    checker.Walk(&editList->freeList, "the free list", false, true);
    checker.Walk(&editList->bList, "the main list", true);
    checker.Walk(&editList->aList, "list A", true);
    checker.Walk(&editList->transitionList, "the transition list", true);
    checker.Walk(&editList->brollList, "the B-roll list", true);
    checker.Walk(&editList->pieceList, "the piece list", true);
    for (int k = 0; k < kMaxSuperimposeTracks; ++k) {
        checker.Walk(&editList->superimposeLists[k], "superimpose list " + std::to_string(k), true);
    }
    for (int a = 0; a < kMaxAudioTracks; ++a) {
        checker.Walk(&editList->audioLists[a], "audio list " + std::to_string(a), true);
    }
    checker.CheckFileList(editList);
    return checker.TakeFaults();
}

// The reference is to the live tally: later wrapped calls add to it and a reset empties it.
const ChainChecks& ChainCheckResults() {
    return Results();
}

void ResetChainChecks() {
    Results() = ChainChecks{};
}

}  // namespace fuzzing

// The programs are linked with --wrap for the mangled names of these two operations, so
// every call the build driver makes comes here first.
extern "C" {
// With --wrap the linker binds the __real_ names to the wrapped functions themselves, so the
// wrappers below can pass a call on without coming back to themselves.
void __real__Z15DisposeEditListP8EditList(EditList* editList);
void __real__Z16WriteEdlDocumentP10EventChainP14ExportSettingsP8EditList(EventChain* mainList,
                                                                         ExportSettings* settings,
                                                                         EditList* editList);

// The check has to come first, since the records may not be read once the store is given back.
void __wrap__Z15DisposeEditListP8EditList(EditList* editList) {
    fuzzing::CheckAndRecord(editList, "before the store was given back");
    __real__Z15DisposeEditListP8EditList(editList);
}

void __wrap__Z16WriteEdlDocumentP10EventChainP14ExportSettingsP8EditList(EventChain* mainList,
                                                                         ExportSettings* settings,
                                                                         EditList* editList) {
    fuzzing::CheckAndRecord(editList, "before the list was written");
    __real__Z16WriteEdlDocumentP10EventChainP14ExportSettingsP8EditList(mainList, settings,
                                                                        editList);
}
}
