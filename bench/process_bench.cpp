// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// The whole process, as a user runs it: `ex-sony export DOCUMENT -o LIST` started, run and
// waited for, on generated timeline documents.
//
// BM_Programme/N is the benchmark programme of N picture records: they alternate between
// tracks A and B, every tenth joined to the next by a 10-frame dissolve; two audio tracks hold
// one record per two pictures; one superimpose track keys every twentieth clip (levels fading
// in and out). N = 999 and 5000 are the programmes the figures in docs/performance.md compare;
// the larger ones show how the time per record grows. BM_Layers/T is T superimpose tracks of
// 32,768 one-frame clips each, clip i of track j at frame 2i + 3j, each track listed last clip
// first: every layer two above another hides it clip for clip (56 tracks make a 62 MB
// document). BM_ShuffledLayers/T is the same with each track's clips in no time order at all
// (one track of them: 32,768 shuffled one-frame clips).
//
// BM_ProgrammeOneList/N writes the same programme's first 999 events in one list
// (`--single-list`), as builds did before lists went on past 999 events. EXSONY_BENCH_PROGRAM
// names another build's ex-sony to measure in place of this one's.
//
// Each run reports the time per timeline record and the child's peak resident memory. The
// lists go to TMPDIR (else /tmp): each one written on a disk is flushed before it replaces the
// old one, which is a wait of its own; TMPDIR=/dev/shm measures without it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

/// A document being written as text: records as compact JSON objects.
class DocumentText {
  public:
    void Raw(const std::string& text) { text_ += text; }
    void Record(int32_t clip, int32_t in, int32_t out, const std::string& extra = "") {
        Separate();
        text_ += "{\"clip\":" + std::to_string(clip) + ",\"in\":" + std::to_string(in) +
                 ",\"out\":" + std::to_string(out) + extra + "}";
        ++records_;
    }
    void StartList() {
        Separate();
        text_ += "[";
        first_ = true;
    }
    void EndList() {
        text_ += "]";
        first_ = false;
    }
    void StartTrack(const std::string& head) {
        text_ += head + "\"records\":[";
        first_ = true;
    }
    void EndTrack() { text_ += "]}"; }
    const std::string& Text() const { return text_; }
    int64_t Records() const { return records_; }

  private:
    void Separate() {
        if (!first_) {
            text_ += ",";
        }
        first_ = false;
    }
    std::string text_;
    bool first_ = true;
    int64_t records_ = 0;
};

struct Span {
    int32_t clip, in, out;
};

/// The benchmark programme of n picture records.
DocumentText Programme(int32_t n) {
    std::vector<Span> a, b, transitions, keys, sound;
    int32_t t = 0;
    for (int32_t i = 0; i < n; ++i) {
        constexpr int32_t kLength = 50;
        const Span cut{1 + i % 500, t, t + kLength};
        (i % 2 == 0 ? a : b).push_back(cut);
        if (i % 2 == 0) {
            sound.push_back(cut);
        } else {
            sound.back().out = t + kLength;
        }
        if (i % 20 == 5) {
            keys.push_back({1 + (i * 7) % 500, t + 10, t + 40});
        }
        if (i % 10 == 9 && i + 1 < n) {
            transitions.push_back({999, t + kLength - 10, t + kLength});
            t += kLength - 10;
        } else {
            t += kLength;
        }
    }
    DocumentText doc;
    doc.Raw("{\"name\":\"Bench" + std::to_string(n) + "\",\"frameRate\":30,\"files\":[");
    for (int32_t r = 1; r <= 40; ++r) {
        doc.Raw(std::string(r > 1 ? "," : "") + "{\"key\":" + std::to_string(r) + ",\"reel\":\"R" +
                (r < 10 ? "00" : "0") + std::to_string(r) + "\",\"tapeStart\":{\"frames\":" +
                std::to_string(108000 * (1 + r % 9)) + ",\"dropFrame\":false,\"rateCode\":1}}");
    }
    doc.Raw("],\"clips\":[");
    for (int32_t c = 1; c <= 500; ++c) {
        doc.Raw("{\"key\":" + std::to_string(c) + ",\"file\":" + std::to_string(1 + c % 40) +
                ",\"sourceIn\":" + std::to_string((c * 37) % 5000) + "},");
    }
    doc.Raw("{\"key\":999,\"file\":1}],\"tracks\":[");
    auto track = [&doc](const std::string& head, const std::vector<Span>& spans,
                        const std::string& extra) {
        doc.StartTrack(head);
        for (const Span& s : spans) {
            doc.Record(s.clip, s.in, s.out, extra);
        }
        doc.EndTrack();
    };
    track("{\"key\":0,", a, "");
    track(",{\"key\":1,", b, "");
    doc.StartTrack(",{\"key\":3,");
    for (size_t k = 0; k < transitions.size(); ++k) {
        const Span& s = transitions[k];
        // The dissolve after picture i leads into picture i + 1: track B when i is even.
        doc.Record(s.clip, s.in, s.out,
                   ",\"effect\":{\"code\":\"DISS\",\"direction\":" +
                       std::to_string(int(k * 10 + 9) % 2) + "}");
    }
    doc.EndTrack();
    track(",{\"key\":4,\"superimpose\":true,", keys,
          ",\"levels\":{\"points\":[[0,0],[5,10],[25,10],[30,0]]}");
    track(",{\"key\":5,\"audio\":{\"channels\":3},", sound, "");
    track(",{\"key\":6,\"audio\":{\"channels\":12},", sound, "");
    doc.Raw("]}");
    return doc;
}

/// `tracks` superimpose tracks of 32,768 one-frame clips, each listed last clip first, or
/// shuffled (the same shuffle on every run).
DocumentText Layers(int32_t tracks, bool shuffled = false) {
    constexpr int32_t kClips = 32768;
    std::mt19937 engine(15);
    DocumentText doc;
    doc.Raw(
        "{\"name\":\"LAYERS\",\"frameRate\":30,\"files\":[{\"key\":1,\"reel\":\"ONE\"}],"
        "\"clips\":[{\"key\":1,\"file\":1}],\"tracks\":[");
    for (int32_t j = 0; j < tracks; ++j) {
        doc.StartTrack(std::string(j > 0 ? "," : "") + "{\"key\":" + std::to_string(4 + j) +
                       ",\"superimpose\":true,");
        std::vector<int32_t> order;
        for (int32_t i = kClips - 1; i >= 0; --i) {
            order.push_back(i);
        }
        if (shuffled) {
            for (size_t k = order.size(); k > 1; --k) {
                std::swap(order[k - 1], order[engine() % uint32_t(k)]);
            }
        }
        for (const int32_t i : order) {
            doc.Record(1, 2 * i + 3 * j, 2 * i + 3 * j + 1);
        }
        doc.EndTrack();
    }
    doc.Raw("]}");
    return doc;
}

/// The program measured: this build's, or the one EXSONY_BENCH_PROGRAM names (another build's,
/// to compare with).
std::string Program() {
    const char* other = std::getenv("EXSONY_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : EXSONY_PROGRAM;
}

/// Runs `ex-sony export document -o list` and waits for it; false when it could not be
/// started, was killed or did not write its list (a status other than 0, or 3 for a list
/// shortened to 999 events). Its peak resident memory goes to *peakKb.
bool RunExport(const std::string& document, const std::string& list,
               const std::vector<std::string>& options, long* peakKb) {
    std::vector<std::string> args = {Program(), "export", document, "-o", list};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) {
        return false;
    }
    *peakKb = usage.ru_maxrss;
    return true;
}

/// Writes the document into a folder of its own (in TMPDIR, else /tmp) and measures exports of
/// it with the options given.
void MeasureExports(benchmark::State& state, const DocumentText& doc, const std::string& name,
                    const std::vector<std::string>& options = {}) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ex-sony-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string document = (dir / (name + ".json")).string();
    const std::string list = (dir / (name + ".EDL")).string();
    std::ofstream(document, std::ios::binary) << doc.Text();
    long peakKb = 0;
    for (auto _ : state) {
        if (!RunExport(document, list, options, &peakKb)) {
            state.SkipWithError("ex-sony export did not finish or write its list");
            break;
        }
    }
    state.counters["records"] = double(doc.Records());
    state.counters["per_record"] =
        benchmark::Counter(double(doc.Records()), benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
    state.counters["peak_KB"] = double(peakKb);
    state.counters["document_KB"] = double(doc.Text().size()) / 1024.0;
    std::filesystem::remove_all(dir);
}

void BM_Programme(benchmark::State& state) {
    const auto n = int32_t(state.range(0));
    MeasureExports(state, Programme(n), "programme-" + std::to_string(n));
}
// 2,800 and 28,000 pictures make about 6,000 and 60,000 timeline records.
BENCHMARK(BM_Programme)
    ->Arg(999)
    ->Arg(5000)
    ->Arg(2800)
    ->Arg(28000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The same programmes written as the first 999 events in one list: what an export wrote
/// before lists went on past 999 events (BM_Programme of such a build, through
/// EXSONY_BENCH_PROGRAM, is the same list).
void BM_ProgrammeOneList(benchmark::State& state) {
    const auto n = int32_t(state.range(0));
    MeasureExports(state, Programme(n), "programme-" + std::to_string(n), {"--single-list"});
}
BENCHMARK(BM_ProgrammeOneList)->Arg(999)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Layers(benchmark::State& state) {
    const auto tracks = int32_t(state.range(0));
    MeasureExports(state, Layers(tracks), "layers-" + std::to_string(tracks));
}
BENCHMARK(BM_Layers)
    ->Arg(2)
    ->Arg(8)
    ->Arg(56)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ShuffledLayers(benchmark::State& state) {
    const auto tracks = int32_t(state.range(0));
    MeasureExports(state, Layers(tracks, true), "shuffled-" + std::to_string(tracks));
}
BENCHMARK(BM_ShuffledLayers)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
