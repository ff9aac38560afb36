// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A store with small event lists written as text, for the track list and transition tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editlist/edit_list.h"
#include "host/host.h"
#include "tests/support/test_host.h"

/// A store whose A, B, transition and B-roll lists are empty. Every event on A or B gives its
/// transition record and envelope back at the end, as the build's teardown does, and the test
/// then checks that no host block is left.
class ListFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        editList = CreateEditList();
        ASSERT_NE(editList, nullptr);
        editList->recordsPerBlock = 64;
        MakeEmptyChain(&editList->aList);
        MakeEmptyChain(&editList->bList);
        MakeEmptyChain(&editList->transitionList);
        MakeEmptyChain(&editList->brollList);
    }

    void TearDown() override {
        host::RefuseRequest(0);
        host::RefuseAbove(-1);
        for (EventChain* list : {&editList->aList, &editList->bList}) {
            for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
                if (e->transition != nullptr) {
                    HostDisposePointer(e->transition);
                }
                if (e->gainEnvelope != nullptr) {
                    HostDisposePointer(e->gainEnvelope);
                }
            }
        }
        DisposeEditList(editList);
        EXPECT_TRUE(HostBlocksReturned());
    }

    /// A new event; clip 0 makes a filler, -1 black.
    EditEvent* Event(int32_t in, int32_t out, ChunkHandle clip = 0) {
        EditEvent* event = NewEvent(editList);
        EXPECT_NE(event, nullptr);
        event->recordIn = in;
        event->recordOut = out;
        event->clipRecord = clip;
        event->channels = CH_V;
        event->sourceOffset = in - 1000 * clip;  // each clip's source starts at 1000 * clip
        return event;
    }

    /// Fills a list from text: "0-100:0 100-250:7" (in-out:clip).
    void Fill(EventChain* list, const std::string& text) {
        std::istringstream in(text);
        int32_t from = 0, to = 0;
        ChunkHandle clip = 0;
        char dash = 0, colon = 0;
        while (in >> from >> dash >> to >> colon >> clip) {
            InsertAfter(Event(from, to, clip), ChainLast(list));
        }
    }

    /// The list as text in the same form; black prints as clip -1.
    static std::string Describe(EventChain* list) {
        std::string text;
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            if (!text.empty()) {
                text += ' ';
            }
            text += std::to_string(e->recordIn) + "-" + std::to_string(e->recordOut) + ":" +
                    std::to_string(e->clipRecord);
        }
        return text;
    }

    /// An envelope block holding exactly these points.
    static LevelEnvelope* Envelope(const std::vector<std::pair<int32_t, int16_t>>& points) {
        const auto count = int32_t(points.size());
        auto* envelope = static_cast<LevelEnvelope*>(HostNewPointer(EnvelopeBytes(count)));
        envelope->count = count;
        EnvelopePoint* p = envelope->points;
        for (int32_t i = 0; i < count; ++i) {
            p[i].time = points[size_t(i)].first;
            p[i].level = points[size_t(i)].second;
        }
        return envelope;
    }

    static std::vector<std::pair<int32_t, int16_t>> PointsOf(const LevelEnvelope* envelope) {
        std::vector<std::pair<int32_t, int16_t>> points;
        if (envelope != nullptr) {
            const EnvelopePoint* p = envelope->points;
            for (int32_t i = 0; i < envelope->count; ++i) {
                const int32_t time = p[i].time;  // packed fields: copy before binding
                const int16_t level = p[i].level;
                points.emplace_back(time, level);
            }
        }
        return points;
    }

    /// The event of the list that starts at `in` (the first one), or null.
    static EditEvent* At(EventChain* list, int32_t in) {
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            if (e->recordIn == in) {
                return e;
            }
        }
        return nullptr;
    }

    /// Takes every record left on the free list, so that the next NewEvent needs a new block.
    void DrainFreeList() {
        while (TakeFirst(ChainHead(&editList->freeList)) != nullptr) {
        }
    }

    TestHost testHost;
    EditList* editList = nullptr;
};
