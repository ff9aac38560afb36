// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The list fixture with superimpose lists, key events and pieces: how keys and pieces are
// described, chains checked both ways, and every envelope they hold given back at the end.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/chunk_tree.h"
#include "tests/tracks/list_fixture.h"

/// Envelope points as (time, level) pairs.
using Points = std::vector<std::pair<int32_t, int16_t>>;

class LayerFixture : public ListFixture {
  protected:
    void SetUp() override {
        ListFixture::SetUp();
        for (EventChain& list : editList->superimposeLists) {
            MakeEmptyChain(&list);
        }
    }

    /// Gives back the envelopes left on every list the tests use, then the fixture's own
    /// teardown releases the A and B lists and checks that no host block is left.
    void TearDown() override {
        for (EventChain& list : editList->superimposeLists) {
            ReleaseEnvelopes(&list);
        }
        ReleaseEnvelopes(&editList->pieceList);
        ReleaseEnvelopes(&editList->transitionList);
        for (EventChain* list : {&editList->aList, &editList->bList}) {
            for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
                if (e->keyEvent != nullptr) {
                    DisposeEnvelope(&e->keyEvent->keyLevel);
                }
                DisposeEnvelope(&e->keyLevel);
                ReleaseEnvelopes(&e->subEvents);
            }
        }
        ListFixture::TearDown();
    }

    /// A superimpose or transition event with a key-level envelope of these points.
    EditEvent* Keyed(int32_t in, int32_t out, ChunkHandle clip, const Points& levels) {
        EditEvent* event = Event(in, out, clip);
        event->keyLevel = Envelope(levels);
        return event;
    }

    /// Appends an event to the end of a list.
    static EditEvent* Append(EventChain* list, EditEvent* event) {
        InsertAfter(event, ChainLast(list));
        return event;
    }

    /// Main events with their keys: "0-100:5[20-80]" (in-out:clip[key in-out]).
    static std::string DescribeKeys(EventChain* list) {
        std::string text;
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            text += text.empty() ? "" : " ";
            text += std::to_string(e->recordIn) + "-" + std::to_string(e->recordOut) + ":" +
                    std::to_string(e->clipRecord);
            if (e->keyEvent != nullptr) {
                text += "[" + std::to_string(e->keyEvent->recordIn) + "-" +
                        std::to_string(e->keyEvent->recordOut) + "]";
            }
        }
        return text;
    }

    /// Succeeds when the chain's links agree walking forwards and backwards, and no event is
    /// on it twice.
    static ::testing::AssertionResult ValidChain(EventChain* chain) {
        EditEvent* head = ChainHead(chain);
        std::vector<EditEvent*> forwards;
        std::set<EditEvent*> seen;
        for (EditEvent* e = head->next; e != head; e = e->next) {
            if (!seen.insert(e).second || e->next->prev != e) {
                return ::testing::AssertionFailure()
                       << "broken forwards after " << forwards.size() << " events";
            }
            forwards.push_back(e);
        }
        size_t back = forwards.size();
        for (EditEvent* e = head->prev; e != head; e = e->prev) {
            if (back == 0 || forwards[back - 1] != e || e->prev->next != e) {
                return ::testing::AssertionFailure() << "backwards walk differs";
            }
            --back;
        }
        if (back != 0) {
            return ::testing::AssertionFailure() << "backwards walk is shorter";
        }
        return ::testing::AssertionSuccess();
    }

    /// A timeline record ("TREC") whose rubber band has these points, for the readers.
    static ChunkHandle BandedRecord(const Points& points, int16_t maximum = 10) {
        const ChunkHandle record = host::AddChunk(0, ChunkId("TREC"), 0, std::vector<uint8_t>(10));
        const ChunkHandle band =
            host::AddChunk(record, ChunkId("RBND"), 0, {uint8_t(maximum), uint8_t(maximum >> 8)});
        for (const auto& [time, level] : points) {
            std::vector<uint8_t> payload(6);
            for (int i = 0; i < 4; ++i) {
                payload[size_t(i)] = uint8_t(uint32_t(time) >> (8 * i));
            }
            payload[4] = uint8_t(level);
            payload[5] = uint8_t(uint16_t(level) >> 8);
            host::AddChunk(band, ChunkId("RPNT"), 0, payload);
        }
        return record;
    }

    /// Leaves exactly `records` records in the store: the free list holds that many, and no
    /// new block can be had (the host refuses every block, and the envelopes still fit).
    void LeaveRecords(int records) {
        std::vector<EditEvent*> kept;
        for (int i = 0; i < records; ++i) {
            kept.push_back(NewEvent(editList));
        }
        DrainFreeList();
        for (EditEvent* record : kept) {
            ReleaseEvent(editList, record);
        }
        host::RefuseAbove(1000);
    }

  private:
    static void DisposeEnvelope(LevelEnvelope** envelope) {
        if (*envelope != nullptr) {
            HostDisposePointer(*envelope);
            *envelope = nullptr;
        }
    }

    static void ReleaseEnvelopes(EventChain* list) {
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            DisposeEnvelope(&e->keyLevel);
            DisposeEnvelope(&e->gainEnvelope);
        }
    }
};
