// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The searches that start from a cursor, and those through a list's index, give the same
// export as the plain walks: the same EDL bytes and the same host allocations, on random
// timelines (odd ones included, their records in any order) and on every example.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "document/loader.h"
#include "editlist/build_driver.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/perf/random_timeline.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"
#include "tracks/track_list.h"

namespace {

constexpr uint32_t kRandomTimelines = 400;

/// How the build searches its lists: walking from an end as PlaceEvent does, from the cursors
/// (indexing a list once the walks grow long), or through an index from the start.
enum class Walks { kPlain, kCursors, kIndexed };

/// What one export left behind: the files and what it asked of the host.
struct Written {
    std::vector<uint8_t> main;
    std::vector<uint8_t> broll;
    int64_t requests = 0;
    int64_t peakBytes = 0;  // above what was live before the export
    int64_t blocksLeft = 0;
    int64_t handlesLeft = 0;
    size_t messages = 0;
    bool indexRefused = false;  // the index was refused memory
};

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> DecodedLines(const std::vector<uint8_t>& bytes) {
    std::istringstream text(cli::DecodeEdl(bytes, nullptr));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

class PlainWalksTest : public ::testing::Test {
  protected:
    void TearDown() override {
        UsePlainListWalks(false);
        UseIndexedListWalks(false);
        RefuseListIndexMemoryAt(0);
        EXPECT_TRUE(HostBlocksReturned());
    }

    Written Export(const host::Document& document, ExportSettings settings, Walks walks,
                   int64_t refuseIndexMemoryAt = 0) {
        host::SetFrameRate(document.frameRate);
        host::SetEffectModules(document.modules);
        const std::string mainPath = (testHost.dir() / "main.EDL").string();
        const std::string brollPath = (testHost.dir() / "broll.EDL").string();
        settings.mainFile = OpenFile(mainPath.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        const bool brollFile = settings.createBroll != 0 && settings.brollSeparate != 0;
        if (brollFile) {
            settings.brollFile = OpenFile(brollPath.c_str(), nullptr, OF_CREATE | OF_READWRITE);
        }
        UsePlainListWalks(walks == Walks::kPlain);
        UseIndexedListWalks(walks == Walks::kIndexed);
        RefuseListIndexMemoryAt(refuseIndexMemoryAt);
        const host::MemoryStats before = host::Memory();
        const size_t shown = host::ShownMessages().size();
        host::ResetPeak();
        BuildEditList(document.root, &settings);
        const host::MemoryStats after = host::Memory();
        const bool indexRefused = ListIndexMemoryWasRefused();
        UsePlainListWalks(false);
        UseIndexedListWalks(false);
        RefuseListIndexMemoryAt(0);
        HostCloseFile(settings.mainFile);
        if (brollFile) {
            HostCloseFile(settings.brollFile);
        }

        Written written;
        written.main = FileBytes(mainPath);
        written.broll = brollFile ? FileBytes(brollPath) : std::vector<uint8_t>{};
        written.requests = after.requests - before.requests;
        written.peakBytes = after.peakBytes - before.liveBytes;
        written.blocksLeft = after.liveBlocks - before.liveBlocks;
        written.handlesLeft = after.liveHandles - before.liveHandles;
        written.messages = host::ShownMessages().size() - shown;
        written.indexRefused = indexRefused;
        return written;
    }

    static void ExpectSame(const Written& plain, const Written& fast, const char* how) {
        SCOPED_TRACE(how);
        if (plain.main != fast.main) {
            EXPECT_EQ(DecodedLines(plain.main), DecodedLines(fast.main));
            ADD_FAILURE() << "the main EDL's bytes differ";
        }
        if (plain.broll != fast.broll) {
            EXPECT_EQ(DecodedLines(plain.broll), DecodedLines(fast.broll));
            ADD_FAILURE() << "the B-roll EDL's bytes differ";
        }
        EXPECT_EQ(plain.requests, fast.requests);
        EXPECT_EQ(plain.peakBytes, fast.peakBytes);
        EXPECT_EQ(plain.messages, fast.messages);
        for (const Written* w : {&plain, &fast}) {
            EXPECT_EQ(w->blocksLeft, 0);
            EXPECT_EQ(w->handlesLeft, 0);
        }
    }

    /// Exports the document through the plain walks, through the cursors and through indexes
    /// from the start, and compares.
    void ExpectSameBothWays(const host::Document& document, const ExportSettings& settings) {
        const Written plain = Export(document, settings, Walks::kPlain);
        ExpectSame(plain, Export(document, settings, Walks::kCursors), "cursors");
        ExpectSame(plain, Export(document, settings, Walks::kIndexed), "indexes");
    }

    static ExportSettings Choices(int16_t frameRate) {
        ExportSettings settings{};
        settings.projectName = "PERF";
        settings.rateCode = frameRate == 25 ? 0 : frameRate == 24 ? 2 : 1;
        lstrcpy(settings.title, "PERF");
        settings.startTimecode = {frameRate * 3600, 0, int8_t(settings.rateCode)};
        settings.levelNotes = LEVEL_NOTES_AUDIO_AND_KEYS;
        settings.audioMode = AUDIO_SEPARATELY;
        return settings;
    }

    TestHost testHost;
};

TEST_F(PlainWalksTest, RandomTimelinesExportAlikeBothWays) {
    for (uint32_t seed = 1; seed <= kRandomTimelines; ++seed) {
        host::ClearChunks();
        const std::string text = RandomTimeline(seed).dump();
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
        const host::Document document = LoadTestDocument(text);
        ExportSettings settings = Choices(document.frameRate);
        RandomChoices(seed, &settings);
        ExpectSameBothWays(document, settings);
        if (HasFailure()) {
            return;  // one timeline's difference is enough to read
        }
    }
}

TEST_F(PlainWalksTest, RandomTimelinesInOtherOrdersExportAlikeBothWays) {
    for (uint32_t seed = 1; seed <= kRandomTimelines; ++seed) {
        host::ClearChunks();
        nlohmann::json timeline = RandomTimeline(seed);
        Reorder(seed, &timeline);
        const std::string text = timeline.dump();
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
        const host::Document document = LoadTestDocument(text);
        ExportSettings settings = Choices(document.frameRate);
        RandomChoices(seed, &settings);
        ExpectSameBothWays(document, settings);
        if (HasFailure()) {
            return;
        }
    }
}

/// The order a document lists a track's records in.
enum class Order { kForwards, kBackwards, kShuffled };

const char* OrderName(Order order) {
    return order == Order::kForwards    ? "in time order"
           : order == Order::kBackwards ? "backwards"
                                        : "shuffled";
}

/// The positions 0 to n - 1 in the order given; a shuffle is the same for the same seed, with
/// every standard library.
std::vector<int32_t> Positions(int32_t n, Order order, uint32_t seed) {
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < n; ++i) {
        positions.push_back(order == Order::kBackwards ? n - 1 - i : i);
    }
    if (order == Order::kShuffled) {
        std::mt19937 engine(seed);
        for (size_t i = positions.size(); i > 1; --i) {
            std::swap(positions[i - 1], positions[engine() % uint32_t(i)]);
        }
    }
    return positions;
}

/// Superimpose tracks of one-frame clips, clip i of track j at frame 2i + 3j, each track listed
/// in the order given: every layer two above another hides it frame for frame, the one between
/// lands in its gaps.
std::string LayeredDocument(int32_t tracks, int32_t clips, Order order) {
    nlohmann::json list = nlohmann::json::array();
    for (int32_t j = 0; j < tracks; ++j) {
        nlohmann::json records = nlohmann::json::array();
        for (const int32_t i : Positions(clips, order, uint32_t(j + 1))) {
            records.push_back(
                {{"clip", 1 + i % 2}, {"in", 2 * i + 3 * j}, {"out", 2 * i + 3 * j + 1}});
        }
        list.push_back({{"key", 4 + j}, {"superimpose", true}, {"records", records}});
    }
    list.push_back({{"key", 0}, {"records", {{{"clip", 1}, {"in", 0}, {"out", 5 * clips}}}}});
    return nlohmann::json{
        {"name", "LAYERS"},
        {"frameRate", 25},
        {"files", {{{"key", 1}, {"reel", "ONE"}}}},
        {"clips", {{{"key", 1}, {"file", 1}}, {{"key", 2}, {"file", 1}, {"sourceIn", 9}}}},
        {"tracks", list}}
        .dump();
}

TEST_F(PlainWalksTest, LayeredSuperimposeTracksExportAlikeBothWaysInAnyOrder) {
    for (const Order order : {Order::kForwards, Order::kBackwards, Order::kShuffled}) {
        for (const int32_t tracks : {2, 3, 5}) {
            SCOPED_TRACE(std::to_string(tracks) + " tracks " + OrderName(order));
            host::ClearChunks();
            const host::Document document = LoadTestDocument(LayeredDocument(tracks, 300, order));
            ExpectSameBothWays(document, Choices(document.frameRate));
        }
    }
}

/// One track of one-frame cuts with a frame between them, listed in the order given. With
/// `reversed`, a record whose in lies after its out comes first: the list's record outs then
/// decrease where it lies.
std::string OneTrack(int32_t records, Order order, bool reversed = false) {
    nlohmann::json list = nlohmann::json::array();
    if (reversed) {
        list.push_back({{"clip", 1}, {"in", 61}, {"out", 40}});
    }
    for (const int32_t i : Positions(records, order, 7)) {
        list.push_back({{"clip", 1}, {"in", 2 * i}, {"out", 2 * i + 1}});
    }
    return nlohmann::json{{"name", "ONE TRACK"},
                          {"frameRate", 25},
                          {"files", {{{"key", 1}, {"reel", "ONE"}}}},
                          {"clips", {{{"key", 1}, {"file", 1}}}},
                          {"tracks", {{{"key", 1}, {"records", list}}}}}
        .dump();
}

/// Track B of cuts after a record whose in lies after its out, so that the main list is not in
/// time order, under two superimpose tracks whose clips overlap: each clip of the lower one
/// leaves a piece hidden under the upper one, to be attached to the main list.
std::string PiecesOverAListOutOfOrder(int32_t cuts, int32_t keys, Order order) {
    nlohmann::json cutList = nlohmann::json::array({{{"clip", 1}, {"in", 61}, {"out", 40}}});
    for (const int32_t i : Positions(cuts, order, 3)) {
        cutList.push_back({{"clip", 1}, {"in", 10 * i}, {"out", 10 * i + 10}});
    }
    nlohmann::json tracks = nlohmann::json::array({{{"key", 1}, {"records", cutList}}});
    for (int32_t j = 0; j < 2; ++j) {
        nlohmann::json clips = nlohmann::json::array();
        for (const int32_t i : Positions(keys, order, uint32_t(4 + j))) {
            clips.push_back({{"clip", 1 + j}, {"in", 4 * i + j}, {"out", 4 * i + j + 2}});
        }
        tracks.push_back({{"key", 4 + j}, {"superimpose", true}, {"records", clips}});
    }
    return nlohmann::json{
        {"name", "PIECES"},
        {"frameRate", 25},
        {"files", {{{"key", 1}, {"reel", "ONE"}}}},
        {"clips", {{{"key", 1}, {"file", 1}}, {{"key", 2}, {"file", 1}, {"sourceIn", 9}}}},
        {"tracks", tracks}}
        .dump();
}

/// The sources of the documents below: two tapes, graphics, and a dissolve module.
nlohmann::json WithSources(const char* name, nlohmann::json tracks, nlohmann::json clips) {
    for (const auto& clip : {nlohmann::json{{"key", 1}, {"file", 1}, {"sourceIn", 300}},
                             nlohmann::json{{"key", 2}, {"file", 2}, {"sourceIn", 900}},
                             nlohmann::json{{"key", 3}, {"file", 3}},
                             nlohmann::json{{"key", 4}, {"file", 1}, {"sourceIn", 5000}},
                             nlohmann::json{{"key", 7}, {"file", 9}}}) {
        clips.push_back(clip);
    }
    return nlohmann::json{{"name", name},
                          {"frameRate", 30},
                          {"files",
                           {{{"key", 1}, {"reel", "TAPE1"}},
                            {{"key", 2}, {"reel", "TAPE2"}},
                            {{"key", 3}, {"reel", "GFX"}},
                            {{"key", 9}, {"module", "XFADE.FX"}}}},
                          {"modules", {{"XFADE.FX", "Cross Dissolve"}}},
                          {"clips", clips},
                          {"tracks", tracks}};
}

nlohmann::json Listed(const std::vector<nlohmann::json>& records, Order order, uint32_t seed) {
    nlohmann::json list = nlohmann::json::array();
    for (const int32_t i : Positions(int32_t(records.size()), order, seed)) {
        list.push_back(records[size_t(i)]);
    }
    return list;
}

/// Two key tracks whose clips overlap, every other clip with levels, over one background.
std::string KeysOverABackground(int32_t keys, Order order) {
    nlohmann::json tracks = {
        {{"key", 0}, {"records", {{{"clip", 1}, {"in", 0}, {"out", 10 * keys + 20}}}}}};
    for (int32_t j = 0; j < 2; ++j) {
        std::vector<nlohmann::json> clips;
        for (int32_t i = 0; i < keys; ++i) {
            nlohmann::json key = {{"clip", 3},
                                  {"in", 10 * i + 3 * j},
                                  {"out", 10 * i + 3 * j + 6},
                                  {"keyType", 3 + j}};
            if (i % 2 == 0) {
                key["levels"] = {{"points", {{0, 0}, {2, 10}, {6, 0}}}};
            }
            clips.push_back(key);
        }
        tracks.push_back({{"key", 4 + j},
                          {"superimpose", true},
                          {"records", Listed(clips, order, uint32_t(j + 1))}});
    }
    return WithSources("KEYS", tracks, nlohmann::json::array()).dump();
}

/// Cuts alternating between A and B with a dissolve or a wipe into each, and with `keyed` a key
/// over each transition.
std::string TransitionsBetweenCuts(int32_t cuts, Order order, bool keyed) {
    std::vector<nlohmann::json> picture[2];
    std::vector<nlohmann::json> items;
    std::vector<nlohmann::json> keys;
    for (int32_t i = 0; i < cuts; ++i) {
        picture[i % 2].push_back({{"clip", 1 + i % 2}, {"in", 20 * i}, {"out", 20 * i + 25}});
        if (i > 0) {
            items.push_back(
                {{"clip", 7},
                 {"in", 20 * i},
                 {"out", 20 * i + 5},
                 {"effect",
                  {{"code", i % 3 != 0 ? "DISS" : "WI05"}, {"direction", i % 2 != 0 ? 0 : 1}}}});
        }
        keys.push_back({{"clip", 3}, {"in", 20 * i + 3}, {"out", 20 * i + 10}, {"keyType", 3}});
    }
    nlohmann::json tracks = {{{"key", 0}, {"records", Listed(picture[0], order, 1)}},
                             {{"key", 1}, {"records", Listed(picture[1], order, 2)}},
                             {{"key", 3}, {"records", Listed(items, order, 3)}}};
    if (keyed) {
        tracks.push_back({{"key", 4}, {"superimpose", true}, {"records", Listed(keys, order, 4)}});
    }
    return WithSources("TRANSITIONS", tracks, nlohmann::json::array()).dump();
}

/// Cuts alternating between A and B, sound that partners each cut, and a second sound track
/// with levels overlapping the cuts on other channels.
std::string PictureWithSound(int32_t cuts, Order order) {
    std::vector<nlohmann::json> picture[2];
    std::vector<nlohmann::json> partners;
    std::vector<nlohmann::json> music;
    for (int32_t i = 0; i < cuts; ++i) {
        picture[i % 2].push_back({{"clip", 1 + i % 2}, {"in", 10 * i}, {"out", 10 * i + 10}});
        partners.push_back({{"clip", 1 + i % 2}, {"in", 10 * i}, {"out", 10 * i + 10}});
        music.push_back({{"clip", 4},
                         {"in", 10 * i + 5},
                         {"out", 10 * i + 13},
                         {"levels", {{"points", {{0, 0}, {4, 10}, {8, 0}}}}}});
    }
    nlohmann::json tracks = {
        {{"key", 0}, {"records", Listed(picture[0], order, 1)}},
        {{"key", 1}, {"records", Listed(picture[1], order, 2)}},
        {{"key", 6}, {"audio", {{"channels", 3}}}, {"records", Listed(partners, order, 3)}},
        {{"key", 7}, {"audio", {{"channels", 12}}}, {"records", Listed(music, order, 4)}}};
    return WithSources("SOUND", tracks, nlohmann::json::array()).dump();
}

/// One picture cut under the clips of two sound tracks that it has no channels for: with audio
/// following video, every clip becomes an event of its own after the cut.
std::string SoundUnderOneCut(int32_t clips, Order order) {
    std::vector<nlohmann::json> sound[2];
    for (int32_t i = 0; i < clips; ++i) {
        sound[0].push_back({{"clip", 4}, {"in", 10 * i}, {"out", 10 * i + 5}});
        sound[1].push_back({{"clip", 4}, {"in", 10 * i + 5}, {"out", 10 * i + 9}});
    }
    nlohmann::json tracks = {
        {{"key", 0}, {"records", {{{"clip", 1}, {"in", 0}, {"out", 10 * clips}}}}},
        {{"key", 6}, {"audio", {{"channels", 3}}}, {"records", Listed(sound[0], order, 1)}},
        {{"key", 7}, {"audio", {{"channels", 12}}}, {"records", Listed(sound[1], order, 2)}}};
    return WithSources("UNDER ONE CUT", tracks, nlohmann::json::array()).dump();
}

/// Cuts alternating between A and B, each under a key of its own clip from the cut's reel: every
/// key needs a dub to the B reel.
std::string KeysToDub(int32_t cuts, Order order) {
    std::vector<nlohmann::json> picture[2];
    std::vector<nlohmann::json> keys;
    nlohmann::json clips = nlohmann::json::array();
    for (int32_t i = 0; i < cuts; ++i) {
        picture[i % 2].push_back({{"clip", 1 + i % 2}, {"in", 10 * i}, {"out", 10 * i + 10}});
        clips.push_back({{"key", 100 + i}, {"file", 1 + i % 2}, {"sourceIn", 7 * i}});
        keys.push_back(
            {{"clip", 100 + i}, {"in", 10 * i + 2}, {"out", 10 * i + 7}, {"keyType", 3}});
    }
    nlohmann::json tracks = {
        {{"key", 0}, {"records", Listed(picture[0], order, 1)}},
        {{"key", 1}, {"records", Listed(picture[1], order, 2)}},
        {{"key", 4}, {"superimpose", true}, {"records", Listed(keys, order, 3)}}};
    return WithSources("DUBS", tracks, clips).dump();
}

TEST_F(PlainWalksTest, KeysTransitionsSoundAndDubsExportAlikeBothWaysInAnyOrder) {
    for (const Order order : {Order::kForwards, Order::kBackwards, Order::kShuffled}) {
        const std::pair<const char*, std::string> documents[] = {
            {"keys over a background", KeysOverABackground(30, order)},
            {"transitions", TransitionsBetweenCuts(40, order, false)},
            {"keys over transitions", TransitionsBetweenCuts(30, order, true)},
            {"picture with sound", PictureWithSound(30, order)},
            {"sound under one cut", SoundUnderOneCut(40, order)},
            {"keys to dub", KeysToDub(30, order)},
        };
        for (const auto& [name, text] : documents) {
            const bool sound = text.find("audio") != std::string::npos;
            for (int16_t mode = sound ? AUDIO_FOLLOWS_VIDEO : AUDIO_SEPARATELY;
                 mode <= (sound ? AUDIO_AT_END : AUDIO_SEPARATELY); ++mode) {
                SCOPED_TRACE(std::string(name) + " " + OrderName(order) + " audio mode " +
                             std::to_string(mode));
                host::ClearChunks();
                const host::Document document = LoadTestDocument(text);
                ExportSettings settings = Choices(document.frameRate);
                settings.audioMode = mode;
                settings.createBroll = 1;
                settings.brollSeparate = uint8_t(mode % 2);
                ExpectSameBothWays(document, settings);
            }
        }
    }
}

TEST_F(PlainWalksTest, WhenTheIndexIsRefusedMemoryTheWalksGiveTheSameExport) {
    const std::string documents[] = {OneTrack(200, Order::kShuffled, true),
                                     LayeredDocument(3, 150, Order::kShuffled),
                                     PiecesOverAListOutOfOrder(100, 100, Order::kShuffled)};
    for (const std::string& text : documents) {
        host::ClearChunks();
        const host::Document document = LoadTestDocument(text);
        const ExportSettings settings = Choices(document.frameRate);
        const Written plain = Export(document, settings, Walks::kPlain);
        for (const int64_t refused : {1, 2, 3, 5, 8, 13, 40, 120, 400}) {
            SCOPED_TRACE("the index's request " + std::to_string(refused) + " refused");
            const Written indexed = Export(document, settings, Walks::kIndexed, refused);
            EXPECT_TRUE(indexed.indexRefused);
            ExpectSame(plain, indexed, "indexes");
        }
    }
}

TEST_F(PlainWalksTest, RecordsInAnyOrderCostSearchStepsInProportionToTheirNumber) {
    struct Case {
        const char* name;
        std::string document;
        int64_t records;
        int16_t audioMode = AUDIO_SEPARATELY;
    };
    const Case cases[] = {
        {"a track listed backwards", OneTrack(3000, Order::kBackwards), 3000},
        {"a track shuffled", OneTrack(2000, Order::kShuffled), 2000},
        {"a track backwards after a reversed record", OneTrack(2000, Order::kBackwards, true),
         2001},
        {"a track shuffled after a reversed record", OneTrack(2000, Order::kShuffled, true), 2001},
        {"layered tracks listed backwards", LayeredDocument(4, 1000, Order::kBackwards), 4000},
        {"layered tracks in time order", LayeredDocument(4, 1000, Order::kForwards), 4000},
        {"layered tracks shuffled", LayeredDocument(4, 500, Order::kShuffled), 2000},
        {"pieces over a list out of order", PiecesOverAListOutOfOrder(1000, 500, Order::kForwards),
         2001},
        {"pieces over a list out of order, shuffled",
         PiecesOverAListOutOfOrder(1000, 500, Order::kShuffled), 2001},
        {"sound under one cut, following video", SoundUnderOneCut(300, Order::kForwards), 601,
         AUDIO_FOLLOWS_VIDEO},
        {"sound under one cut, shuffled, following video", SoundUnderOneCut(300, Order::kShuffled),
         601, AUDIO_FOLLOWS_VIDEO},
        {"keys over a background, shuffled", KeysOverABackground(300, Order::kShuffled), 601},
        {"keys over a background, backwards", KeysOverABackground(300, Order::kBackwards), 601},
        {"keys over transitions, shuffled", TransitionsBetweenCuts(200, Order::kShuffled, true),
         599},
        {"keys to dub, shuffled", KeysToDub(300, Order::kShuffled), 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ClearChunks();
        const host::Document document = LoadTestDocument(c.document);
        ExportSettings settings = Choices(document.frameRate);
        settings.audioMode = c.audioMode;
        settings.createBroll = 1;
        int64_t steps[2] = {};
        for (const bool plain : {true, false}) {
            const int64_t before = SearchSteps();
            Export(document, settings, plain ? Walks::kPlain : Walks::kCursors);
            steps[plain ? 1 : 0] = SearchSteps() - before;
        }
        // The plain walks cross most of a list for each record; the cursors a few elements, or
        // a few levels of an index.
        EXPECT_GT(steps[1], c.records * c.records / 8);
        EXPECT_LT(steps[0], c.records * 40);
    }
}

TEST_F(PlainWalksTest, ExamplesExportAlikeBothWaysInEveryAudioMode) {
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EXSONY_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        ++examples;
        for (int16_t mode = AUDIO_FOLLOWS_VIDEO; mode <= AUDIO_AT_END; ++mode) {
            for (uint8_t broll = 0; broll <= 1; ++broll) {
                SCOPED_TRACE(entry.path().filename().string() + " audio mode " +
                             std::to_string(mode) + (broll != 0 ? " with B-roll" : ""));
                host::ClearChunks();
                const host::Document document = host::LoadDocument(entry.path().string());
                ExportSettings settings = Choices(document.frameRate);
                settings.audioMode = mode;
                settings.createBroll = broll;
                ExpectSameBothWays(document, settings);
            }
        }
    }
    EXPECT_GE(examples, 6);  // audio, broll, demo, film, keys, pal
}

}  // namespace
