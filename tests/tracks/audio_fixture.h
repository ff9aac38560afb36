// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Audio lists for the audio track tests: clips with rubber bands, lists as text, chain checks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/chunk_tree.h"
#include "tests/tracks/list_fixture.h"
#include "timeline/chunks.h"

using Points = std::vector<std::pair<int32_t, int16_t>>;

/// A store with the main list (bList) and audio lists ready. At the end every event of the
/// main list and of the audio lists gives back its transition record and envelope, as the
/// build's teardown does for the main list; before that the test checks that no sub-event
/// and no outgoing event of a dissolve owns a block, and that no two events share one.
class AudioFixture : public ListFixture {
  protected:
    static constexpr int kLists = 6;

    void SetUp() override {
        ListFixture::SetUp();
        for (EventChain& list : editList->audioLists) {
            MakeEmptyChain(&list);
        }
    }

    void TearDown() override {
        host::RefuseRequest(0);
        host::RefuseAbove(-1);
        std::set<const void*> owned;
        auto give = [&owned](void* block) {
            EXPECT_TRUE(owned.insert(block).second) << "a block held by two events";
            HostDisposePointer(block);
        };
        std::vector<EventChain*> lists{&editList->bList};
        for (int k = 0; k < kLists; ++k) {
            lists.push_back(&editList->audioLists[k]);
        }
        for (EventChain* list : lists) {
            ExpectValidChain(list);
            for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
                for (EditEvent* s = ChainFirst(&e->subEvents); s != ChainHead(&e->subEvents);
                     s = s->next) {
                    ExpectOwnsNothing(s, "a sub-event");
                }
                if (e->transition != nullptr) {
                    ExpectOwnsNothing(e->transition->outgoing, "an outgoing event");
                    give(e->transition);
                    e->transition = nullptr;
                }
                if (e->gainEnvelope != nullptr) {
                    give(e->gainEnvelope);
                    e->gainEnvelope = nullptr;
                }
            }
        }
        ListFixture::TearDown();
    }

    static void ExpectOwnsNothing(const EditEvent* e, const char* what) {
        ASSERT_NE(e, nullptr) << what;
        EXPECT_EQ(e->gainEnvelope, nullptr) << what << " owns an envelope";
        EXPECT_EQ(e->transition, nullptr) << what << " owns a transition record";
    }

    /// The chain is circular both ways: every next's prev is the element itself, and walking
    /// back meets the same elements; the same for every sub-event chain.
    static void ExpectValidChain(EventChain* list) {
        EditEvent* head = ChainHead(list);
        std::vector<EditEvent*> forward;
        EditEvent* e = head;
        do {
            ASSERT_EQ(e->next->prev, e) << "broken link";
            e = e->next;
            forward.push_back(e);
            ASSERT_LT(forward.size(), 100000u) << "the chain does not come back to its head";
        } while (e != head);
        std::vector<EditEvent*> backward;
        for (EditEvent* b = head->prev; b != head; b = b->prev) {
            backward.insert(backward.begin(), b);
        }
        forward.pop_back();
        EXPECT_EQ(forward, backward);
        for (EditEvent* f : forward) {
            ExpectValidChain(&f->subEvents);
        }
    }

    /// A clip of `channels` with its own envelope (no rubber band in the tree).
    EditEvent* Clip(int32_t in, int32_t out, ChunkHandle clip, const Points& points,
                    uint16_t channels = CH_A1 | CH_A2) {
        EditEvent* e = Event(in, out, clip);
        e->channels = channels;
        if (!points.empty()) {
            e->gainEnvelope = Envelope(points);
        }
        return e;
    }

    /// Appends a clip to a list.
    EditEvent* Add(EventChain* list, int32_t in, int32_t out, ChunkHandle clip,
                   const Points& points, uint16_t channels = CH_A1 | CH_A2) {
        EditEvent* e = Clip(in, out, clip, points, channels);
        InsertAfter(e, ChainLast(list));
        return e;
    }

    /// An audio filler, as the track list leaves between clips.
    void Gap(EventChain* list, int32_t in, int32_t out) {
        EditEvent* e = Event(in, out, 0);
        e->channels = CH_A1 | CH_A2;
        InsertAfter(e, ChainLast(list));
    }

    /// A timeline record ("TREC") with a rubber band of these points, maximum 20; no band
    /// when `points` is empty.
    static ChunkHandle RecordWithBand(const Points& points) {
        const ChunkHandle record = host::AddChunk(0, ID_TREC, 0, std::vector<uint8_t>(10));
        if (points.empty()) {
            return record;
        }
        const ChunkHandle band = host::AddChunk(record, ID_RBND, 0, {20, 0});
        for (const auto& [time, level] : points) {
            std::vector<uint8_t> payload(6);
            std::memcpy(payload.data(), &time, 4);
            std::memcpy(payload.data() + 4, &level, 2);
            host::AddChunk(band, ID_RPNT, 0, payload);
        }
        return record;
    }

    /// An audio clip on a timeline record with these rubber-band points (its band not read
    /// yet), appended to the list; `name` is how Shape prints its record.
    EditEvent* RecordedClip(EventChain* list, const std::string& name, int32_t in, int32_t out,
                            const Points& points, uint16_t channels = CH_A1 | CH_A2,
                            int32_t trackKey = 6) {
        const ChunkHandle record = RecordWithBand(points);
        names[record] = name;
        EditEvent* e = Event(in, out, 0);
        e->clipRecord = record;
        e->channels = channels;
        e->trackKey = trackKey;
        InsertAfter(e, ChainLast(list));
        return e;
    }

    /// A list as text: "in-out:clip" per event; a transition adds "<start-end:outgoing clip",
    /// sub-events follow in brackets.
    std::string Shape(EventChain* list) const {
        std::string text;
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            if (!text.empty()) {
                text += ' ';
            }
            text += Name(e);
            if (e->transition != nullptr) {
                const TransitionRecord* t = e->transition;
                text += "<" + std::to_string(t->start) + "-" + std::to_string(t->end) + ":" +
                        (t->outgoing == nullptr ? "?" : ClipName(t->outgoing->clipRecord));
            }
            if (!ChainEmpty(&e->subEvents)) {
                text += "[" + Shape(&e->subEvents) + "]";
            }
        }
        return text;
    }

    /// The events' spans with their envelope points: "20-50{0:0 10:10 20:10 30:0}".
    static std::string Levels(EventChain* list) {
        std::string text;
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            if (!text.empty()) {
                text += ' ';
            }
            text += std::to_string(e->recordIn) + "-" + std::to_string(e->recordOut) + "{";
            std::string points;
            for (const auto& [time, level] : PointsOf(e->gainEnvelope)) {
                points += (points.empty() ? "" : " ") + std::to_string(time) + ":" +
                          std::to_string(level);
            }
            text += points + "}";
        }
        return text;
    }

    std::string Name(const EditEvent* e) const {
        return std::to_string(e->recordIn) + "-" + std::to_string(e->recordOut) + ":" +
               ClipName(e->clipRecord);
    }

    std::string ClipName(ChunkHandle clip) const {
        const auto found = names.find(clip);
        return found == names.end() ? std::to_string(clip) : found->second;
    }

    /// The number of records on the store's free list.
    int FreeRecords() const {
        int n = 0;
        for (EditEvent* e = ChainFirst(&editList->freeList); e != ChainHead(&editList->freeList);
             e = e->next) {
            ++n;
        }
        return n;
    }

    std::map<ChunkHandle, std::string> names;  // how Shape prints recorded clips
};
