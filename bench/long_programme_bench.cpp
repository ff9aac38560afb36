// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// Long programmes written whole: the benchmark programme (dissolves, keys, audio on A1A2 and
// A3A4) of 6,000 to 60,000 records exported with every event past 999 in further lists.
//
// Each run reports the time per timeline record, the lists written and the host's peak live
// bytes. No track holds more than 15,000 records at 60,000.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "editlist/build_driver.h"
#include "host/host.h"
#include "settings/export_settings.h"
#include "tests/support/documents.h"
#include "tests/support/programme.h"
#include "tests/support/test_host.h"

namespace {

constexpr uint32_t kEventsLeftOut = 0x45444C58;  // 'EDLX'
constexpr uint32_t kListWritten = 0x45444C50;    // 'EDLP'

/// Picture records for about `records` records of all tracks (2.15 per picture).
int32_t PicturesFor(int64_t records) {
    return static_cast<int32_t>(records * 100 / 215);
}

int64_t RecordsOf(const nlohmann::json& programme) {
    int64_t records = 0;
    for (const nlohmann::json& track : programme["tracks"]) {
        records += static_cast<int64_t>(track["records"].size());
    }
    return records;
}

void BM_LongProgramme(benchmark::State& state) {
    TestHost testHost;
    const nlohmann::json programme = BenchmarkProgramme(PicturesFor(state.range(0)));
    const host::Document document = LoadTestDocument(programme.dump());
    const std::string path = (testHost.dir() / "long.EDL").string();
    ExportSettings settings{};
    settings.projectName = "LONG";
    settings.rateCode = 1;
    settings.startTimecode = {108000, 0, 1};
    settings.levelNotes = LEVEL_NOTES_AUDIO_AND_KEYS;
    settings.audioMode = AUDIO_SEPARATELY;
    std::strcpy(settings.title, "LONG");
    std::strcpy(settings.mainFileSpec.path, path.c_str());
    host::SetMostLists(99);
    host::ResetPeak();
    for (auto _ : state) {
        settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        BuildEditList(document.root, &settings);
        HostCloseFile(settings.mainFile);
    }
    int64_t lists = 0;
    for (const host::Notice& notice : host::Notices()) {
        if (notice.code == kEventsLeftOut) {
            state.SkipWithError("events were left out");
        }
        lists += notice.code == kListWritten ? 1 : 0;
    }
    if (host::Memory().liveBlocks != 0 || host::OpenFileCount() != 0) {
        state.SkipWithError("host blocks or files were left after an export");
    }
    const auto records = double(RecordsOf(programme));
    state.counters["records"] = records;
    state.counters["lists"] = 1 + double(lists) / double(state.iterations());
    state.counters["perRecord"] = benchmark::Counter(
        records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peakBytes"] = double(host::Memory().peakBytes);
}
BENCHMARK(BM_LongProgramme)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
