// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// `ex-sony decode` (cli::RunDecode) on files of 1, 4 and 16 MiB: a list the module wrote, and
// noise.
//
// BM_DecodeList/N decodes N MiB of Sony BVE lists: the benchmark programme's first list of 999
// events (audio and key notes), written by the module and repeated, leader to leader, until it
// fills N MiB; every byte has even parity. BM_DecodeNoise/N decodes N MiB of bytes from a
// seeded generator: about half of them have odd parity, so each run names the first hundred and
// counts the rest. Both read from a file (in the page cache after the first run) and write the
// text to a stream that only counts it. Each run reports bytes per second, the time per MiB and
// the text it gives; time per MiB flat across the sizes is time linear in the file.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "editlist/build_driver.h"
#include "host/host.h"
#include "settings/export_settings.h"
#include "tests/support/documents.h"
#include "tests/support/programme.h"
#include "tests/support/test_host.h"

namespace {

constexpr size_t kMiB = 1024 * 1024;

/// A stream buffer that takes every character and keeps only their count.
class CountingBuffer : public std::streambuf {
  public:
    size_t Count() const { return count_; }

  protected:
    int_type overflow(int_type c) override {
        count_ += traits_type::eq_int_type(c, traits_type::eof()) ? 0 : 1;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count_ += size_t(n);
        return n;
    }

  private:
    size_t count_ = 0;
};

/// The benchmark programme's first list as the module writes it.
std::string ExportedList(const TestHost& testHost) {
    const host::Document document = LoadTestDocument(BenchmarkProgramme(1200).dump());
    const std::string path = (testHost.dir() / "list.EDL").string();
    ExportSettings settings{};
    settings.projectName = "DECODE";
    settings.rateCode = 1;
    settings.startTimecode = {108000, 0, 1};
    settings.levelNotes = LEVEL_NOTES_AUDIO_AND_KEYS;
    settings.audioMode = AUDIO_SEPARATELY;
    std::strcpy(settings.title, "DECODE");
    std::strcpy(settings.mainFileSpec.path, path.c_str());
    settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
    BuildEditList(document.root, &settings);
    HostCloseFile(settings.mainFile);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// Writes `bytes` to a file of the test host's folder and returns its path.
std::string FileOf(const TestHost& testHost, const std::string& name, const std::string& bytes) {
    const std::string path = (testHost.dir() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void RunDecodes(benchmark::State& state, const std::string& path, size_t size, int expected) {
    size_t text = 0;
    for (auto _ : state) {
        CountingBuffer out;
        CountingBuffer err;
        std::ostream outStream(&out);
        std::ostream errStream(&err);
        if (cli::RunDecode(path, outStream, errStream) != expected) {
            state.SkipWithError("decode gave an unexpected status");
            break;
        }
        text = out.Count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["textBytes"] = double(text);
    state.counters["perMiB"] = benchmark::Counter(
        double(size) / double(kMiB),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DecodeList(benchmark::State& state) {
    TestHost testHost;
    const std::string list = ExportedList(testHost);
    const size_t size = size_t(state.range(0)) * kMiB;
    std::string bytes;
    bytes.reserve(size + list.size());
    while (bytes.size() < size) {
        bytes += list;
    }
    bytes.resize(size);
    const std::string path = FileOf(testHost, "lists.EDL", bytes);
    state.counters["listBytes"] = double(list.size());
    // The last list is cut off at the size: its last line has no line end, but every byte
    // still has even parity.
    RunDecodes(state, path, size, 0);
}
BENCHMARK(BM_DecodeList)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_DecodeNoise(benchmark::State& state) {
    TestHost testHost;
    const size_t size = size_t(state.range(0)) * kMiB;
    std::mt19937_64 generator(15);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i += 8) {
        const uint64_t word = generator();
        std::memcpy(bytes.data() + i, &word, std::min<size_t>(8, size - i));
    }
    const std::string path = FileOf(testHost, "noise.bin", bytes);
    RunDecodes(state, path, size, 1);
}
BENCHMARK(BM_DecodeNoise)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
