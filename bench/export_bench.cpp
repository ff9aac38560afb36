// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// A whole export (tracks read, combined and written) on generated timelines of cuts between
// tracks A and B, with a dissolve at every tenth cut.
//
// Each run reports the time per timeline record and the host's peak live bytes. The same
// exports through the plain walks (every search from an end of the list) show what the
// cursors save; they grow with the square of the records, so they stop at 30,000.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editlist/build_driver.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "settings/export_settings.h"
#include "tests/support/test_host.h"
#include "tracks/track_list.h"

namespace {

constexpr int32_t kCutFrames = 30;
constexpr int32_t kDissolveFrames = 10;
constexpr int32_t kReels = 12;

void Put16(std::vector<uint8_t>& bytes, int32_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& bytes, int32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(uint8_t(uint32_t(v) >> shift));
    }
}

std::vector<uint8_t> Payload10(int32_t first16, int32_t second, int32_t third) {
    std::vector<uint8_t> bytes;
    Put16(bytes, first16);
    Put32(bytes, second);
    Put32(bytes, third);
    return bytes;
}

/// Reels with tape starts, and one clip per reel whose source starts a minute in.
void AddSources(ChunkHandle clipBin, ChunkHandle fileBin) {
    for (int32_t reel = 1; reel <= kReels; ++reel) {
        const ChunkHandle file = host::AddChunk(fileBin, ChunkId("FILE"), reel, {});
        const std::string name = "TAPE" + std::to_string(reel);
        host::AddChunk(file, ChunkId("REEL"), 0, {name.begin(), name.end()});
        std::vector<uint8_t> tapeStart;
        Put32(tapeStart, reel * 108000);
        tapeStart.push_back(0);
        tapeStart.push_back(1);
        host::AddChunk(file, ChunkId("TIMB"), 0, tapeStart);
        host::AddChunk(clipBin, ChunkId("CLIP"), reel, Payload10(reel, 1800, 0));
    }
}

/// A timeline of `records` records: cuts of 30 frames, alternately on tracks A and B, and
/// before every tenth cut a 10-frame dissolve item into it, under which the cut before runs
/// on.
ChunkHandle BuildTimeline(int32_t records) {
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, std::vector<uint8_t>(8, 0));
    const ChunkHandle trackBin = host::AddChunk(root, ChunkId("TRKB"), 0, {});
    const ChunkHandle clipBin = host::AddChunk(root, ChunkId("CLPB"), 0, {});
    const ChunkHandle fileBin = host::AddChunk(root, ChunkId("FILB"), 0, {});
    AddSources(clipBin, fileBin);
    const ChunkHandle tracks[2] = {host::AddChunk(trackBin, ChunkId("TRAK"), 0, {}),
                                   host::AddChunk(trackBin, ChunkId("TRAK"), 1, {})};
    const ChunkHandle transitions = host::AddChunk(trackBin, ChunkId("TRAK"), 3, {});
    const int32_t cuts = records * 10 / 11;
    for (int32_t c = 0; c < cuts; ++c) {
        const int32_t in = c * kCutFrames;
        const bool dissolveFollows = c % 10 == 8;
        const int32_t out = in + kCutFrames + (dissolveFollows ? kDissolveFrames : 0);
        host::AddChunk(tracks[c % 2], ChunkId("TREC"), 0, Payload10(1 + c % kReels, in, out));
        if (c % 10 == 9) {
            const ChunkHandle item = host::AddChunk(transitions, ChunkId("TREC"), 0,
                                                    Payload10(1, in, in + kDissolveFrames));
            const uint8_t direction = c % 2 == 1 ? 0 : 1;  // into the track of cut c
            const ChunkHandle options =
                host::AddChunk(item, ChunkId("FXOP"), 0, {0, direction, 0, 0, 0, 0});
            host::AddChunk(options, ChunkId("FXDF"), 0, {'D', 'I', 'S', 'S'});
        }
    }
    return root;
}

void RunExports(benchmark::State& state, bool plainWalks) {
    TestHost testHost;
    const auto records = int32_t(state.range(0));
    const ChunkHandle root = BuildTimeline(records);
    const std::string path = (testHost.dir() / "bench.EDL").string();
    ExportSettings settings{};
    settings.projectName = "BENCH";
    settings.rateCode = 1;
    settings.startTimecode = {108000, 0, 1};
    settings.levelNotes = LEVEL_NOTES_NONE;
    settings.audioMode = AUDIO_SEPARATELY;
    host::ResetPeak();
    UsePlainListWalks(plainWalks);
    for (auto _ : state) {
        settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        BuildEditList(root, &settings);
        HostCloseFile(settings.mainFile);
    }
    UsePlainListWalks(false);
    if (host::Memory().liveBlocks != 0) {
        state.SkipWithError("host blocks were left after an export");
    }
    state.counters["perRecord"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    state.counters["peakBytes"] = double(host::Memory().peakBytes);
}
void BM_Export(benchmark::State& state) {
    RunExports(state, false);
}
BENCHMARK(BM_Export)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExportPlainWalks(benchmark::State& state) {
    RunExports(state, true);
}
BENCHMARK(BM_ExportPlainWalks)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
