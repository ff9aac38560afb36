// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The EDL document: leader, creator, title, notes, header, block line, events, trailer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editlist/edit_list.h"
#include "edl/document.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/edl/edl_fixture.h"

namespace {

using Lines_ = std::vector<std::string>;
// Has to stay above kCreator, which is built from it: constants in one source file are initialised
// in the order they are written.
const std::string kIndent(10, ' ');
const std::string kCreator = kIndent + "@CREATED BY TOVAK VELLANOR 4.0";
const std::string kHeader =
    "EDT REL MODE  TYP P S   T     P-VTR IN     P-VTR OUT    R-VTR IN     R-VTR OUT";
// Lines gives runs of zero bytes as readable text, so expected documents can be written as plain
// strings. This one stands for the 80 zeros at either end, kGroupEnd for the single zero that
// closes a group.
const std::string kLeader = "<leader: 80 zero bytes>";
const std::string kGroupEnd = "<group end>";

class DocumentTest : public EdlFixture {
  protected:
    /// Writes the document into a fresh main file and returns its bytes.
    std::vector<uint8_t> WriteDocument() {
        settings_.mainFile = OpenOutput("main.edl");
        // Writing changes its input: the title is stored back in upper case and black can absorb a
        // filler. A second call on the same list therefore starts from what the first one left.
        WriteEdlDocument(&list_->bList, &settings_, list_);
        return CloseAndRead(settings_.mainFile);
    }
    Lines_ DocumentLines() { return Lines(WriteDocument()); }

    // The source starts at 01:00:00:00 with no offset, so the play-back times of a cut begin there
    // wherever it lies on the record side.
    EditEvent* Cut(ChunkHandle clip, const char* reel, int32_t in, int32_t out) {
        EditEvent* event = Main(clip, in, out);
        Source(event, reel, Tc(1, 0, 0, 0), 0);
        return event;
    }

    /// The lines from the first one equal to `from` up to, not including, `to`.
    static Lines_ Between(const Lines_& lines, const std::string& from, const std::string& to) {
        // The search for the end starts at the first match, so earlier lines equal to it do not
        // matter. A missing start gives an empty result and a missing end runs to the last line,
        // which is why callers check the size before indexing.
        auto begin = std::find(lines.begin(), lines.end(), from);
        auto end = std::find(begin, lines.end(), to);
        return Lines_(begin, end);
    }
};

TEST_F(DocumentTest, OneCutFromTape1TitledDemo) {
    std::strcpy(settings_.title, "demo");
    EditEvent* cut = Main(1, 0, 150);
    // At 30 frames a second the offset of 300 frames is 10 seconds, so play-back runs from
    // 01:00:10:00, and the 150 frames of the cut end it at 01:00:15:00. The record side starts at
    // 01:00:00:00 and ends at 01:00:05:00.
    Source(cut, "TAPE1", Tc(1, 0, 0, 0), 300);

    // Compared byte for byte, so blank lines, the trailing space of the event line and the zero
    // bytes are all fixed here; most other tests look at decoded lines.
    EdlBytes expected;
    expected.Zeros(80)
        .LineEnd()
        .Indented("@CREATED BY TOVAK VELLANOR 4.0")
        .Indented("TITLE: DEMO")
        .Indented("REEL 001 IS TAPE1")
        .Line(kHeader)
        .LineEnd()
        .Line("BLOCK 001")
        .Zeros(1)
        .Line("001 001 V     C              01:00:10:00  01:00:15:00  01:00:00:00  01:00:05:00 ")
        .Zeros(1)
        .LineEnd()
        .LineEnd()
        .LineEnd()
        .Zeros(80);
    EXPECT_EQ(WriteDocument(), expected.bytes());
    EXPECT_STREQ(settings_.title, "DEMO");  // stored back upper-cased
}

TEST_F(DocumentTest, EmptyMainListHasOnlyTheFrame) {
    // Without events the title, header and block line are left out as well, but the three blank
    // lines before the trailer remain.
    EXPECT_EQ(DocumentLines(), (Lines_{kLeader, "", kCreator, "", "", "", kLeader}));
}

TEST_F(DocumentTest, TitleIsCutAt70OrUntitled) {
    struct Case {
        std::string title;
        std::string line;
    };
    // The first title is longer than the limit, so 100 letters come out as 70; the limit covers
    // the title text and not the word before it.
    const Case kCases[] = {
        {std::string(100, 'x'), "TITLE: " + std::string(70, 'X')},
        {"", "TITLE: UNTITLED"},
        {"My Show", "TITLE: MY SHOW"},
    };
    for (const Case& c : kCases) {
        std::strcpy(settings_.title, c.title.c_str());
        Cut(1, "TAPE1", 0, 30);
        Lines_ lines = DocumentLines();
        ASSERT_GE(lines.size(), 4u);
        // The title is the fourth line, after the leader, a blank line and the creator.
        EXPECT_EQ(lines[3], kIndent + c.line);
        // Removes this case's cut, so the next case again writes a list with a single event.
        TakeFirst(ChainHead(&list_->bList));
    }
}

TEST_F(DocumentTest, FirstEventsTransitionComesBeforeTheHeader) {
    host::SetEffectModules({{"XFADE.FX", "Cross Dissolve"}});
    ChunkHandle effect = host::AddChunk(0, ChunkId("FILE"), 9, {});
    // The file name carries its closing zero byte, and it matches the module registered above,
    // whose display name then appears in upper case in the effects note.
    host::AddChunk(effect, ChunkId("DOSF"), 0, {'X', 'F', 'A', 'D', 'E', '.', 'F', 'X', 0});
    // The outgoing clip is not on the main list. The document reaches it only through the
    // transition, yet it still gets a reel number, and the lower one.
    EditEvent* left = Loose(1, 0, 30);
    Source(left, "TAPEA", Tc(1, 0, 0, 0), 0);
    EditEvent* into = Cut(2, "TAPEB", 0, 90);
    // The 30-frame dissolve shows as 01:00 on the second event line. The outgoing reel gets a line
    // of no length, with equal in and out times, and both lines carry event number 001.
    Transition(into, "DISS", 0, 30, left)->effectFile = effect;

    Lines_ lines = DocumentLines();
    EXPECT_EQ(lines, (Lines_{
                         kLeader,
                         "",
                         kCreator,
                         kIndent + "TITLE: UNTITLED",
                         kIndent + "REEL 001 IS TAPEA",
                         kIndent + "REEL 002 IS TAPEB",
                         kIndent + "EFFECTS NAME IS CROSS DISSOLVE",
                         "001 001 V     C              01:00:00:00  01:00:00:00  01:00:00:00  "
                         "01:00:00:00 ",
                         kHeader,
                         "",
                         "BLOCK 001",
                         kGroupEnd,
                         "001 002 V     D        01:00 01:00:00:00  01:00:03:00  01:00:00:00  "
                         "01:00:03:00 ",
                         kGroupEnd,
                         "",
                         "",
                         "",
                         kLeader,
                     }));
}

TEST_F(DocumentTest, LaterNotesFollowThePreviousGroupEnd) {
    Cut(1, "TAPEA", 0, 30);
    Cut(2, "TAPEB", 30, 60);
    Lines_ lines = DocumentLines();
    Lines_ tail = Between(lines, "BLOCK 001", "");
    // Block line, group end, first event, group end, reel note, second event, group end: seven
    // lines up to the first blank one.
    ASSERT_EQ(tail.size(), 7u);
    EXPECT_EQ(tail[1], kGroupEnd);
    EXPECT_EQ(tail[2].substr(0, 8), "001 001 ");
    EXPECT_EQ(tail[3], kGroupEnd);
    // Only the first event's notes stand above the header. This one follows the group end of event
    // 1 and directly precedes the event it belongs to.
    EXPECT_EQ(tail[4], kIndent + "REEL 002 IS TAPEB");
    EXPECT_EQ(tail[5].substr(0, 8), "002 002 ");
    EXPECT_EQ(tail[6], kGroupEnd);
}

TEST_F(DocumentTest, BlackTakesInTheFillerRightAfterIt) {
    struct Case {
        std::vector<ChunkHandle> clips;  // each 30 frames long, back to back
        Lines_ events;                   // number, reel, record in and out of each event line
    };
    // Only one filler is taken in, and only when it follows the black. In the first case black
    // 0-30 and filler 30-60 become one line ending at 01:00:02:00; with two fillers the second
    // keeps its own BLK line, and a filler ahead of the black stays separate.
    const Case kCases[] = {
        {{kBlack, 0, 5}, {"001 BLK 01:00:00:00 01:00:02:00", "002 001 01:00:02:00 01:00:03:00"}},
        {{kBlack, 5}, {"001 BLK 01:00:00:00 01:00:01:00", "002 001 01:00:01:00 01:00:02:00"}},
        {{kBlack}, {"001 BLK 01:00:00:00 01:00:01:00"}},
        {{kBlack, 0, 0}, {"001 BLK 01:00:00:00 01:00:02:00", "002 BLK 01:00:02:00 01:00:03:00"}},
        {{0, kBlack}, {"001 BLK 01:00:00:00 01:00:01:00", "002 BLK 01:00:01:00 01:00:02:00"}},
    };
    for (const Case& c : kCases) {
        int32_t at = 0;
        for (ChunkHandle clip : c.clips) {
            EditEvent* event = Main(clip, at, at + 30);
            // Only positive handles stand for a clip with a reel. Filler and black get no source
            // and come out as BLK.
            if (clip > 0) {
                Source(event, "TAPE", Tc(1, 0, 0, 0), 0);
            }
            at += 30;
        }
        Lines_ events;
        for (const std::string& line : DocumentLines()) {
            // Event lines are 80 characters long with a blank after the number. The header has a
            // blank in the same place, so it is ruled out by its first word.
            if (line.size() >= 80 && line[3] == ' ' && line.substr(0, 3) != "EDT") {
                // Number and reel fill the first 8 columns; record in starts at column 55 and
                // record out at column 68, each 11 characters wide.
                events.push_back(line.substr(0, 8) + line.substr(55, 11) + " " +
                                 line.substr(68, 11));
            }
        }
        EXPECT_EQ(events, c.events);
        size_t remaining = 0;
        // Empties the list for the next case and also shows that an absorbed filler has really
        // left it: black, filler and clip leave 2 events.
        while (TakeFirst(ChainHead(&list_->bList)) != nullptr) {
            ++remaining;
        }
        EXPECT_EQ(remaining, c.events.size());
    }
}

TEST_F(DocumentTest, TakenInFillerGoesBackToTheStore) {
    Main(kBlack, 0, 30);
    EditEvent* filler = Main(0, 30, 60);
    WriteDocument();
    // The black now ends where the filler ended, at 60 instead of 30, and is the only event in the
    // ring.
    EXPECT_EQ(ChainFirst(&list_->bList)->recordOut, 60);
    EXPECT_EQ(ChainFirst(&list_->bList)->next, ChainHead(&list_->bList));
    EXPECT_EQ(NewEvent(list_), filler);  // the released record is handed out first
}

TEST_F(DocumentTest, At999EventsTheRestIsLeftOut) {
    // The store stops at ten blocks, so the blocks must be large enough to hold the thousand
    // events made here.
    list_->recordsPerBlock = 512;
    for (int i = 0; i < 999; ++i) {
        Cut(1 + i, "TAPE1", i * 10, i * 10 + 10);
    }
    // The thousandth event has its own reel name, so any trace of it in the output can be found by
    // text.
    Cut(5000, "LAST", 9990, 10000);
    Lines_ lines = DocumentLines();
    ASSERT_GE(lines.size(), 6u);
    // Counted from the end: the leader, three blank lines, a group end, then the line of event
    // 999.
    EXPECT_EQ(lines[lines.size() - 6].substr(0, 8), "999 001 ");
    EXPECT_EQ(lines[lines.size() - 5], kGroupEnd);
    EXPECT_EQ(Lines_(lines.end() - 4, lines.end()), (Lines_{"", "", "", kLeader}));
    // Covers the reel note too: an event that is left out must not leave its reel name behind.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("LAST"), std::string::npos) << line;
    }
}

TEST_F(DocumentTest, LevelNotesAsChosen) {
    EditEvent* event = Cut(1, "TAPEA", 0, 30);
    event->channels = CH_V | CH_A1;
    // Envelope points are a frame and a level. Frames 0 and 30 give the two note times one second
    // apart, and level 10 reads as 0 DB.
    event->gainEnvelope = Envelope({{0, 10}, {30, 10}});
    // The key is not on the main list; it is reached through keyEvent and still gets its own reel
    // number, 002. Its level 5 reads as 50%.
    EditEvent* key = Loose(2, 0, 30);
    Source(key, "TAPEB", -1, 0, 2);
    key->keyLevel = Envelope({{0, 5}, {30, 5}});
    key->keyType = 1;
    event->keyEvent = key;

    const std::string keyNotes[] = {kIndent + "KEY LEVEL IS  50% AT 01:00:00:00",
                                    kIndent + "KEY LEVEL IS  50% AT 01:00:01:00"};
    const std::string gainNotes[] = {kIndent + "AUDIO GAIN IS 0 DB AT 01:00:00:00",
                                     kIndent + "AUDIO GAIN IS 0 DB AT 01:00:01:00"};
    const std::string keyType = kIndent + "KEY TYPE IS CHROMA";
    struct Case {
        int16_t levelNotes;
        Lines_ notes;
    };
    // The setting governs the level notes only. The key type is written in every case, and key
    // levels come before audio gain when both are wanted.
    const Case kCases[] = {
        {LEVEL_NOTES_NONE, {keyType}},
        {LEVEL_NOTES_AUDIO, {gainNotes[0], gainNotes[1], keyType}},
        {LEVEL_NOTES_KEYS, {keyNotes[0], keyNotes[1], keyType}},
        {LEVEL_NOTES_AUDIO_AND_KEYS,
         {keyNotes[0], keyNotes[1], gainNotes[0], gainNotes[1], keyType}},
    };
    for (const Case& c : kCases) {
        settings_.levelNotes = c.levelNotes;
        Lines_ lines = DocumentLines();
        // The last reel note marks where the level notes begin. It is part of the range, so it is
        // skipped in the comparison below.
        Lines_ notes = Between(lines, kIndent + "REEL 002 IS TAPEB", kHeader);
        // Must stop the test here, since stepping past the first element of an empty vector is not
        // allowed.
        ASSERT_FALSE(notes.empty()) << "level notes " << c.levelNotes;
        EXPECT_EQ(Lines_(notes.begin() + 1, notes.end()), c.notes)
            << "level notes " << c.levelNotes;
        Lines_ block = Between(lines, "BLOCK 001", "");
        ASSERT_EQ(block.size(), 5u);
        // One keyed event gives two lines with the same number, the background on reel 001 and
        // then the key on reel 002, inside one group. The chosen level notes must not change them.
        EXPECT_EQ(block[2].substr(0, 20), "001 001 VA1   KB   5");
        EXPECT_EQ(block[3].substr(0, 21), "001 002 VA1   KI 0080");
        EXPECT_EQ(block[4], kGroupEnd);
    }
}

TEST_F(DocumentTest, SubEventLinesFollowTheEventLine) {
    EditEvent* event = Cut(1, "TAPEA", 0, 30);
    // The sub-event repeats the parent's number but shows its own reel and channels. Both lines
    // stay in one group, so a single group end follows them.
    EditEvent* sub = Sub(event, 2, CH_A1 | CH_A2);
    Source(sub, "SOUND", -1, 0, 2);
    Lines_ block = Between(DocumentLines(), "BLOCK 001", "");
    ASSERT_EQ(block.size(), 5u);
    EXPECT_EQ(block[2].substr(0, 13), "001 001 V    ");
    EXPECT_EQ(block[3].substr(0, 13), "001 002  A1A2");
    EXPECT_EQ(block[4], kGroupEnd);
}

class BrollDocumentTest : public DocumentTest {
  protected:
    void SetUp() override {
        std::strcpy(settings_.title, "show");
        Cut(1, "TAPEA", 0, 30);
        // The B-roll event lies on a chain of its own and the main list never holds it, so each
        // list gives a document of its own.
        EditEvent* dub = Append(&list_->brollList, 2, 0, 30);
        Source(dub, "TAPEA", Tc(1, 0, 0, 0), 0);
        settings_.createBroll = 1;
    }

    // The block line is the only part that differs between a separate and an appended B-roll
    // document, so both tests share this expectation.
    Lines_ BrollDocument(const std::string& block) {
        return {kLeader,
                "",
                kCreator,
                kIndent + "TITLE: SHOW  B-REEL",
                kIndent + "REEL 001 IS TAPEA",
                kHeader,
                "",
                block,
                kGroupEnd,
                "001 001 V     C              01:00:00:00  01:00:01:00  01:00:00:00  "
                "01:00:01:00 ",
                kGroupEnd,
                "",
                "",
                "",
                kLeader};
    }
};

TEST_F(BrollDocumentTest, InItsOwnFileWithBlock001) {
    settings_.brollSeparate = 1;
    // Has to be open before DocumentLines runs, as that call writes both documents. It closes only
    // the main file, so the B-roll file is closed and read here.
    settings_.brollFile = OpenOutput("broll.edl");
    Lines_ main = DocumentLines();
    Lines_ broll = Lines(CloseAndRead(settings_.brollFile));
    EXPECT_EQ(broll, BrollDocument("BLOCK 001"));
    EXPECT_EQ(main.back(), kLeader);
    // A single creator line shows that the B-roll did not go into the main file as well.
    EXPECT_EQ(std::count(main.begin(), main.end(), kCreator), 1);
}

TEST_F(BrollDocumentTest, AppendedToTheMainFileWithBlock002) {
    Lines_ lines = DocumentLines();
    auto first = std::find(lines.begin(), lines.end(), kCreator);
    ASSERT_NE(first, lines.end());
    auto second = std::find(first + 1, lines.end(), kCreator);
    ASSERT_NE(second, lines.end());
    // The creator is the third line of a document, so stepping back two lines reaches the leader
    // and the blank line that open the B-roll.
    Lines_ broll(second - 2, lines.end());
    EXPECT_EQ(broll, BrollDocument("BLOCK 002"));
    // The main document is finished in full first, with three blank lines and its trailer, so two
    // leaders meet where the documents join.
    EXPECT_EQ(Lines_(second - 6, second - 2), (Lines_{"", "", "", kLeader}));
}

TEST_F(BrollDocumentTest, NotWantedOrEmptyGivesNoBrollDocument) {
    // The B-roll list still has its event here, so the setting alone keeps the document out.
    settings_.createBroll = 0;
    Lines_ unwanted = DocumentLines();
    EXPECT_EQ(std::count(unwanted.begin(), unwanted.end(), kCreator), 1);

    settings_.createBroll = 1;
    settings_.brollSeparate = 1;
    settings_.brollFile = OpenOutput("broll.edl");
    // Now the document is wanted but has no events. The file opened for it must stay at zero
    // bytes, without even a leader.
    TakeFirst(ChainHead(&list_->brollList));
    Lines_ main = DocumentLines();
    EXPECT_EQ(std::count(main.begin(), main.end(), kCreator), 1);
    EXPECT_TRUE(CloseAndRead(settings_.brollFile).empty());
}

TEST_F(DocumentTest, WithoutTheParityTableNothingIsWritten) {
    Cut(1, "TAPE1", 0, 30);
    HostSetResourceModule(0);
    // With no resource module set and nothing registered for the test instance, the table cannot
    // be loaded. Not even the leader is written, so the lookup comes before the first byte.
    host::RegisterModule(kTestInstance, nullptr);
    EXPECT_TRUE(WriteDocument().empty());
}

TEST_F(DocumentTest, RefusedReelTableWritesNoDocument) {
    // The cut is made before the refusal is armed; otherwise a request made while building the
    // list could use it up.
    Cut(1, "TAPE1", 0, 30);
    host::RefuseRequest(1);  // the reel table's head
    EXPECT_TRUE(WriteDocument().empty());
}

}  // namespace
