// SPDX-License-Identifier: Apache-2.0
// ex-sony benchmarks
// Drawing a long list: a Sony list of N events (cuts, dissolves, wipes, keys, speeds, audio
// on its own channels, black) laid out and drawn as SVG, the work of `ex-sony show` after the
// list is read.
#include <benchmark/benchmark.h>

#include "picture/list_picture.h"
#include "picture/svg_picture.h"

namespace {

using namespace cli::importing;

// Builds the list in memory from arithmetic on i alone, so each run measures the same input. The
// six cases of the switch repeat in order, and every event starts at the frame where the one
// before it ended, with no gaps or overlaps.
SonyList LongList(int events) {
    SonyList list;
    SonyDocument& document = list.documents.emplace_back();
    document.title = "LONG PROGRAMME";
    // Record time counts in frames: 30 * 3600 = 108000 is one hour at 30 frames a second.
    int32_t at = 30 * 3600;
    for (int i = 0; i < events; ++i) {
        SonyEvent& event = document.events.emplace_back();
        // Numbers run 1 to 999 and start again, so i = 998 gives 999 and i = 999 gives 1; a
        // 5,000-event list repeats its numbers within the one document.
        event.number = i % 999 + 1;
        // Lengths run from 45 to 164 frames: i = 1 gives 82, i = 4 gives 45 + 148 % 120 = 73. The
        // shortest still holds the longest transition below, 20 frames.
        const int32_t length = 45 + (i * 37) % 120;
        // Reel 0 stands for black; other values fold onto 40 reels, 100 to 139, so reel 47 becomes
        // "107". The number is read from the event, which must be set before the first call.
        const auto line = [&](SonyLineKind kind, int reel, uint16_t channels, int32_t in,
                              int32_t out) {
            SonyEditLine edit;
            edit.kind = kind;
            edit.number = event.number;
            edit.reelId = reel == 0 ? "BLK" : std::to_string(100 + reel % 40);
            edit.black = reel == 0;
            edit.reel = edit.black ? "BLK" : "TAPE" + edit.reelId;
            edit.channels = channels;
            edit.recordIn = in;
            edit.recordOut = out;
            return edit;
        };
        switch (i % 6) {
            case 0:
                event.lines.push_back(
                    line(SonyLineKind::Event, i, kSonyV | kSonyA1 | kSonyA2, at, at + length));
                break;
            case 1: {
                // The outgoing side takes the previous index as its reel and has no length, since
                // it starts and ends at the cut. For i = 1 that reel is 0, so the first dissolve
                // comes up from black.
                event.lines.push_back(line(SonyLineKind::From, i - 1, kSonyV, at, at));
                SonyEditLine dissolve = line(SonyLineKind::Event, i, kSonyV, at, at + length);
                dissolve.transition = SonyTransition::Dissolve;
                dissolve.duration = 20;
                event.lines.push_back(dissolve);
                break;
            }
            case 2: {
                SonyEditLine wipe = line(SonyLineKind::Event, i, kSonyV, at, at + length);
                wipe.transition = SonyTransition::Wipe;
                wipe.wipeNumber = 12;
                wipe.duration = 15;
                wipe.speed = int16_t(50);
                event.lines.push_back(wipe);
                break;
            }
            case 3: {
                SonyEditLine background = line(SonyLineKind::Event, i, kSonyV, at, at + length);
                background.transition = SonyTransition::Key;
                SonyEditLine key = line(SonyLineKind::Key, i + 7, kSonyV, at, at + length);
                key.duration = 10;
                event.lines.push_back(background);
                event.lines.push_back(key);
                break;
            }
            case 4:
                event.lines.push_back(
                    line(SonyLineKind::Event, i, kSonyA3 | kSonyA4, at, at + length));
                event.lines.push_back(line(SonyLineKind::Sub, i + 1, kSonyV, at, at + length));
                break;
            default:
                event.lines.push_back(line(SonyLineKind::Event, 0, kSonyV, at, at + length));
        }
        // Moves on only after the switch, because all lines of one event share the same start.
        at += length;
    }
    return list;
}

void LayOutAndDraw(benchmark::State& state) {
    // Built before the timed loop, so only layout and drawing are measured.
    const SonyList list = LongList(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const picture::ListPicture laidOut = picture::LayOutList(list, {});
        const std::string svg = picture::DrawSvg(laidOut);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["svg_bytes"] = double(bytes);
    // Counts events, not lines, so the rate stays comparable between the two sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LayOutAndDraw)->Arg(999)->Arg(5000)->Unit(benchmark::kMillisecond);

void LayOutAndDrawWindow(benchmark::State& state) {
    const SonyList list = LongList(5000);
    picture::PictureOptions window;
    // One minute starting ten minutes into the list: frames 126000 to 127800, about 17 events at
    // the average length of 104.5 frames.
    window.from = 30 * 3600 + 30 * 600;
    window.to = 30 * 3600 + 30 * 660;
    for (auto _ : state) {
        const std::string svg = picture::DrawSvg(picture::LayOutList(list, window));
        benchmark::DoNotOptimize(svg.data());
    }
}
BENCHMARK(LayOutAndDrawWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
