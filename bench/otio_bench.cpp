// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// Reading OpenTimelineIO timelines: the 999-event and 5,000-event programmes of bench/data
// (unpacked into the build tree when the benchmarks are built) imported as timeline documents,
// the 999-event one also with a non-finite literal, which RapidJSON reads in place of
// simdjson. Each run reports the bytes of timeline text read per second.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/bounded_json.h"
#include "import/otio_json.h"
#include "import/otio_reader.h"

namespace {

/// The file's text held as `ex-sony import` holds it: with at least 64 bytes of the string's
/// storage after it, so that simdjson reads it in place as it does in the program (without
/// that room it copies the whole text first).
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream stream;
    stream << in.rdbuf();
    std::string text = stream.str();
    text.reserve(text.size() + 64);
    return text;
}

/// The text with a NaN member first in its top object: simdjson refuses it, and the import
/// reads it with RapidJSON.
std::string WithLiteral(const std::string& text) {
    const size_t open = text.find('{');
    if (open == std::string::npos) {
        return text;
    }
    std::string literal = text.substr(0, open + 1) + "\"probe\": NaN, " + text.substr(open + 1);
    literal.reserve(literal.size() + 64);
    return literal;
}

void ReadOtio(benchmark::State& state, const char* name, bool withLiteral = false) {
    const std::string path = std::string(EXSONY_BENCH_DATA) + "/" + name;
    const std::string text = withLiteral ? WithLiteral(ReadText(path)) : ReadText(path);
    if (text.empty()) {
        state.SkipWithError(("cannot read " + path).c_str());
        return;
    }
    size_t records = 0;
    for (auto _ : state) {
        const cli::ImportResult result = cli::ImportOtio(text, path, cli::OtioOptions{});
        records = result.document.size();
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

/// The JSON text alone read into values, the part of the import the text's size drives.
void ReadJsonOnly(benchmark::State& state, const char* name) {
    const std::string path = std::string(EXSONY_BENCH_DATA) + "/" + name;
    const std::string text = ReadText(path);
    for (auto _ : state) {
        const cli::importing::OtioDocument document = cli::importing::ReadOtioJson(text);
        benchmark::DoNotOptimize(document.root().IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

/// The same text read by the timeline document loader's JSON reader, which read timelines
/// before: what the reading alone gains.
void ReadJsonWithDocumentReader(benchmark::State& state, const char* name) {
    const std::string path = std::string(EXSONY_BENCH_DATA) + "/" + name;
    const std::string text = ReadText(path);
    for (auto _ : state) {
        const host::documents::Json root = host::documents::ReadJson(text);
        benchmark::DoNotOptimize(root.is_object());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ReadOtio999(benchmark::State& state) {
    ReadOtio(state, "programme-999.otio");
}
void BM_ReadOtio5000(benchmark::State& state) {
    ReadOtio(state, "programme-5000.otio");
}

void BM_ReadOtioWithLiteral999(benchmark::State& state) {
    ReadOtio(state, "programme-999.otio", true);
}

void BM_ReadOtioJson999(benchmark::State& state) {
    ReadJsonOnly(state, "programme-999.otio");
}
void BM_ReadOtioJson5000(benchmark::State& state) {
    ReadJsonOnly(state, "programme-5000.otio");
}

void BM_ReadJsonDocumentReader999(benchmark::State& state) {
    ReadJsonWithDocumentReader(state, "programme-999.otio");
}
void BM_ReadJsonDocumentReader5000(benchmark::State& state) {
    ReadJsonWithDocumentReader(state, "programme-5000.otio");
}

}  // namespace

BENCHMARK(BM_ReadOtio999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOtio5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOtioWithLiteral999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOtioJson999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOtioJson5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJsonDocumentReader999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJsonDocumentReader5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
