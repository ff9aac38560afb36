// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// A whole export with audio, in each of the three audio modes, on generated timelines of cuts
// between tracks A and B (a dissolve into every tenth cut) with two audio tracks that follow
// the picture: A1A2 and A3A4, one clip per cut with the cut's own clip and span.
//
// On an audio track the cut before each dissolve runs on under the next clip and is trimmed,
// so one clip in ten is no exact partner of its picture: with Audio Follows Video those clips
// are attached as pieces, the others join their picture edits. Every fourth A3A4 clip fades
// in and every fifth fades out, so the other modes make dissolves of them.
//
// Each run reports the time per timeline record and the host's peak live bytes. Of a track's
// records only the first 32,767 are read (the clip reader names a record by a 16-bit
// position); the largest timeline stays just under that on every track.
//
// The audio steps alone are measured too, on lists built as the driver leaves them: the merge
// of audio that follows video, and the audio tracks brought into the main list in each mode,
// with a third track that pairs with the music and crossfades into it.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "editlist/build_driver.h"
#include "editlist/edit_list.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "settings/export_settings.h"
#include "tests/support/test_host.h"
#include "timeline/audio_follows_video.h"
#include "tracks/audio_tracks.h"

namespace {

constexpr int32_t kCutFrames = 30;
constexpr int32_t kDissolveFrames = 10;
constexpr int32_t kFadeFrames = 10;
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

/// An audio track with its channel mask.
ChunkHandle AddAudioTrack(ChunkHandle trackBin, int32_t key, int32_t mask) {
    const ChunkHandle track = host::AddChunk(trackBin, ChunkId("TRAK"), key, {});
    const ChunkHandle marker = host::AddChunk(track, ChunkId("FAUD"), 0, {});
    std::vector<uint8_t> payload;
    Put16(payload, mask);
    host::AddChunk(marker, ChunkId("AMAP"), 0, payload);
    return track;
}

/// An audio record with a rubber band: flat at 0 dB, rising from silence over its first
/// frames or falling to silence over its last ones.
ChunkHandle AddAudioRecord(ChunkHandle track, int32_t clip, int32_t in, int32_t out, bool fadeIn,
                           bool fadeOut) {
    const ChunkHandle record = host::AddChunk(track, ChunkId("TREC"), 0, Payload10(clip, in, out));
    std::vector<uint8_t> maximum;
    Put16(maximum, 20);
    const ChunkHandle band = host::AddChunk(record, ChunkId("RBND"), 0, maximum);
    auto point = [band](int32_t time, int32_t level) {
        std::vector<uint8_t> payload;
        Put32(payload, time);
        Put16(payload, level);
        host::AddChunk(band, ChunkId("RPNT"), 0, payload);
    };
    const int32_t length = out - in;
    point(0, fadeIn ? 0 : 10);
    if (fadeIn) {
        point(kFadeFrames, 10);
    }
    if (fadeOut) {
        point(length - kFadeFrames, 10);
    }
    point(length, fadeOut ? 0 : 10);
    return record;
}

/// A timeline of about `records` records: cuts of 30 frames alternately on tracks A and B,
/// before every tenth cut a 10-frame dissolve item into it (under which the cut before runs
/// on), and for every cut one A1A2 and one A3A4 record with the cut's clip and span.
ChunkHandle BuildTimeline(int32_t records) {
    const ChunkHandle root = host::AddChunk(0, ChunkId("BLOK"), 0, std::vector<uint8_t>(8, 0));
    const ChunkHandle trackBin = host::AddChunk(root, ChunkId("TRKB"), 0, {});
    const ChunkHandle clipBin = host::AddChunk(root, ChunkId("CLPB"), 0, {});
    const ChunkHandle fileBin = host::AddChunk(root, ChunkId("FILB"), 0, {});
    AddSources(clipBin, fileBin);
    const ChunkHandle tracks[2] = {host::AddChunk(trackBin, ChunkId("TRAK"), 0, {}),
                                   host::AddChunk(trackBin, ChunkId("TRAK"), 1, {})};
    const ChunkHandle transitions = host::AddChunk(trackBin, ChunkId("TRAK"), 3, {});
    const ChunkHandle dialogue = AddAudioTrack(trackBin, 6, 3);
    const ChunkHandle music = AddAudioTrack(trackBin, 7, 12);
    const int32_t cuts = records * 10 / 31;  // 3.1 records per cut
    for (int32_t c = 0; c < cuts; ++c) {
        const int32_t in = c * kCutFrames;
        const bool dissolveFollows = c % 10 == 8;
        const int32_t out = in + kCutFrames + (dissolveFollows ? kDissolveFrames : 0);
        const int32_t clip = 1 + c % kReels;
        host::AddChunk(tracks[c % 2], ChunkId("TREC"), 0, Payload10(clip, in, out));
        AddAudioRecord(dialogue, clip, in, out, false, false);
        AddAudioRecord(music, clip, in, out, c % 4 == 0, c % 5 == 0);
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

void BM_AudioExport(benchmark::State& state) {
    TestHost testHost;
    const auto records = int32_t(state.range(0));
    const ChunkHandle root = BuildTimeline(records);
    const std::string path = (testHost.dir() / "bench.EDL").string();
    ExportSettings settings{};
    settings.projectName = "BENCH";
    settings.rateCode = 1;
    settings.startTimecode = {108000, 0, 1};
    settings.levelNotes = LEVEL_NOTES_AUDIO;
    settings.audioMode = int16_t(state.range(1));
    host::ResetPeak();
    for (auto _ : state) {
        settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        BuildEditList(root, &settings);
        HostCloseFile(settings.mainFile);
    }
    if (host::Memory().liveBlocks != 0) {
        state.SkipWithError("host blocks were left after an export");
    }
    state.counters["perRecord"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    state.counters["peakBytes"] = double(host::Memory().peakBytes);
}
BENCHMARK(BM_AudioExport)
    ->ArgNames({"records", "mode"})
    ->ArgsProduct({{10000, 100000}, {AUDIO_FOLLOWS_VIDEO, AUDIO_SEPARATELY, AUDIO_AT_END}})
    ->Unit(benchmark::kMillisecond);

/// Timeline records of audio clips with rubber bands, made once: the audio steps read them.
struct AudioRecords {
    std::vector<ChunkHandle> dialogue;  // one per cut
    std::vector<ChunkHandle> music;     // one per cue
};

constexpr int32_t kCueCuts = 10;     // a music cue lasts ten cuts
constexpr int32_t kCueOverlap = 30;  // and the next cue starts a second before it ends

int32_t CueIn(int32_t q) {
    return q * kCueCuts * kCutFrames - (q == 0 ? 0 : kCueOverlap);
}
int32_t CueOut(int32_t q) {
    return (q + 1) * kCueCuts * kCutFrames;
}

AudioRecords MakeAudioRecords(int32_t cuts) {
    const ChunkHandle track = host::AddChunk(0, ChunkId("TRAK"), 0, {});
    AudioRecords records;
    for (int32_t c = 0; c < cuts; ++c) {
        records.dialogue.push_back(
            AddAudioRecord(track, 1, c * kCutFrames, (c + 1) * kCutFrames, false, false));
    }
    for (int32_t q = 0; q * kCueCuts < cuts; ++q) {
        const int32_t in = CueIn(q);
        const int32_t out = CueOut(q);
        const ChunkHandle record = host::AddChunk(track, ChunkId("TREC"), 0, Payload10(1, in, out));
        std::vector<uint8_t> maximum;
        Put16(maximum, 20);
        const ChunkHandle band = host::AddChunk(record, ChunkId("RBND"), 0, maximum);
        for (const auto& [time, level] :
             {std::pair{0, 0}, std::pair{kCueOverlap, 10}, std::pair{out - in - kCueOverlap, 10},
              std::pair{out - in, 0}}) {
            std::vector<uint8_t> payload;
            Put32(payload, time);
            Put16(payload, level);
            host::AddChunk(band, ChunkId("RPNT"), 0, payload);
        }
        records.music.push_back(record);
    }
    return records;
}

EditEvent* Append(EditList* editList, EventChain* list, int32_t in, int32_t out, ChunkHandle record,
                  uint16_t channels, int32_t trackKey) {
    EditEvent* event = NewEvent(editList);
    event->recordIn = in;
    event->recordOut = out;
    event->clipRecord = record;
    event->fileChunk = 1;
    event->sourceOffset = in;
    event->channels = channels;
    event->trackKey = trackKey;
    InsertAfter(event, ChainLast(list));
    return event;
}

/// The lists the driver has made by the audio steps: the main list of picture cuts, a
/// dialogue track with the cuts' spans (every tenth clip five frames late, so no exact
/// partner), and the music cues alternately on two tracks of mask A3A4.
EditList* MakeLists(const AudioRecords& records, int32_t cuts) {
    EditList* editList = CreateEditList();
    editList->recordsPerBlock = 4 * cuts + 64;
    for (EventChain* list : {&editList->aList, &editList->bList, &editList->audioLists[0],
                             &editList->audioLists[1], &editList->audioLists[2]}) {
        MakeEmptyChain(list);
    }
    for (int32_t c = 0; c < cuts; ++c) {
        const int32_t in = c * kCutFrames;
        Append(editList, &editList->bList, in, in + kCutFrames, 1, CH_V, 1);
        const int32_t late = c % 10 == 5 ? 5 : 0;
        Append(editList, &editList->audioLists[0], in + late, in + kCutFrames,
               records.dialogue[size_t(c)], CH_A1 | CH_A2, 6);
    }
    for (size_t q = 0; q < records.music.size(); ++q) {
        Append(editList, &editList->audioLists[1 + q % 2], CueIn(int32_t(q)), CueOut(int32_t(q)),
               records.music[q], CH_A3 | CH_A4, int32_t(7 + q % 2));
    }
    return editList;
}

void ReleaseLists(EditList* editList) {
    EditEvent* head = ChainHead(&editList->bList);
    for (EditEvent* event = head->next; event != head; event = event->next) {
        if (event->transition != nullptr) {
            HostDisposePointer(event->transition);
        }
        if (event->gainEnvelope != nullptr) {
            HostDisposePointer(event->gainEnvelope);
        }
    }
    DisposeEditList(editList);
}

/// Driver steps 10 and 16 alone (mode 1), or step 16 alone (modes 2 and 3), per audio record.
void BM_AudioSteps(benchmark::State& state) {
    TestHost testHost;
    const auto cuts = int32_t(state.range(0));
    const auto mode = int16_t(state.range(1));
    const AudioRecords records = MakeAudioRecords(cuts);
    for (auto _ : state) {
        state.PauseTiming();
        EditList* editList = MakeLists(records, cuts);
        state.ResumeTiming();
        if (mode == AUDIO_FOLLOWS_VIDEO) {
            for (int a = 0; a < 3; ++a) {
                MergeLinkedAudio(&editList->audioLists[a], &editList->aList, editList);
                MergeLinkedAudio(&editList->audioLists[a], &editList->bList, editList);
            }
        }
        MergeAudioTracks(editList->audioLists, &editList->bList, editList, mode, 3);
        state.PauseTiming();
        ReleaseLists(editList);
        state.ResumeTiming();
    }
    if (host::Memory().liveBlocks != 0) {
        state.SkipWithError("host blocks were left after the audio steps");
    }
    const double audio = double(records.dialogue.size() + records.music.size());
    state.counters["perRecord"] = benchmark::Counter(
        audio, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioSteps)
    ->ArgNames({"cuts", "mode"})
    ->ArgsProduct({{10000, 100000}, {AUDIO_FOLLOWS_VIDEO, AUDIO_SEPARATELY, AUDIO_AT_END}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
