// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Note lines: reels, key levels, audio gains, key types and effect names.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edl/notes.h"
#include "edl/reel_table.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/edl/edl_fixture.h"

namespace {

using Lines_ = std::vector<std::string>;
// Every expected note starts with these ten blanks. The parentheses matter: with braces the string
// would hold two characters, the one with code 10 and a space.
const std::string kIndent(10, ' ');

// The writers under test put text into a host file. The helpers here run a writer and hand back
// what it wrote as separate lines, so a test can compare whole notes and their order.
class NotesTest : public EdlFixture {
  protected:
    template <typename Write>
    Lines_ LinesOf(Write write) {
        // The table is made from the main list at the time of the call, so a test must set up its
        // events before it calls LinesOf.
        ReelTable* reels = BuildReelTable(&list_->bList);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function has to return one.
        EXPECT_NE(reels, nullptr);
        Lines_ lines = Lines(Written([&](HostFile file) { write(file, reels); }));
        // The result holds plain strings and does not refer to the table, which can be freed
        // before returning.
        FreeReelTable(reels);
        return lines;
    }

    /// An effect's "FILE" chunk with a "DOSF" reference of the given bytes.
    ChunkHandle EffectFile(const std::string& reference) {
        ChunkHandle file = host::AddChunk(0, ChunkId("FILE"), 9, {});
        // The bytes go in exactly as given. A caller that wants a terminator adds it, which also
        // makes it possible to store a reference without one.
        std::vector<uint8_t> payload(reference.begin(), reference.end());
        host::AddChunk(file, ChunkId("DOSF"), 0, payload);
        return file;
    }

    // The note depends on the transition's effect file, so everything else in the record stays
    // zero and the reel table is ignored.
    Lines_ EffectNote(ChunkHandle effectFile) {
        TransitionRecord transition = {};
        transition.effectFile = effectFile;
        return LinesOf([&](HostFile file, ReelTable*) { WriteEffectNameNote(&transition, file); });
    }
};

// For one event the notes come in a fixed order: the outgoing event's reel, its own, the key's,
// then those of the sub-events. TAPEA appears twice, once for its own event and once as the
// outgoing side of the dissolve, because each call writes its notes without regard to earlier
// ones.
TEST_F(NotesTest, ReelNotesOfOutgoingEventKeyAndSubEvents) {
    EditEvent* left = Main(1, 0, 300);
    Source(left, "TAPEA", -1, 0);
    EditEvent* event = Main(2, 300, 600);
    Source(event, "TAPEB", -1, 0);
    Transition(event, "DISS", 300, 330, left);
    EditEvent* key = Loose(3, 300, 600);
    Source(key, "KEYS", -1, 0, 2);
    event->keyEvent = key;
    EditEvent* sub = Sub(event, 4, CH_A1);
    Source(sub, "SOUND", -1, 0, 3);
    Sub(event, 0, CH_A2);  // no file: looked up as AX, which has no entry

    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        WriteReelNotes(left, reels, file);
        WriteReelNotes(event, reels, file);
    });
    EXPECT_EQ(lines, (Lines_{
                         kIndent + "REEL 001 IS TAPEA",
                         kIndent + "REEL 001 IS TAPEA",
                         kIndent + "REEL 002 IS TAPEB",
                         kIndent + "REEL 003 IS KEYS",
                         kIndent + "REEL 004 IS SOUND",
                     }));
}

// A note explains an id that the table handed out. "blk" and "042" carry their ids in their names
// and get none, so the one line left is that of Tape9, whose name is written in capitals.
TEST_F(NotesTest, ReelsWithFixedOrNoIdsGetNoNotes) {
    EditEvent* black = Main(1, 0, 10);
    Source(black, "blk", -1, 0);
    EditEvent* numbered = Main(2, 10, 20);
    Source(numbered, "042", -1, 0);
    EditEvent* plain = Main(3, 20, 30);
    Source(plain, "Tape9", -1, 0);
    Lines_ lines = LinesOf([&](HostFile file, ReelTable* reels) {
        for (EditEvent* event : {black, numbered, plain}) {
            WriteReelNotes(event, reels, file);
        }
    });
    EXPECT_EQ(lines, (Lines_{kIndent + "REEL 001 IS TAPE9"}));
}

// The time of a point is relative to the key's start. The key starts at 900, 30 seconds after
// 01:00:00:00, so the point at 15 falls on 01:00:30:15 and the one at 300 on 01:00:40:00. The
// level is written as ten times the value in percent, right-aligned to three places.
TEST_F(NotesTest, KeyLevelNotesOnePerPoint) {
    EditEvent* key = Loose(5, 900, 1200);
    key->keyLevel = Envelope({{0, 0}, {15, 5}, {300, 10}});
    TimecodeValue dropStart = {Tc(1, 0, 0, 0), 1, 1};
    Lines_ lines = LinesOf([&](HostFile file, ReelTable*) {
        WriteKeyLevelNotes(key, &kStart30, file);
        // No key at all, and below a key without an envelope: neither adds a line, so the six
        // expected lines come from the first and the last call.
        WriteKeyLevelNotes(nullptr, &kStart30, file);
        EditEvent* bare = Loose(6, 0, 10);
        WriteKeyLevelNotes(bare, &kStart30, file);
        WriteKeyLevelNotes(key, &dropStart, file);
    });
    // Drop-frame counting skips some labels, so the expected text is taken from the host's
    // formatter rather than worked out by hand.
    std::string dropped = host::FormatTimecode(Tc(1, 0, 0, 0) + 900, true, 1);
    ASSERT_EQ(dropped.size(), 11u);
    EXPECT_EQ(lines, (Lines_{
                         kIndent + "KEY LEVEL IS   0% AT 01:00:30:00",
                         kIndent + "KEY LEVEL IS  50% AT 01:00:30:15",
                         kIndent + "KEY LEVEL IS 100% AT 01:00:40:00",
                         // time codes of notes never get ";"
                         kIndent + "KEY LEVEL IS   0% AT " + dropped,
                         kIndent + "KEY LEVEL IS  50% AT " +
                             host::FormatTimecode(Tc(1, 0, 0, 0) + 915, true, 1),
                         kIndent + "KEY LEVEL IS 100% AT " +
                             host::FormatTimecode(Tc(1, 0, 0, 0) + 1200, true, 1),
                     }));
}

// One gain note is written per envelope point when A1 or A2 is among the event's channels; other
// channels beside them do no harm. Value 0 reads "-INF", 10 reads "0 DB" and 20 reads "+6.0 DB".
// Times count from the event's start at 300, so the point at 30 falls on frame 330, 11 seconds in.
TEST_F(NotesTest, AudioGainNotesOnlyForA1OrA2) {
    struct Case {
        uint16_t channels;
        bool noted;
    };
    const Case kCases[] = {{CH_A1, true},  {CH_A2, true}, {CH_V | CH_A1, true},  {CH_A3, false},
                           {CH_A4, false}, {CH_V, false}, {CH_A3 | CH_A4, false}};
    for (const Case& c : kCases) {
        EditEvent* event = Loose(7, 300, 600, c.channels);
        event->gainEnvelope = Envelope({{0, 0}, {30, 10}, {300, 20}});
        Lines_ lines = LinesOf(
            [&](HostFile file, ReelTable*) { WriteAudioGainNotes(event, &kStart30, file); });
        if (c.noted) {
            EXPECT_EQ(lines, (Lines_{kIndent + "AUDIO GAIN IS -INF AT 01:00:10:00",
                                     kIndent + "AUDIO GAIN IS 0 DB AT 01:00:11:00",
                                     kIndent + "AUDIO GAIN IS +6.0 DB AT 01:00:20:00"}))
                << "channels " << c.channels;
        } else {
            EXPECT_TRUE(lines.empty()) << "channels " << c.channels;
        }
    }
}

// Both events are on A1 and would be noted if they had points. One has no envelope, the other an
// envelope with no points in it.
TEST_F(NotesTest, AudioGainNotesNeedPoints) {
    EditEvent* none = Loose(7, 0, 10, CH_A1);
    EditEvent* empty = Loose(8, 0, 10, CH_A1);
    empty->gainEnvelope = Envelope({});
    Lines_ lines = LinesOf([&](HostFile file, ReelTable*) {
        WriteAudioGainNotes(none, &kStart30, file);
        WriteAudioGainNotes(empty, &kStart30, file);
    });
    EXPECT_TRUE(lines.empty());
}

// The names cover key types 0 to 14. A value on either side of that range must not be used as an
// index and is written as a number.
TEST_F(NotesTest, KeyTypeNote) {
    const std::pair<int16_t, const char*> kCases[] = {{0, "NONE"},
                                                      {3, "LUMINANCE"},
                                                      {9, "BLUE SCREEN"},
                                                      {14, "NON-RED"},
                                                      // outside the list: the number itself
                                                      {15, "15"},
                                                      {-1, "-1"}};
    for (const auto& [keyType, text] : kCases) {
        EditEvent* key = Loose(5, 0, 10);
        key->keyType = keyType;
        Lines_ lines = LinesOf([&](HostFile file, ReelTable*) { WriteKeyTypeNote(key, file); });
        EXPECT_EQ(lines, (Lines_{kIndent + "KEY TYPE IS " + text}));
    }
}

// The key levels are listed for 0 to 10 and the gains for 0 to 20. 11, -1 and 21 fall just outside
// and appear as bare numbers, without "%" or "DB", while 20 still has its text. The level column
// of the edit line differs: there such values are clamped.
TEST_F(NotesTest, LevelsOutsideTheListsAreWrittenAsNumbers) {
    EditEvent* key = Loose(5, 0, 30);
    key->keyLevel = Envelope({{0, 11}, {30, -1}});
    EditEvent* sound = Loose(6, 0, 30, CH_A1);
    sound->gainEnvelope = Envelope({{0, 21}, {30, 20}});
    Lines_ lines = LinesOf([&](HostFile file, ReelTable*) {
        WriteKeyLevelNotes(key, &kStart30, file);
        WriteAudioGainNotes(sound, &kStart30, file);
    });
    EXPECT_EQ(lines, (Lines_{kIndent + "KEY LEVEL IS 11 AT 01:00:00:00",
                             kIndent + "KEY LEVEL IS -1 AT 01:00:01:00",
                             kIndent + "AUDIO GAIN IS 21 AT 01:00:00:00",
                             kIndent + "AUDIO GAIN IS +6.0 DB AT 01:00:01:00"}));
}

TEST_F(NotesTest, EffectNameFromTheEffectModule) {
    host::SetEffectModules({{"XFADE.FX", "Cross Dissolve"}});
    // Set before the call and checked after it: the resource module must be the same one once the
    // effect's name has been read.
    HostSetResourceModule(kTestInstance);
    // The terminator is added as a character of its own, since a string built from a literal ends
    // before it.
    EXPECT_EQ(EffectNote(EffectFile(std::string("XFADE.FX") + '\0')),
              (Lines_{kIndent + "EFFECTS NAME IS CROSS DISSOLVE"}));
    EXPECT_EQ(HostGetResourceModule(), kTestInstance);
}

// No module is registered under this reference, so the reference itself, path included, becomes
// the name, in capitals.
TEST_F(NotesTest, EffectNameFallsBackToTheReference) {
    host::SetEffectModules({{"XFADE.FX", "Cross Dissolve"}});
    EXPECT_EQ(EffectNote(EffectFile(std::string("c:\\fx\\wipe.fx") + '\0')),
              (Lines_{kIndent + "EFFECTS NAME IS C:\\FX\\WIPE.FX"}));
    // The test does not set the resource module itself, so it relies on the test instance being in
    // place when it starts.
    EXPECT_EQ(HostGetResourceModule(), kTestInstance);
}

TEST_F(NotesTest, NoEffectNoteWithoutAnEffectFileOrReference) {
    EXPECT_TRUE(EffectNote(0).empty());
    // A file chunk without the "DOSF" child has no reference to take a name from; the line above
    // covers a transition with no effect file.
    ChunkHandle bare = host::AddChunk(0, ChunkId("FILE"), 9, {});
    EXPECT_TRUE(EffectNote(bare).empty());
}

// A name is cut to 128 characters, whether it comes from the module or from the reference.
TEST_F(NotesTest, LongEffectNamesAreCut) {
    std::string name;
    for (int i = 0; i < 300; ++i) {
        // Capitals throughout, so writing the name in capitals changes nothing and the cut is what
        // the test sees.
        name += char('A' + i % 26);
    }
    host::SetEffectModules({{"LONG.FX", name}});
    EXPECT_EQ(EffectNote(EffectFile(std::string("LONG.FX") + '\0')),
              (Lines_{kIndent + "EFFECTS NAME IS " + name.substr(0, 128)}));

    // a reference that fills its 260 bytes without a terminator
    std::string reference(260, 'R');
    EXPECT_EQ(EffectNote(EffectFile(reference)),
              (Lines_{kIndent + "EFFECTS NAME IS " + reference.substr(0, 128)}));
}

}  // namespace
