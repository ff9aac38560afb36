// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The reel table: names in order of first appearance, fixed ids, numbering, limits.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "editlist/edit_list.h"
#include "edl/line_fields.h"
#include "edl/reel_table.h"
#include "host/host.h"
#include "tests/edl/edl_fixture.h"

namespace {

// A copy of one table entry that remains valid after the table is freed. The defaulted comparison
// covers every member, so a wrong flag or number fails a test even when name and id agree.
struct Reel {
    std::string name;
    std::string id;
    int32_t number;
    int16_t flags;
    bool operator==(const Reel&) const = default;
};

// GoogleTest finds this operator through the type and uses it to print entries in a failed
// comparison.
std::ostream& operator<<(std::ostream& out, const Reel& reel) {
    return out << "{" << reel.name << ", '" << reel.id << "', " << reel.number << ", " << reel.flags
               << "}";
}

class ReelTableTest : public EdlFixture {
  protected:
    /// A main-list event from the named reel.
    EditEvent* OnReel(const char* reel) {
        // Each event gets a clip number of its own, so events on the same reel still differ as
        // clips.
        EditEvent* event = Main(++clip_, 0, 10);
        Source(event, reel, -1, 0);
        return event;
    }

    // Builds the table anew from the main list on each call and copies its entries, in table
    // order, into values the test can keep.
    std::vector<Reel> Table() {
        ReelTable* table = BuildReelTable(&list_->bList);
        EXPECT_NE(table, nullptr);
        std::vector<Reel> reels;
        if (table == nullptr) {
            return reels;
        }
        // The entries form a ring that closes on the table itself, so the table's address, seen as
        // an entry, marks the end of the walk. An empty table ends it at once.
        const ReelEntry* head = reinterpret_cast<const ReelEntry*>(table);
        for (const ReelEntry* entry = table->next; entry != head; entry = entry->next) {
            reels.push_back({entry->name, entry->id, entry->number, entry->flags});
        }
        // Names and ids have been copied into strings by now, so nothing in the result points into
        // the freed table.
        FreeReelTable(table);
        return reels;
    }

    // Gives "name=id", which keeps the order of the table and leaves out number and flags.
    std::vector<std::string> Ids() {
        std::vector<std::string> ids;
        for (const Reel& reel : Table()) {
            ids.push_back(reel.name + "=" + reel.id);
        }
        return ids;
    }

    // The last clip number handed out. OnReel counts up before use, so its first event gets 101.
    ChunkHandle clip_ = 100;
};

using Ids_ = std::vector<std::string>;

// The entry keeps the spelling met first, "TAPE2", and the later "tape2" neither adds an entry nor
// uses up a number.
TEST_F(ReelTableTest, NamesInOrderOfFirstAppearanceNumberedFromOne) {
    OnReel("TAPE2");
    OnReel("TAPE1");
    OnReel("tape2");  // the same reel, ignoring case
    EXPECT_EQ(Table(), (std::vector<Reel>{{"TAPE2", "001", 1, REEL_NUMBERED},
                                          {"TAPE1", "002", 2, REEL_NUMBERED}}));
}

// A name of up to three digits with a value above 0 is its own id, padded to three places, and BLK
// in any case has the id BLK. The rest are numbered from 1, passing over numbers already held:
// with 1 and 3 fixed, X gets 002 and Y gets 004. "0", "00", "1234" and "12A" do not count as fixed
// and are numbered.
TEST_F(ReelTableTest, FixedIdsAndNumberingAroundThem) {
    struct Case {
        std::vector<const char*> reels;
        Ids_ ids;
    };
    const Case kCases[] = {
        {{"A", "002", "B", "C"}, {"A=001", "002=002", "B=003", "C=004"}},
        {{"7", "X"}, {"7=007", "X=001"}},
        {{"1", "X", "3", "Y"}, {"1=001", "X=002", "3=003", "Y=004"}},
        {{"0", "00", "1234", "12A"}, {"0=001", "00=002", "1234=003", "12A=004"}},
        {{"BLK", "X", "blk"}, {"BLK=BLK", "X=001"}},
        {{"blK"}, {"blK=BLK"}},
    };
    for (const Case& c : kCases) {
        for (const char* reel : c.reels) {
            OnReel(reel);
        }
        EXPECT_EQ(Ids(), c.ids);
        // The table covers the whole main list, so the events of one case must be gone before the
        // next; otherwise their reels would come first and hold their numbers.
        while (!ChainEmpty(&list_->bList)) {
            TakeFirst(ChainHead(&list_->bList));
        }
    }
}

// The flags tell the two kinds apart, and a fixed entry also has its number filled in: 42 for
// "042", read as decimal in spite of the leading zero, and 0 for BLK, which has none.
TEST_F(ReelTableTest, FixedIdsCarryNoNumberingFlag) {
    OnReel("BLK");
    OnReel("042");
    OnReel("TAPE");
    EXPECT_EQ(Table(), (std::vector<Reel>{{"BLK", "BLK", 0, REEL_FIXED},
                                          {"042", "042", 42, REEL_FIXED},
                                          {"TAPE", "001", 1, REEL_NUMBERED}}));
}

// The ids show the order of collecting: an event's own reel comes before that of its sub-event,
// but the outgoing reel of a transition comes before the reel of the event it leads into, so LEFT
// gets 004 and INTO 005.
TEST_F(ReelTableTest, KeySubEventAndOutgoingReelsAreCollected) {
    // a key over black: the main event has no file, the key's reel is still numbered
    EditEvent* black = Main(kBlack, 0, 100);
    EditEvent* key = Loose(201, 0, 100);
    Source(key, "KEYS", -1, 0);
    black->keyEvent = key;
    EditEvent* event = OnReel("MAIN");
    EditEvent* sub = Sub(event, 202, CH_A1);
    Source(sub, "SOUND", -1, 0);
    Sub(event, 0, CH_A2);  // no file: not collected
    EditEvent* into = OnReel("INTO");
    EditEvent* outgoing = Loose(203, 0, 10);
    Source(outgoing, "LEFT", -1, 0);
    Transition(into, "DISS", 0, 5, outgoing);
    EXPECT_EQ(Ids(), (Ids_{"KEYS=001", "MAIN=002", "SOUND=003", "LEFT=004", "INTO=005"}));
}

// The outgoing event is also in the main list and was collected there. Meeting it again through
// the transition finds its entry, and TAPEB still gets the next number.
TEST_F(ReelTableTest, OutgoingReelSeenBeforeKeepsItsNumber) {
    EditEvent* left = OnReel("TAPEA");
    EditEvent* into = OnReel("TAPEB");
    Transition(into, "DISS", 0, 5, left);
    EXPECT_EQ(Ids(), (Ids_{"TAPEA=001", "TAPEB=002"}));
}

TEST_F(ReelTableTest, EventsWithoutAFileAreNotCollected) {
    Main(0, 0, 10);
    Main(kBlack, 10, 20);
    EditEvent* noFile = Main(301, 20, 30);
    // The name is set directly, without giving the event a file. A name alone is not enough for an
    // entry.
    std::strcpy(noFile->reelName, "GHOST");
    OnReel("REAL");
    EXPECT_EQ(Ids(), (Ids_{"REAL=001"}));
}

// Ids have three digits, so 999 is the last number. R998, the 999th reel, gets it; the reels after
// it still have entries, but with an empty id, number 0 and no flags.
TEST_F(ReelTableTest, NumberingStopsAfter999) {
    list_->recordsPerBlock = 512;
    std::vector<std::string> names;
    for (int i = 0; i < 1001; ++i) {
        names.push_back("R" + std::to_string(i));
    }
    for (const std::string& name : names) {
        OnReel(name.c_str());
    }
    std::vector<Reel> reels = Table();
    ASSERT_EQ(reels.size(), 1001u);
    EXPECT_EQ(reels[998], (Reel{"R998", "999", 999, REEL_NUMBERED}));
    EXPECT_EQ(reels[999], (Reel{"R999", "", 0, 0}));
    EXPECT_EQ(reels[1000], (Reel{"R1000", "", 0, 0}));
}

TEST_F(ReelTableTest, TakenNumbersNearTheLimitAreSkipped) {
    list_->recordsPerBlock = 512;
    // A fixed id at the very top of the range. N0 to N997 take 001 to 998, and N998 finds no
    // number left, since 999 is held.
    OnReel("999");
    for (int i = 0; i < 999; ++i) {
        OnReel(("N" + std::to_string(i)).c_str());
    }
    std::vector<Reel> reels = Table();
    ASSERT_EQ(reels.size(), 1000u);
    EXPECT_EQ(reels[998].id, "998");
    EXPECT_EQ(reels[999].id, "");  // 999 is held by the reel named 999

    // a reel without an id leaves the reel columns blank; an unknown one prints 999
    ReelTable* table = BuildReelTable(&list_->bList);
    ASSERT_NE(table, nullptr);
    EventLine line;
    // PutReel leaves the columns as they are for a reel without an id, so the line must be blank
    // beforehand for the check to mean anything.
    ClearLine(&line);
    // The last event in the list is on N998, the reel that got no id.
    PutReel(&line, ChainLast(&list_->bList), table);
    EXPECT_EQ(std::string(line.text + 3, 5), "     ");
    EditEvent* unknown = Loose(1, 0, 10);
    std::strcpy(unknown->reelName, "ELSEWHERE");
    PutReel(&line, unknown, table);
    EXPECT_EQ(std::string(line.text + 3, 5), " 999 ");
    FreeReelTable(table);
}

// When memory for an entry is refused, the reels found so far are kept and numbered and the rest
// are dropped. The third request is the entry for SECOND; THIRD does not get one either, although
// a later request might succeed.
TEST_F(ReelTableTest, RefusedEntryEndsCollecting) {
    OnReel("FIRST");
    OnReel("SECOND");
    OnReel("THIRD");
    host::RefuseRequest(3);  // the head, the first entry, then no more
    EXPECT_EQ(Ids(), (Ids_{"FIRST=001"}));
}

// The first request is the table's head. Without it there is nothing to hold entries, and the
// caller gets null.
TEST_F(ReelTableTest, RefusedHeadGivesNoTable) {
    OnReel("FIRST");
    host::RefuseRequest(1);
    EXPECT_EQ(BuildReelTable(&list_->bList), nullptr);
}

TEST_F(ReelTableTest, FindAndNameLookups) {
    EditEvent* named = OnReel("Tape1");
    EditEvent* unnamed = Main(400, 0, 10);
    // A file but no name: the event is collected, under the name AX.
    unnamed->fileChunk = 4;
    ReelTable* table = BuildReelTable(&list_->bList);
    ASSERT_NE(table, nullptr);
    // Room for the 16 bytes of a reel name and the terminator that GetReelName adds.
    char name[18];
    GetReelName(named, name);
    EXPECT_STREQ(name, "Tape1");
    GetReelName(unnamed, name);
    EXPECT_STREQ(name, "AX");
    EXPECT_NE(FindReel(table, "TAPE1"), nullptr);
    EXPECT_NE(FindReel(table, "ax"), nullptr);
    // The whole name must match; the beginning of one is not enough.
    EXPECT_EQ(FindReel(table, "TAPE"), nullptr);

    // a full 16-byte reel name without terminator stays within its 16 bytes
    std::memset(named->reelName, 'Q', sizeof named->reelName);
    GetReelName(named, name);
    EXPECT_EQ(std::string(name), std::string(16, 'Q'));
    FreeReelTable(table);
}

// Whatever the case of the lookup, the entry found carries the spelling that was collected first.
// Case is ignored for accented Windows-1252 letters too, so 0xC9 finds the entry with 0xE9. A
// shorter or longer name finds nothing, and neither does an empty one.
TEST_F(ReelTableTest, EverySpellingOfAReelFindsItsOneEntry) {
    OnReel("Tape2");
    OnReel("TAPE1");
    OnReel("tape2");  // the same reel as the first: no entry of its own
    OnReel("Tape1");
    OnReel("T\xE9");  // Windows-1252 e acute; its capital is 0xC9
    ReelTable* table = BuildReelTable(&list_->bList);
    ASSERT_NE(table, nullptr);
    struct Case {
        const char* lookedUp;
        const char* found;  // the entry's name; null for none
    };
    const Case kCases[] = {
        {"Tape2", "Tape2"}, {"tape2", "Tape2"},  {"TAPE2", "Tape2"}, {"TAPE1", "TAPE1"},
        {"Tape1", "TAPE1"}, {"tape1", "TAPE1"},  {"T\xC9", "T\xE9"}, {"T\xE9", "T\xE9"},
        {"Tape", nullptr},  {"Tape22", nullptr}, {"", nullptr},
    };
    for (const Case& c : kCases) {
        const ReelEntry* entry = FindReel(table, c.lookedUp);
        if (c.found == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.lookedUp;
        } else {
            ASSERT_NE(entry, nullptr) << c.lookedUp;
            EXPECT_STREQ(entry->name, c.found) << c.lookedUp;
        }
    }
    FreeReelTable(table);
}

TEST_F(ReelTableTest, ManyReelsAreFoundAsAWalkOfTheTableFindsThem) {
    // More reels than the index has slots, in mixed case and with accented letters, and
    // names met again in other spellings: every lookup finds what comparing each entry in
    // turn, ignoring case, finds.
    list_->recordsPerBlock = 512;
    std::vector<std::string> names;
    for (int i = 0; i < 1500; ++i) {
        // 7919 shares no factor with 100000, so the 1500 numbers are all different and so are the
        // names, though they come in scattered order.
        std::string name = "Reel" + std::to_string(i * 7919 % 100000);
        if (i % 3 == 0) {
            name += "\xE9";  // e acute; in capitals 0xC9
        }
        names.push_back(name);
        OnReel(name.c_str());
    }
    // Every fifth name comes again in capitals: 300 more events that must not add an entry, hence
    // the count of 1500 below.
    for (size_t i = 0; i < names.size(); i += 5) {
        std::string again = names[i];
        for (char& c : again) {
            // The accented letter is mapped by hand because toupper leaves it alone in the default
            // "C" locale. The cast to unsigned char is needed as well, since a negative value is
            // undefined for toupper.
            c = c == '\xE9' ? '\xC9'
                            : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        OnReel(again.c_str());
    }
    ReelTable* table = BuildReelTable(&list_->bList);
    ASSERT_NE(table, nullptr);
    const auto* head = reinterpret_cast<const ReelEntry*>(table);
    std::vector<std::string> lookups = names;
    for (const std::string& name : names) {
        std::string lower = name;
        for (char& c : lower) {
            c = c == '\xE9' ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        lookups.push_back(lower);
        lookups.push_back(name + "x");
        // Dropping the last character can yield the name of another reel, so a miss is not taken
        // for granted; the walk below decides what is expected.
        lookups.push_back(name.substr(0, name.size() - 1));
    }
    lookups.push_back("AX");
    lookups.push_back("");
    int entries = 0;
    for (const ReelEntry* entry = table->next; entry != head; entry = entry->next) {
        ++entries;
    }
    EXPECT_EQ(entries, 1500);
    for (const std::string& name : lookups) {
        // The plain search that serves as the yardstick: the first entry in table order that
        // matches ignoring case, or null if there is none.
        const ReelEntry* walked = nullptr;
        for (const ReelEntry* entry = table->next; entry != head; entry = entry->next) {
            if (lstrcmpi(entry->name, name.c_str()) == 0) {
                walked = entry;
                break;
            }
        }
        // Compares addresses, so FindReel has to return the very same entry, and null where the
        // walk found nothing.
        ASSERT_EQ(FindReel(table, name.c_str()), walked) << name;
    }
    FreeReelTable(table);
}

}  // namespace
