// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Source files with reel names and tape starts, clips read into events, speed-changed offsets.

#include "timeline/sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editlist/edit_list.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"
#include "timeline/chunks.h"

namespace {

// Checks how a file bin becomes a list of reel entries and how track records become events whose
// source offsets are then corrected for speed. Load parses a JSON document, keeps its three bins
// and builds the file list; Read works with those bins and that list, so Load has to come first.
// ClipSpeedsTest builds on this by putting two read events on the main list for ApplyClipSpeeds.
// Teardown disposes the edit list before it checks that the host got its blocks back.
class SourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        editList = CreateEditList();
        ASSERT_NE(editList, nullptr);
        editList->recordsPerBlock = 16;
        // The fileList member itself, viewed as an entry, is the head of the circular list, so an
        // empty list points at itself both ways. Entries() ends its walk on this same address.
        auto* head = reinterpret_cast<FileReelEntry*>(&editList->fileList);
        editList->fileList.prev = head;
        editList->fileList.next = head;
        MakeEmptyChain(&editList->bList);
    }
    void TearDown() override {
        host::RefuseAbove(-1);
        DisposeEditList(editList);
        EXPECT_TRUE(HostBlocksReturned());
    }

    /// Loads a document and builds the file list from its file bin.
    void Load(const std::string& json) {
        const host::Document document = LoadTestDocument(json);
        trackBin = FindChunkByKey(ID_TRKB, 0, document.root);
        clipBin = FindChunkByKey(ID_CLPB, 0, document.root);
        fileBin = FindChunkByKey(ID_FILB, 0, document.root);
        BuildFileList(editList, fileBin);
    }

    std::vector<FileReelEntry*> Entries() {
        std::vector<FileReelEntry*> entries;
        auto* head = reinterpret_cast<FileReelEntry*>(&editList->fileList);
        for (FileReelEntry* e = editList->fileList.next; e != head; e = e->next) {
            entries.push_back(e);
        }
        return entries;
    }

    std::vector<std::string> ReelNames() {
        std::vector<std::string> names;
        for (FileReelEntry* e : Entries()) {
            names.emplace_back(e->reelName);
        }
        return names;
    }

    /// Reads the record at `position` of the track at track position `track`.
    EditEvent* Read(int16_t position, int32_t track = 0, uint16_t channels = CH_V) {
        EditEvent* event = nullptr;
        EXPECT_EQ(ReadClip(&event, position, channels, FindChunkAt(ID_TRAK, track, trackBin),
                           clipBin, fileBin, editList),
                  0);
        return event;
    }

    TestHost testHost;
    EditList* editList = nullptr;
    ChunkHandle trackBin = 0;
    ChunkHandle clipBin = 0;
    ChunkHandle fileBin = 0;
};

// A name ends at its first space or after 15 characters: "Reel Two" gives "REEL", and the 16
// letters A to P lose the P. The é comes out as the single byte C9, Latin-1 for É; the R after it
// is no hex digit, so the escape ends there.
TEST_F(SourcesTest, ReelNamesKeepTextBeforeASpaceUpToFifteenCharactersInUpperCase) {
    Load(R"({ "frameRate": 30, "files": [
        { "key": 1, "reel": "tape1" },
        { "key": 2, "reel": "Reel Two" },
        { "key": 3, "reel": "ABCDEFGHIJKLMNOP" },
        { "key": 4, "reel": "ABCDEFGHIJKLMNO" },
        { "key": 5, "reel": "caméra" },
        { "key": 6, "reel": "B-7 " } ] })");
    EXPECT_EQ(ReelNames(), (std::vector<std::string>{"TAPE1", "REEL", "ABCDEFGHIJKLMNO",
                                                     "ABCDEFGHIJKLMNO", "CAM\xC9RA", "B-7"}));
}

TEST_F(SourcesTest, UnnamedFilesAreNumberedInPositionOrder) {
    // No "REEL", an empty one and one that starts with a space are all unnamed; a named file
    // between them does not advance the counter.
    Load(R"({ "frameRate": 30, "files": [
        { "key": 1 },
        { "key": 2, "reel": "" },
        { "key": 3, "reel": "NAMED" },
        { "key": 4, "reel": " LEAD" } ] })");
    EXPECT_EQ(ReelNames(), (std::vector<std::string>{"UND001", "UND002", "NAMED", "UND003"}));
}

// The name stays six characters long: the number has at least three digits and overwrites the end,
// so 42 gives "UND042", while 1000 takes the place of the D too and gives "UN1000".
TEST_F(SourcesTest, UnnamedCounterIsWrittenOverTheLastCharacters) {
    std::string files;
    for (int i = 1; i <= 1000; ++i) {
        files += (i > 1 ? "," : "") + std::string(R"({ "key": )") + std::to_string(i) + " }";
    }
    Load(R"({ "frameRate": 30, "files": [ )" + files + " ] }");
    const std::vector<std::string> names = ReelNames();
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names[0], "UND001");
    EXPECT_EQ(names[41], "UND042");
    EXPECT_EQ(names[99], "UND100");
    EXPECT_EQ(names[999], "UN1000");
}

// 65538 is 0x10002, so its low 16 bits give file number 2. One hour at 30 frames a second is 3600
// * 30 = 108000 frames. A file without a tape start gets -1, which cannot be confused with a start
// at frame 0.
TEST_F(SourcesTest, EntriesKeepTheLowKeyBitsTheFileAndItsTapeStart) {
    Load(R"({ "frameRate": 30, "files": [
        { "key": 65538, "reel": "A", "tapeStart": "01:00:00:00" },
        { "key": 3, "reel": "B",
          "tapeStart": { "frames": 1234, "dropFrame": true, "rateCode": 1 } },
        { "key": 4, "reel": "C" } ] })");
    const std::vector<FileReelEntry*> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->fileNumber, 2);
    EXPECT_EQ(entries[0]->fileChunk, FindChunkAt(ID_FILE, 0, fileBin));
    EXPECT_EQ(entries[0]->tapeStart.frames, 108000);
    EXPECT_EQ(entries[1]->tapeStart.frames, 1234);
    EXPECT_EQ(entries[1]->tapeStart.dropFrame, 1);
    EXPECT_EQ(entries[1]->tapeStart.rateCode, 1);
    EXPECT_EQ(entries[2]->tapeStart.frames, -1);
}

TEST_F(SourcesTest, RefusedEntryEndsTheFileList) {
    // Has to come before Load, which builds the list. The second entry is refused, and file 3 is
    // not added after it: the list ends there instead of skipping a file.
    host::RefuseRequest(2);
    Load(R"({ "frameRate": 30, "files": [ { "key": 1 }, { "key": 2 }, { "key": 3 } ] })");
    EXPECT_EQ(ReelNames(), (std::vector<std::string>{"UND001"}));
}

// The records are one case each for ReadClip, by position: a clip without speed, one with speed 50
// and a negative key, one whose file 9 does not exist, and clip number 99, which no clip has. Key
// 131073 is 2 * 65536 + 1, so both files have the file number 1.
constexpr const char* kClipDocument = R"({ "frameRate": 25,
    "files": [ { "key": 1, "reel": "TAPE1", "tapeStart": "10:00:00:00" },
               { "key": 131073, "reel": "HIGH" } ],
    "clips": [ { "key": 7, "file": 1, "sourceIn": 300 },
               { "key": -2, "file": 1, "sourceIn": 40, "speed": 50 },
               { "key": 8, "file": 9, "sourceIn": 10 } ],
    "tracks": [ { "key": 5, "records": [
        { "clip": 7, "in": 100, "out": 160 },
        { "clip": -2, "in": 200, "out": 260 },
        { "clip": 8, "in": 300, "out": 310 },
        { "clip": 99, "in": 400, "out": 420 } ] } ] })";

TEST_F(SourcesTest, ClipEventCarriesRecordClipAndFileFields) {
    Load(kClipDocument);
    const ChunkHandle track = FindChunkAt(ID_TRAK, 0, trackBin);
    EditEvent* event = Read(0, 0, CH_A1 | CH_A2);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->clipRecord, FindChunkAt(ID_TREC, 0, track));
    EXPECT_EQ(event->recordIn, 100);
    EXPECT_EQ(event->recordOut, 160);
    EXPECT_EQ(event->channels, CH_A1 | CH_A2);
    EXPECT_EQ(event->trackKey, 5);
    EXPECT_EQ(event->clipNumber, 7);
    // Record time minus source time, here -200: record frame 100 minus the offset gives back
    // source frame 300.
    EXPECT_EQ(event->sourceOffset, 100 - 300);
    EXPECT_EQ(event->speed, 0);
    EXPECT_EQ(event->clipSourceIn, 0);
    EXPECT_EQ(event->fileChunk, FindChunkAt(ID_FILE, 0, fileBin));
    EXPECT_STREQ(event->reelName, "TAPE1");
    EXPECT_EQ(event->tapeStart.frames, 10 * 3600 * 25);
    EXPECT_EQ(event->prev, nullptr);  // not linked anywhere
    EXPECT_TRUE(ChainEmpty(&event->subEvents));
}

TEST_F(SourcesTest, ClipWithSpeedKeepsItsSourceIn) {
    Load(kClipDocument);
    EditEvent* event = Read(1);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->clipNumber, -2);  // found by the sign-extended key
    EXPECT_EQ(event->speed, 50);
    EXPECT_EQ(event->clipSourceIn, 40);
    EXPECT_EQ(event->sourceOffset, 200 - 40);
    // Two keys that differ only above bit 15 name the same file number: the first wins.
    EXPECT_STREQ(event->reelName, "TAPE1");
}

TEST_F(SourcesTest, ClipOrFileThatIsMissingGivesAnEventWithoutSource) {
    Load(kClipDocument);
    struct Case {
        const char* name;
        int16_t position;
        int32_t sourceOffset;
    };
    // With file 9 missing, the clip is still found and its sourceIn of 10 gives an offset of 290.
    // With clip 99 missing there is no source start to subtract, and the offset stays 0 instead of
    // 400.
    const Case cases[] = {{"file number without a file", 2, 300 - 10},
                          {"clip number without a clip", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditEvent* event = Read(c.position);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->fileChunk, 0);
        EXPECT_STREQ(event->reelName, "");
        EXPECT_EQ(event->tapeStart.frames, -1);
        EXPECT_EQ(event->sourceOffset, c.sourceOffset);
        EXPECT_NE(event->clipRecord, 0);
    }
}

TEST_F(SourcesTest, NoRecordOrNoStoreRecordMakesNoEvent) {
    Load(kClipDocument);
    const ChunkHandle track = FindChunkAt(ID_TRAK, 0, trackBin);
    EditEvent* untouched = reinterpret_cast<EditEvent*>(&editList->bList);
    EditEvent* event = untouched;
    EXPECT_EQ(ReadClip(&event, 4, CH_V, track, clipBin, fileBin, editList), 1);
    EXPECT_EQ(event, untouched);

    // Set after Load, which needs memory for the file entries. Position 0 does have a record, so
    // this failure comes from the store having no event to give.
    host::RefuseAbove(0);
    EXPECT_EQ(ReadClip(&event, 0, CH_V, track, clipBin, fileBin, editList), 1);
    EXPECT_EQ(event, untouched);
}

/// Reads the two clips of a one-track timeline and lays them on the main list.
class ClipSpeedsTest : public SourcesTest {
  protected:
    // Speed 0 leaves the "speed" key out of the document. Both records use the same clip, so the
    // offsets as read are 100 - 40 = 60 and 300 - 40 = 260. ReadClip does not link its events, so
    // they are put on the main list here for ApplyClipSpeeds to find.
    void LoadClips(int16_t speed) {
        std::string rate = speed == 0 ? "" : R"(, "speed": )" + std::to_string(speed);
        Load(R"({ "frameRate": 30, "files": [ { "key": 1, "reel": "R" } ],
            "clips": [ { "key": 1, "file": 1, "sourceIn": 40 )" +
             rate + R"( } ],
            "tracks": [ { "key": 1, "records": [ { "clip": 1, "in": 100, "out": 200 },
                                                 { "clip": 1, "in": 300, "out": 340 } ] } ] })");
        first = Read(0);
        second = Read(1);
        InsertAfter(first, ChainHead(&editList->bList));
        InsertAfter(second, first);
    }

    EditEvent* first = nullptr;
    EditEvent* second = nullptr;
};

TEST_F(ClipSpeedsTest, HalfSpeedClipPlaysHalfItsSourceTime) {
    LoadClips(50);
    ApplyClipSpeeds(&editList->bList);
    // (100 - 100 - 40) * 50 / 100 + 100: source time 20 at record 100, half of 40.
    EXPECT_EQ(first->sourceOffset, 80);
    EXPECT_EQ(second->sourceOffset, (300 - 300 - 40) * 50 / 100 + 300);
}

TEST_F(ClipSpeedsTest, TrimmedEventIsMeasuredFromItsTrackRecord) {
    LoadClips(50);
    first->recordIn = 130;  // cut by a later edit; the track record still starts at 100
    ApplyClipSpeeds(&editList->bList);
    // This is -35 + 130 = 95. The source time at record 130 is then 130 - 95 = 35, half of the 40
    // frames of sourceIn plus the 30 cut away.
    EXPECT_EQ(first->sourceOffset, (100 - 130 - 40) * 50 / 100 + 130);
}

class UnchangedSpeedTest : public ClipSpeedsTest, public ::testing::WithParamInterface<int16_t> {};

// At speed 100 the formula gives -40 * 100 / 100 + 100 = 60, the offset as read. Speed 0 put into
// it would give 100, so 0 has to count as normal speed.
TEST_P(UnchangedSpeedTest, OffsetsOfUntrimmedClipsStayAsRead) {
    LoadClips(GetParam());
    ApplyClipSpeeds(&editList->bList);
    EXPECT_EQ(first->sourceOffset, 100 - 40);
    EXPECT_EQ(second->sourceOffset, 300 - 40);
}

INSTANTIATE_TEST_SUITE_P(NormalAndFull, UnchangedSpeedTest,
                         ::testing::Values(int16_t(0), int16_t(100)));

TEST_F(ClipSpeedsTest, KeyOutgoingAndSubEventsAreFixedToo) {
    LoadClips(200);
    // The second clip stands in as the key, the outgoing side and a sub-event of the first.
    UnlinkEvent(ChainHead(&editList->bList), second);
    EditEvent* outgoing = NewEvent(editList);
    EditEvent* sub = NewEvent(editList);
    EditEvent* black = NewEvent(editList);
    CopyEvent(outgoing, second);
    CopyEvent(sub, second);
    black->clipRecord = kBlack;  // normal speed: left alone
    black->sourceOffset = 5;
    first->keyEvent = second;
    InsertAfter(sub, ChainHead(&first->subEvents));
    InsertAfter(black, sub);
    TransitionRecord transition{};
    transition.start = 90;
    transition.outgoing = outgoing;
    first->transition = &transition;

    ApplyClipSpeeds(&editList->bList);
    EXPECT_EQ(first->sourceOffset, (100 - 100 - 40) * 2 + 100);
    EXPECT_EQ(second->sourceOffset, (300 - 300 - 40) * 2 + 300);
    // The outgoing side is measured from the transition's start, 90, and not from its own recordIn
    // of 300: 170 * 2 + 90 = 430.
    EXPECT_EQ(outgoing->sourceOffset, (300 - 40 - 90) * 2 + 90);
    EXPECT_EQ(sub->sourceOffset, (300 - 300 - 40) * 2 + 300);
    EXPECT_EQ(black->sourceOffset, 5);
    // The transition is a local variable, so first must let go of it before teardown runs.
    first->transition = nullptr;
}

}  // namespace
