// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The Sony list reader: its three forms read alike, parity faults warn with their offset,
// and hostile lists give an error or a warning, never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "import/import_error.h"
#include "import/input_kind.h"
#include "import/sony_reader.h"
#include "tests/import/sony_runs.h"

namespace {

// Exports timelines with the program, reads the lists back through cli::ImportSony and checks the
// document, the warnings or the error that comes out. CheckForms makes one list in three forms,
// which the tests on equal reading, parity and hostile input start from and then damage. The tests
// on B-roll, keys and sound export an example of their own; the last two edit its decoded text at
// exact columns and compare record spans before and after. The final test feeds the importer the
// files kept in the fuzz corpus, in both lenient settings.
struct Forms {
    std::string bytes;     // as the export writes them
    std::string stripped;  // parity bits cleared
    std::string text;      // as `ex-sony decode` prints it
};

// Uses EXPECT rather than ASSERT because googletest's fatal checks work only in functions that
// return void. A failed export therefore still returns, with empty or partial forms.
Forms CheckForms() {
    SonyRunFolder folder;
    std::string err;
    EXPECT_EQ(folder.Run("export '" EXSONY_SOURCE_DIR "/tests/data/sony/check.json' -o check.EDL "
                         "--yes --no-broll --level-notes audio-and-keys",
                         nullptr, &err),
              0)
        << err;
    Forms forms;
    forms.bytes = folder.Read("check.EDL");
    forms.stripped = forms.bytes;
    for (char& c : forms.stripped) {
        // Parity sits in the top bit, so the mask leaves the 7-bit character: 0xD4 becomes 0x54,
        // "T".
        c = char(c & 0x7F);
    }
    EXPECT_EQ(folder.Run("decode check.EDL", &forms.text), 0);
    return forms;
}

// The name given here is the prefix the hostile-list test expects at the start of each error.
cli::ImportResult Import(const std::string& bytes) {
    return cli::ImportSony(bytes, "check.EDL", {});
}

bool AnyContains(const std::vector<std::string>& warnings, const std::string& part) {
    for (const std::string& warning : warnings) {
        if (warning.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SonyReader, TheThreeFormsReadAsTheSameDocument) {
    const Forms forms = CheckForms();
    const cli::ImportResult fromBytes = Import(forms.bytes);
    EXPECT_EQ(Import(forms.stripped).document, fromBytes.document);
    EXPECT_EQ(Import(forms.text).document, fromBytes.document);
    // A person's typing: LF line ends, no trailing spaces, no zero-byte markers.
    std::string typed;
    // Relies on each line of the decoded text, the last one too, ending in a line feed. Without it
    // find would return npos, and npos + 1 wraps to 0 and starts the text again.
    for (size_t at = 0; at < forms.text.size();) {
        const size_t end = forms.text.find('\n', at);
        std::string line = forms.text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("<", 0) == 0) {
            continue;
        }
        // For a line of only spaces find_last_not_of gives npos, and npos + 1 is 0, so the line
        // becomes empty. Each rebuilt line ends in CR LF.
        typed += line.substr(0, line.find_last_not_of(' ') + 1) + "\r\n";
    }
    EXPECT_EQ(Import(typed).document, fromBytes.document);
    EXPECT_EQ(fromBytes.document["name"], "CHECK");
    EXPECT_EQ(fromBytes.proposedStart, "01:00:00:00");
    // RecogniseImport gets no file name, so each form has to be known by its content alone.
    for (const std::string& form : {forms.bytes, forms.stripped, forms.text, typed}) {
        EXPECT_EQ(cli::RecogniseImport(form), cli::ImportKind::Sony);
    }
}

TEST(SonyReader, AByteOfOddParityWarnsWithItsOffsetAndReadingGoesOn) {
    const Forms forms = CheckForms();
    std::string bytes = forms.bytes;
    const size_t at = bytes.find("\xD4\xC9\xD4\xCC\xC5");  // "TITLE" with its parity bits
    ASSERT_NE(at, std::string::npos);
    // The list's bytes have an even number of set bits: 0xC9 has four. 0xC8 has three, so this one
    // byte breaks the parity.
    bytes[at + 1] = char(0xC8);  // "H" with the parity bit of "I": odd
    const cli::ImportResult result = Import(bytes);
    // The offset counts from 0 at the start of the file. The " (" after it keeps offset 12 from
    // matching a warning about offset 120.
    EXPECT_TRUE(AnyContains(result.warnings, "offset " + std::to_string(at + 1) + " ("))
        << (result.warnings.empty() ? "" : result.warnings.front());
    // The changed byte belongs to the TITLE line, so the comparison covers the tracks and not the
    // whole document.
    EXPECT_EQ(result.document["tracks"], Import(forms.bytes).document["tracks"]);
}

TEST(SonyReader, HostileListsGiveAnErrorOrAWarning) {
    const Forms forms = CheckForms();
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // part of the ImportError's text; null: imports with warnings
    };
    std::string shifted = forms.text;
    // find stops at the line feed before the event, so + 1 is the line's first column and the
    // whole line moves right by one.
    shifted.insert(shifted.find("\n002 ") + 1, " ");
    std::string shiftedInside = forms.text;
    // + 15 is column 15 counted from 1. The event, reel and mode stay in place while the rest
    // moves, so the first time code no longer fills columns 30-40.
    shiftedInside.insert(shiftedInside.find("\n002 ") + 15, " ");
    // Keeps 39 characters of event 002's line, one short of the end of its first time code.
    std::string cutShort = forms.text.substr(0, forms.text.find("\n002 ") + 40);
    std::string huge = "BLOCK 001\n";
    // Event numbers run from 1 to 999 and start again, so they keep to three digits while the
    // lines pass the clip limit.
    for (int i = 0; i < 100000; ++i) {
        char line[100];
        const int frame = i % 25;
        // The record time is i frames at 30 per second, with 108000 frames to the hour and 1800 to
        // the minute: i = 1800 gives 00:01:00:00. A line takes 81 characters with its line feed,
        // so the buffer holds it with the closing null.
        std::snprintf(line, sizeof line,
                      "%03d 001 V     C              01:00:00:%02d  01:00:00:%02d  "
                      "%02d:%02d:%02d:%02d  %02d:%02d:%02d:%02d \n",
                      i % 999 + 1, frame, frame + 1, i / 108000, i / 1800 % 60, i / 30 % 60, i % 30,
                      i / 108000, i / 1800 % 60, i / 30 % 60, i % 30);
        huge += line;
    }
    // A fixed seed makes the noise the same in each run, since the standard fixes the sequence of
    // mt19937.
    std::mt19937 random(19);
    std::string noise = "@CREATED BY\n";
    for (int i = 0; i < 4096; ++i) {
        noise += char(random() & 0xFF);
    }
    const Case kCases[] = {
        {"columns shifted", shifted, "line 19: the edit line starts in column 2, not 1"},
        {"columns shifted inside", shiftedInside, "line 19: columns 30-40 (P-VTR IN)"},
        {"cut short", cutShort, "the edit line ends at column"},
        {"truncated bytes", forms.bytes.substr(0, forms.bytes.size() / 2), "is it cut short"},
        {"100,000 lines", huge, "more than 32767 clips"},
        {"binary noise", noise, "binary data"},
        {"nothing but a block line", "BLOCK 001\n", "not a Sony BVE list"},
        {"a time code that does not exist",
         "BLOCK 001\n001 001 V     C              "
         "01:00:00:40  01:00:01:00  01:00:00:00  "
         "01:00:00:20\n",
         "does not exist at 30"},
    };
    // A case passes in one of two ways: it imports and names no error, or it throws an ImportError
    // holding the text it names. Another exception type is not caught here and fails the test.
    for (const Case& c : kCases) {
        try {
            const cli::ImportResult result = Import(c.bytes);
            EXPECT_EQ(c.error, nullptr) << c.name << " imported";
            EXPECT_FALSE(result.document.dump().empty()) << c.name;
        } catch (const cli::ImportError& error) {
            // Has to be fatal: the next check searches for c.error, and a null pointer must not
            // reach find.
            ASSERT_NE(c.error, nullptr) << c.name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos)
                << c.name << ": " << error.what();
            EXPECT_EQ(std::string(error.what()).rfind("check.EDL: ", 0), 0u) << error.what();
        }
    }
}

TEST(SonyReader, BrollEditsGoBackToTheirReelsWithTheBrollList) {
    SonyRunFolder folder;
    std::string err;
    ASSERT_EQ(folder.Run("export '" EXSONY_SOURCE_DIR "/examples/broll.json' -o b.EDL "
                         "--broll-output b.BREEL --yes --broll --broll-separate",
                         nullptr, &err),
              0)
        << err;
    cli::SonyImportOptions options;
    // The same options serve both imports; only the B-roll text and its name are added for the
    // second, so the difference in the result comes from them.
    const cli::ImportResult without = cli::ImportSony(folder.Read("b.EDL"), "b.EDL", options);
    EXPECT_TRUE(AnyContains(without.warnings, "B.REEL is used and there is no B-roll list"));
    // The quotes match a JSON string that is exactly B.REEL, not a longer text that mentions it.
    EXPECT_NE(without.document.dump().find("\"B.REEL\""), std::string::npos);
    options.broll = folder.Read("b.BREEL");
    options.brollName = "b.BREEL";
    const cli::ImportResult with = cli::ImportSony(folder.Read("b.EDL"), "b.EDL", options);
    EXPECT_EQ(with.document.dump().find("\"B.REEL\""), std::string::npos) << with.document.dump();
    EXPECT_FALSE(AnyContains(with.warnings, "B.REEL"));
}

/// The records of the document's track with this key, as (in, out) pairs.
std::vector<std::pair<int, int>> RecordSpans(const nlohmann::json& document, int key) {
    // Keeps the document's order. A key that no track has gives an empty list, which the sub-event
    // test uses to show that the layer is gone.
    std::vector<std::pair<int, int>> spans;
    for (const nlohmann::json& track : document["tracks"]) {
        if (track["key"] == key) {
            for (const nlohmann::json& record : track["records"]) {
                spans.emplace_back(record["in"].get<int>(), record["out"].get<int>());
            }
        }
    }
    return spans;
}

TEST(SonyReader, APictureSubEventLiesOnTheLayerUnderTheKeyThatHidesIt) {
    SonyRunFolder folder;
    std::string err, text;
    ASSERT_EQ(folder.Run("export '" EXSONY_SOURCE_DIR "/examples/keys.json' -o k.EDL --yes "
                         "--no-broll",
                         nullptr, &err),
              0)
        << err;
    // The decoded text is imported instead of the bytes, so that the same text can be edited
    // further down.
    ASSERT_EQ(folder.Run("decode k.EDL", &text), 0);
    // Event 002: the LOGO key over 01:00:04:00-01:00:05:00 hides the GFX key's middle, which
    // the list shows as a picture sub-event.
    ASSERT_NE(text.find("002 002 V                    10:00:03:00"), std::string::npos) << text;
    const cli::ImportResult keyed = cli::ImportSony(text, "k.EDL", {});
    EXPECT_FALSE(AnyContains(keyed.warnings, "sub-event")) << keyed.document.dump();
    using Spans = std::vector<std::pair<int, int>>;
    // At 30 frames per second the LOGO key's 4 to 5 seconds are frames 120 to 150. The GFX layer
    // keeps that middle piece as a record of its own between 30-120 and 150-210, and the key lies
    // over it on layer 11.
    EXPECT_EQ(RecordSpans(keyed.document, 10),
              (Spans{{30, 120}, {120, 150}, {150, 210}, {285, 450}}));
    EXPECT_EQ(RecordSpans(keyed.document, 11), (Spans{{120, 150}}));

    // Without the key over it the sub-event has nothing to lie under: left out, with a warning.
    std::string unkeyed = text;
    // Old and new text are both 21 characters long, so the time codes after them stay in their
    // columns.
    unkeyed.replace(unkeyed.find("002 001 V     KB   99"), 21, "002 001 V     C      ");
    // The + 1 takes the line feed too, so the key's line goes without leaving an empty one.
    unkeyed.erase(unkeyed.find("002 003 V     KI"),
                  unkeyed.find('\n', unkeyed.find("002 003 V     KI")) -
                      unkeyed.find("002 003 V     KI") + 1);
    const cli::ImportResult plain = cli::ImportSony(unkeyed, "k.EDL", {});
    EXPECT_TRUE(AnyContains(plain.warnings, "line 20: a picture sub-event with no key over it"))
        << (plain.warnings.empty() ? "" : plain.warnings.back());
    EXPECT_TRUE(RecordSpans(plain.document, 11).empty());
}

/// The records of each audio track of these channels, as (in, out) pairs.
std::vector<std::vector<std::pair<int, int>>> SoundSpans(const nlohmann::json& document,
                                                         int channels) {
    std::vector<std::vector<std::pair<int, int>>> tracks;
    for (const nlohmann::json& track : document["tracks"]) {
        // The contains check comes first because [] on a const JSON object requires the key to
        // exist.
        if (track.contains("audio") && track["audio"]["channels"] == channels) {
            tracks.push_back(RecordSpans(document, track["key"].get<int>()));
        }
    }
    return tracks;
}

TEST(SonyReader, SoundGoingOnFromASubEventIsOneClip) {
    SonyRunFolder folder;
    std::string err, text;
    ASSERT_EQ(folder.Run("export '" EXSONY_SOURCE_DIR "/examples/audio.json' -o a.EDL --yes "
                         "--no-broll --audio follows",
                         nullptr, &err),
              0)
        << err;
    ASSERT_EQ(folder.Run("decode a.EDL", &text), 0);
    // The music of the third audio track plays under event 002 (a sub-event from 05:01:52:00
    // to 05:02:01:00) and goes on as event 004 from 05:02:01:00.
    const std::string goesOn = "004 002       C              05:02:01:00  05:02:07:00";
    // Fatal, because the replace further down would throw if the text were not found.
    ASSERT_NE(text.find(goesOn), std::string::npos) << text;
    using Spans = std::vector<std::vector<std::pair<int, int>>>;
    // From 05:01:52:00 to 05:02:01:00 is 9 seconds, or 270 frames at 30; the 6 seconds of event
    // 004 add 180. The joined clip therefore runs from 0 to 450, while the other track's clip ends
    // at 270.
    EXPECT_EQ(SoundSpans(cli::ImportSony(text, "a.EDL", {}).document, 12),
              (Spans{{{0, 270}}, {{0, 450}}}));
    // One frame further on the source, event 004 is a clip of its own.
    std::string jumps = text;
    // Both source times move by one frame, so the length stays 180 frames and only the join with
    // the sub-event breaks.
    jumps.replace(jumps.find(goesOn), goesOn.size(),
                  "004 002       C              05:02:01:01  05:02:07:01");
    EXPECT_EQ(SoundSpans(cli::ImportSony(jumps, "a.EDL", {}).document, 12),
              (Spans{{{0, 270}, {270, 450}}, {{0, 270}}}));
}

}  // namespace

namespace {

TEST(SonyReader, KeptFuzzInputsImportOrAreRefused) {
    namespace fs = std::filesystem;
    // Counted so that a folder without inputs fails the test instead of passing with nothing read.
    size_t inputs = 0;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(EXSONY_SOURCE_DIR) / "fuzz" / "corpus" / "sony")) {
        if (entry.path().filename() == "NOTICE") {
            continue;
        }
        ++inputs;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        for (bool lenient : {false, true}) {
            cli::SonyImportOptions options;
            options.lenient = lenient;
            try {
                // dump also checks the strings: it throws on text that is not valid UTF-8, and as
                // that is no ImportError it would fail the test.
                EXPECT_FALSE(cli::ImportSony(bytes, "kept.EDL", options).document.dump().empty());
            } catch (const cli::ImportError&) {
            }
        }
    }
    EXPECT_GT(inputs, 0u);
}

}  // namespace
