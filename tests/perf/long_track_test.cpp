// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A track of more records than a 16-bit position can name is read and written whole.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "editlist/build_driver.h"
#include "editlist/edit_list.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/test_host.h"
#include "timeline/chunks.h"
#include "timeline/sources.h"

namespace {

// Builds a track of 40000 records in the host's chunk tree and checks it at two depths: ReadClip
// on single positions, then BuildEditList through to the decoded EDL. A signed 16-bit position
// ends at 32767, and 40000 cut to 16 bits would become -25536, so a narrowed position shows up as
// a wrong record or a missing one. The fixture lays the tree before each test, and the blocks a
// test takes from the host must be back by TearDown.
constexpr int32_t kRecords = 40000;
constexpr int32_t kFrames = 2;  // each record's length

// Packs 10 bytes, low byte first: the low 16 bits of first16, then two 32-bit values. Payload10(1,
// 10, 12) gives 01 00 0A 00 00 00 0C 00 00 00.
std::vector<uint8_t> Payload10(int32_t first16, int32_t second, int32_t third) {
    std::vector<uint8_t> bytes;
    for (int shift = 0; shift < 16; shift += 8) {
        bytes.push_back(uint8_t(uint32_t(first16) >> shift));
    }
    for (int32_t v : {second, third}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(uint8_t(uint32_t(v) >> shift));
        }
    }
    return bytes;
}

class LongTrackTest : public ::testing::Test {
  protected:
    /// Track B holds kRecords cuts of kFrames frames from frame 10 on, alternately from reels
    /// ONE and TWO, and then, at the last position, a cut from reel LAST over frames 0 to 10.
    void SetUp() override {
        root = host::AddChunk(0, ChunkId("BLOK"), 0, std::vector<uint8_t>(8, 0));
        trackBin = host::AddChunk(root, ChunkId("TRKB"), 0, {});
        clipBin = host::AddChunk(root, ChunkId("CLPB"), 0, {});
        fileBin = host::AddChunk(root, ChunkId("FILB"), 0, {});
        for (int32_t n = 1; n <= 3; ++n) {
            const ChunkHandle file = host::AddChunk(fileBin, ChunkId("FILE"), n, {});
            const std::string reel = n == 1 ? "ONE" : n == 2 ? "TWO" : "LAST";
            host::AddChunk(file, ChunkId("REEL"), 0, {reel.begin(), reel.end()});
            host::AddChunk(clipBin, ChunkId("CLIP"), n, Payload10(n, 0, 0));
        }
        track = host::AddChunk(trackBin, ChunkId("TRAK"), 1, {});
        for (int32_t r = 0; r < kRecords - 1; ++r) {
            // Each out is the next record's in, so the cuts abut; even positions take clip 1, odd
            // ones clip 2.
            host::AddChunk(track, ChunkId("TREC"), 0,
                           Payload10(1 + r % 2, RecordIn(r), RecordIn(r + 1)));
        }
        host::AddChunk(track, ChunkId("TREC"), 0, Payload10(3, 0, 10));
    }

    // Frames pass 16 bits as well: position 32768 starts at 10 + 65536 = 65546.
    static int32_t RecordIn(int32_t position) { return 10 + position * kFrames; }

    void TearDown() override { EXPECT_TRUE(HostBlocksReturned()); }

    TestHost testHost;
    ChunkHandle root = 0, trackBin = 0, clipBin = 0, fileBin = 0, track = 0;
};

TEST_F(LongTrackTest, ClipReaderNamesRecordsPastThe16BitRange) {
    EditList* editList = CreateEditList();
    ASSERT_NE(editList, nullptr);
    editList->recordsPerBlock = 4;
    // The list head stands in as an entry linked to itself both ways, which is the empty circular
    // list; the links must be set before BuildFileList runs.
    auto* head = reinterpret_cast<FileReelEntry*>(&editList->fileList);
    editList->fileList.prev = head;
    editList->fileList.next = head;
    BuildFileList(editList, fileBin);
    // The last position a signed 16-bit number holds, the first it cannot, and 39998, the last cut
    // before the record from reel LAST.
    for (int32_t position : {32767, 32768, kRecords - 2}) {
        SCOPED_TRACE(position);
        EditEvent* event = nullptr;
        ASSERT_EQ(ReadClip(&event, position, CH_V, track, clipBin, fileBin, editList), 0);
        EXPECT_EQ(event->clipRecord, FindChunkAt(ID_TREC, position, track));
        EXPECT_EQ(event->recordIn, RecordIn(position));
        EXPECT_EQ(event->recordOut, RecordIn(position + 1));
        EXPECT_STREQ(event->reelName, position % 2 == 0 ? "ONE" : "TWO");
        ReleaseEvent(editList, event);
    }
    EditEvent* event = nullptr;
    // Positions run from 0 to 39999, so 40000 is one past the end and gives 1 instead of 0.
    EXPECT_EQ(ReadClip(&event, kRecords, CH_V, track, clipBin, fileBin, editList), 1);
    DisposeEditList(editList);
}

TEST_F(LongTrackTest, TheRecordAtTheLastPositionIsLaid) {
    ExportSettings settings{};
    settings.projectName = "LONG";
    settings.rateCode = 1;
    lstrcpy(settings.title, "LONG");
    settings.startTimecode = {0, 0, 1};
    settings.levelNotes = LEVEL_NOTES_NONE;
    settings.audioMode = AUDIO_SEPARATELY;
    const std::string path = (testHost.dir() / "long.EDL").string();
    settings.mainFile = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
    BuildEditList(root, &settings);
    HostCloseFile(settings.mainFile);

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    std::istringstream text(cli::DecodeEdl(bytes, nullptr));
    std::vector<std::string> notes;
    std::string first;
    // Stops at the first line of event 001, so notes holds only the REEL lines printed before it.
    for (std::string line; first.empty() && std::getline(text, line);) {
        if (line.rfind("001 ", 0) == 0) {
            first = line;
        } else if (line.find("REEL ") != std::string::npos) {
            notes.push_back(line);
        }
    }
    // The first event is the last record: reel LAST over the programme's first ten frames.
    EXPECT_NE(first.find("00:00:00:00  00:00:00:10"), std::string::npos) << first;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(" IS LAST"), std::string::npos) << notes[0];
}

}  // namespace
