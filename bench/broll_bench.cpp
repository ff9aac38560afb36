// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// B-roll planning against the rest of the build, on programmes with a reel conflict in every
// tenth edit.
//
// BM_BuildEditList builds and writes a whole timeline of 100,000 records, with and without
// the B-roll; the difference is the planning. BM_BuildBRoll times the planning alone on a
// finished main list, with the clip index and with the host refusing it (every conflict then
// walks the whole main list).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "editlist/build_driver.h"
#include "editlist/edit_list.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "settings/export_settings.h"
#include "tests/support/test_host.h"
#include "timeline/broll.h"

namespace {

constexpr int32_t kEditFrames = 30;
constexpr int32_t kDissolveFrames = 10;
constexpr int32_t kClipNumbers = 30000;  // clips are reused round the programme
constexpr int32_t kReels = 50;

std::vector<uint8_t> Bytes16(int32_t v) {
    return {uint8_t(v), uint8_t(v >> 8)};
}

void Put32(std::vector<uint8_t>& bytes, int32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(uint8_t(uint32_t(v) >> shift));
    }
}

std::vector<uint8_t> Record(int32_t clip, int32_t in, int32_t out) {
    std::vector<uint8_t> payload = Bytes16(clip);
    Put32(payload, in);
    Put32(payload, out);
    return payload;
}

/// Edit e's clip is on a reel of its own, except that a dissolve edit (every tenth) shares
/// the reel of the edit before it.
int32_t ReelOfEdit(int32_t e) {
    if (e % 10 == 0) {
        e -= 1;
    }
    return (e % kReels + kReels) % kReels + 1;
}

/// A timeline of `records` records: edits of 30 frames alternating between tracks A and B,
/// every tenth a 10-frame dissolve from the edit before, which runs on under it.
ChunkHandle BuildTimeline(int32_t records) {
    const int32_t edits = records * 10 / 11;
    std::vector<uint8_t> blok(8, 0);
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, blok);
    const ChunkHandle trackBin = host::AddChunk(root, ChunkId("TRKB"), 0, {});
    const ChunkHandle clipBin = host::AddChunk(root, ChunkId("CLPB"), 0, {});
    const ChunkHandle fileBin = host::AddChunk(root, ChunkId("FILB"), 0, {});
    for (int32_t reel = 1; reel <= kReels; ++reel) {
        const ChunkHandle file = host::AddChunk(fileBin, ChunkId("FILE"), reel, {});
        const std::string name = "R" + std::to_string(reel);
        host::AddChunk(file, ChunkId("REEL"), 0, std::vector<uint8_t>(name.begin(), name.end()));
        std::vector<uint8_t> tape;
        Put32(tape, 108000);
        tape.push_back(0);
        tape.push_back(1);
        host::AddChunk(file, ChunkId("TIMB"), 0, tape);
    }
    for (int32_t c = 1; c <= kClipNumbers; ++c) {
        std::vector<uint8_t> clip = Bytes16(ReelOfEdit(c - 1));
        Put32(clip, (c - 1) * 7 % 50000);
        Put32(clip, 0);
        host::AddChunk(clipBin, ChunkId("CLIP"), c, clip);
    }
    const ChunkHandle trackA = host::AddChunk(trackBin, ChunkId("TRAK"), 0, {});
    const ChunkHandle trackB = host::AddChunk(trackBin, ChunkId("TRAK"), 1, {});
    const ChunkHandle transitions = host::AddChunk(trackBin, ChunkId("TRAK"), 3, {});
    for (int32_t e = 0; e < edits; ++e) {
        const int32_t in = e * kEditFrames;
        const bool beforeDissolve = (e + 1) % 10 == 0;
        const int32_t out = in + kEditFrames + (beforeDissolve ? kDissolveFrames : 0);
        const int32_t clip = 1 + e % kClipNumbers;
        host::AddChunk(e % 2 == 0 ? trackA : trackB, ChunkId("TREC"), 0, Record(clip, in, out));
        if (e % 10 == 0 && e > 0) {
            const ChunkHandle item = host::AddChunk(transitions, ChunkId("TREC"), 0,
                                                    Record(kClipNumbers + 1, in, in + 10));
            const uint8_t direction = e % 2 == 0 ? 1 : 0;  // into the track of edit e
            const ChunkHandle options =
                host::AddChunk(item, ChunkId("FXOP"), 0, {0, direction, 0, 0, 0, 0});
            host::AddChunk(options, ChunkId("FXDF"), 0, {'D', 'I', 'S', 'S'});
        }
    }
    return root;
}

void BM_BuildEditList(benchmark::State& state) {
    TestHost testHost;
    const ChunkHandle root = BuildTimeline(int32_t(state.range(0)));
    const std::string path = (testHost.dir() / "bench.EDL").string();
    ExportSettings settings{};
    settings.projectName = "bench";
    settings.rateCode = 1;
    settings.startTimecode = {108000, 0, 1};
    settings.levelNotes = LEVEL_NOTES_NONE;
    settings.audioMode = AUDIO_SEPARATELY;
    settings.createBroll = uint8_t(state.range(1));
    for (auto _ : state) {
        settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        BuildEditList(root, &settings);
        HostCloseFile(settings.mainFile);
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_BuildEditList)
    ->ArgsProduct({{100000}, {0, 1}})
    ->ArgNames({"records", "broll"})
    ->Unit(benchmark::kMillisecond);

/// A finished main list of `events` cuts, every tenth a dissolve from the event before on
/// the same reel, in a store that keeps records to spare for the dubs.
struct MainList {
    EditList* editList;
};

MainList BuildMainList(int32_t events) {
    EditList* editList = CreateEditList();
    editList->recordsPerBlock = (events + events / 10) / 8 + 1;
    MakeEmptyChain(&editList->bList);
    MakeEmptyChain(&editList->brollList);
    // Take every block now, so that the planning itself asks the host only for its index.
    std::vector<EditEvent*> taken;
    while (EditEvent* e = NewEvent(editList)) {
        taken.push_back(e);
    }
    for (EditEvent* e : taken) {
        ReleaseEvent(editList, e);
    }
    EditEvent* previous = nullptr;
    for (int32_t e = 0; e < events; ++e) {
        EditEvent* event = NewEvent(editList);
        event->recordIn = e * kEditFrames;
        event->recordOut = event->recordIn + kEditFrames;
        event->clipRecord = 1 + e;
        event->clipNumber = int16_t(1 + e % kClipNumbers);
        event->trackKey = e % 2;
        event->channels = CH_V;
        event->sourceOffset = event->recordIn - (e % kClipNumbers) * 7;
        const std::string reel = "R" + std::to_string(ReelOfEdit(e % kClipNumbers));
        std::memcpy(event->reelName, reel.c_str(), reel.size() + 1);
        if (e % 10 == 0 && e > 0) {
            auto* record =
                static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
            record->start = event->recordIn;
            record->end = event->recordIn + kDissolveFrames;
            std::memcpy(record->code, "DISS", 4);
            record->outgoing = NewEvent(editList);
            CopyEvent(record->outgoing, previous);
            event->transition = record;
        }
        InsertAfter(event, ChainLast(&editList->bList));
        previous = event;
    }
    return {editList};
}

void DisposeMainList(MainList& list) {
    EventChain* main = &list.editList->bList;
    for (EditEvent* e = ChainFirst(main); e != ChainHead(main); e = e->next) {
        if (e->transition != nullptr) {
            HostDisposePointer(e->transition);
        }
    }
    DisposeEditList(list.editList);
}

void BM_BuildBRoll(benchmark::State& state) {
    TestHost testHost;
    const TimecodeValue brollStart{108000, 0, 1};
    const bool withIndex = state.range(1) != 0;
    int64_t dubs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MainList list = BuildMainList(int32_t(state.range(0)));
        host::RefuseAbove(withIndex ? -1 : 100000);
        state.ResumeTiming();
        BuildBRoll(list.editList, &brollStart);
        state.PauseTiming();
        host::RefuseAbove(-1);
        dubs = 0;
        for (EditEvent* d = ChainFirst(&list.editList->brollList);
             d != ChainHead(&list.editList->brollList); d = d->next) {
            ++dubs;
        }
        DisposeMainList(list);
        state.ResumeTiming();
    }
    state.counters["dubs"] = double(dubs);
}
BENCHMARK(BM_BuildBRoll)
    ->ArgsProduct({{100000}, {1, 0}})
    ->ArgNames({"events", "index"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
