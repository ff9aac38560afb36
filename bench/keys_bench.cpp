// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// Keys against the rest of the build, on programmes whose superimpose track keys every
// twentieth clip.
//
// BM_BuildEditList builds and writes a whole timeline, with and without the superimpose
// track; the difference is the layering, the covered transitions and the keys. Each key lies
// over the start of its clip, so that every other one also covers half of a dissolve, and
// every other key fades out longer than it fades in, so that its event is cut for the fade.
// BM_KeyStages times the superimpose stages alone (stacking with the key levels read,
// covered transitions, keys) on lists laid out as the build leaves them.
// The time per record ("per_record") should not grow with the programme's length.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editlist/build_driver.h"
#include "editlist/edit_list.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "settings/export_settings.h"
#include "tests/support/test_host.h"
#include "timeline/superimpose.h"
#include "tracks/keys.h"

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

void AddFilesAndClips(ChunkHandle fileBin, ChunkHandle clipBin) {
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
        std::vector<uint8_t> clip = Bytes16((c - 1) % kReels + 1);
        Put32(clip, (c - 1) * 7 % 50000);
        Put32(clip, 0);
        host::AddChunk(clipBin, ChunkId("CLIP"), c, clip);
    }
}

/// A dissolve item from `in` for 10 frames, into track A or B.
void AddDissolve(ChunkHandle transitions, int32_t in, uint8_t direction) {
    const ChunkHandle item = host::AddChunk(transitions, ChunkId("TREC"), 0,
                                            Record(kClipNumbers, in, in + kDissolveFrames));
    const ChunkHandle options =
        host::AddChunk(item, ChunkId("FXOP"), 0, {0, direction, 0, 0, 0, 0});
    host::AddChunk(options, ChunkId("FXDF"), 0, {'D', 'I', 'S', 'S'});
}

/// A 20-frame key from 5 frames into edit e, fading in over 5 frames; it fades out over 5
/// frames, or over 10 for every other key.
void AddKey(ChunkHandle superimpose, int32_t e) {
    const int32_t in = e * kEditFrames + 5;
    const ChunkHandle record = host::AddChunk(superimpose, ChunkId("TREC"), 0,
                                              Record(1 + (e * 3) % kClipNumbers, in, in + 20));
    const ChunkHandle band = host::AddChunk(record, ChunkId("RBND"), 0, Bytes16(10));
    const int32_t fadeOut = e % 40 == 0 ? 10 : 15;
    for (const auto& [time, level] : {std::pair{0, 0}, {5, 10}, {fadeOut, 10}, {20, 0}}) {
        std::vector<uint8_t> point;
        Put32(point, time);
        point.push_back(uint8_t(level));
        point.push_back(0);
        host::AddChunk(band, ChunkId("RPNT"), 0, point);
    }
}

/// A timeline of about `records` records: edits of 30 frames alternating between tracks A
/// and B, every tenth a 10-frame dissolve from the edit before; with `keys`, a superimpose
/// track keying every twentieth edit.
ChunkHandle BuildTimeline(int32_t records, bool keys) {
    const int32_t edits = records * 10 / 11;
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, std::vector<uint8_t>(8));
    const ChunkHandle trackBin = host::AddChunk(root, ChunkId("TRKB"), 0, {});
    const ChunkHandle clipBin = host::AddChunk(root, ChunkId("CLPB"), 0, {});
    const ChunkHandle fileBin = host::AddChunk(root, ChunkId("FILB"), 0, {});
    AddFilesAndClips(fileBin, clipBin);
    const ChunkHandle trackA = host::AddChunk(trackBin, ChunkId("TRAK"), 0, {});
    const ChunkHandle trackB = host::AddChunk(trackBin, ChunkId("TRAK"), 1, {});
    const ChunkHandle transitions = host::AddChunk(trackBin, ChunkId("TRAK"), 3, {});
    ChunkHandle superimpose = 0;
    if (keys) {
        superimpose = host::AddChunk(trackBin, ChunkId("TRAK"), 4, {});
        host::AddChunk(superimpose, ChunkId("FSUP"), 0, {});
    }
    for (int32_t e = 0; e < edits; ++e) {
        const int32_t in = e * kEditFrames;
        const bool beforeDissolve = (e + 1) % 10 == 0;
        const int32_t out = in + kEditFrames + (beforeDissolve ? kDissolveFrames : 0);
        host::AddChunk(e % 2 == 0 ? trackA : trackB, ChunkId("TREC"), 0,
                       Record(1 + e % (kClipNumbers - 1), in, out));
        if (e % 10 == 0 && e > 0) {
            AddDissolve(transitions, in, e % 2 == 0 ? 1 : 0);
        }
        if (keys && e % 20 == 0) {
            AddKey(superimpose, e);
        }
    }
    return root;
}

void BM_BuildEditList(benchmark::State& state) {
    TestHost testHost;
    const ChunkHandle root = BuildTimeline(int32_t(state.range(0)), state.range(1) != 0);
    const std::string path = (testHost.dir() / "bench.EDL").string();
    ExportSettings settings{};
    settings.projectName = "bench";
    settings.rateCode = 1;
    settings.startTimecode = {108000, 0, 1};
    settings.levelNotes = LEVEL_NOTES_AUDIO_AND_KEYS;
    settings.audioMode = AUDIO_SEPARATELY;
    for (auto _ : state) {
        settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        BuildEditList(root, &settings);
        HostCloseFile(settings.mainFile);
    }
    state.counters["records"] = double(state.range(0));
    state.counters["per_record"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

/// The records and chunks of one run of the superimpose stages.
struct KeyLists {
    EditList* editList = nullptr;
    std::vector<ChunkHandle> keyRecords;  // one "TREC" with a rubber band per key
};

EditEvent* Append(EditList* editList, EventChain* list, ChunkHandle clip, int32_t in, int32_t out) {
    EditEvent* event = NewEvent(editList);
    event->clipRecord = clip;
    event->recordIn = in;
    event->recordOut = out;
    event->channels = 16;
    InsertAfter(event, ChainLast(list));
    return event;
}

/// The main list of `edits` cuts, the transition list with a dissolve at every tenth edit,
/// and the superimpose list with a key at every twentieth, each with fillers between.
void LayOut(KeyLists* lists, int32_t edits) {
    EditList* editList = CreateEditList();
    editList->recordsPerBlock = 4 * edits + 64;
    MakeEmptyChain(&editList->bList);
    MakeEmptyChain(&editList->transitionList);
    MakeEmptyChain(&editList->superimposeLists[0]);
    int32_t itemEnd = 0;
    int32_t keyEnd = 0;
    for (int32_t e = 0; e < edits; ++e) {
        const int32_t in = e * kEditFrames;
        Append(editList, &editList->bList, 1 + e % kClipNumbers, in, in + kEditFrames);
        if (e % 10 == 0 && e > 0) {
            Append(editList, &editList->transitionList, 0, itemEnd, in);
            EditEvent* item =
                Append(editList, &editList->transitionList, kClipNumbers, in, in + kDissolveFrames);
            item->effectCode[0] = 'D';
            item->effectCode[1] = 'I';
            item->effectCode[2] = 'S';
            item->effectCode[3] = 'S';
            itemEnd = in + kDissolveFrames;
        }
        if (e % 20 == 0) {
            const ChunkHandle record = lists->keyRecords[size_t(e / 20)];
            Append(editList, &editList->superimposeLists[0], 0, keyEnd, in + 5);
            Append(editList, &editList->superimposeLists[0], record, in + 5, in + 25);
            keyEnd = in + 25;
        }
    }
    const int32_t end = edits * kEditFrames;
    Append(editList, &editList->transitionList, 0, itemEnd, end);
    Append(editList, &editList->superimposeLists[0], 0, keyEnd, end);
    lists->editList = editList;
}

/// Gives back what the stages left: the key levels of the keys, then the store.
void TearDown(KeyLists* lists) {
    EditList* editList = lists->editList;
    EditEvent* head = ChainHead(&editList->bList);
    for (EditEvent* event = head->next; event != head; event = event->next) {
        if (event->keyEvent != nullptr && event->keyEvent->keyLevel != nullptr) {
            HostDisposePointer(event->keyEvent->keyLevel);
        }
    }
    DisposeEditList(editList);
    lists->editList = nullptr;
}

void BM_KeyStages(benchmark::State& state) {
    TestHost testHost;
    const auto edits = int32_t(state.range(0));
    KeyLists lists;
    const ChunkHandle superimpose = host::AddChunk(0, ChunkId("TRAK"), 4, {});
    for (int32_t e = 0; e < edits; e += 20) {
        AddKey(superimpose, e);
    }
    lists.keyRecords = host::ChildrenOf(superimpose);
    for (auto _ : state) {
        state.PauseTiming();
        LayOut(&lists, edits);
        state.ResumeTiming();
        EditList* editList = lists.editList;
        StackSuperimposeTracks(editList->superimposeLists, 1, editList);
        MarkCoveredTransitions(&editList->superimposeLists[0], &editList->transitionList, editList);
        AttachKeys(&editList->bList, &editList->superimposeLists[0], editList);
        state.PauseTiming();
        TearDown(&lists);
        state.ResumeTiming();
    }
    state.counters["records"] = double(edits);
    state.counters["per_record"] = benchmark::Counter(
        double(edits), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_KeyStages)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->ArgName("records")
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BuildEditList)
    ->ArgsProduct({{10000, 30000, 100000}, {0, 1}})
    ->ArgNames({"records", "keys"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
