// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Lists and timelines told from timeline documents by their content alone.

#include <gtest/gtest.h>

#include "import/input_kind.h"
#include "tests/import/sony_list.h"

namespace {

using cli::ImportKind;

TEST(Recognise, ByContent) {
    struct Case {
        const char* name;
        std::string text;
        ImportKind kind;
    };
    const Case kCases[] = {
        {"title", "TITLE: X\n001  AX V C 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n",
         ImportKind::Cmx},
        {"blank lines and a byte order mark first", "\xEF\xBB\xBF\r\n\r\nTITLE: X\r\n",
         ImportKind::Cmx},
        {"frame code mode first", "FCM: DROP FRAME\n", ImportKind::Cmx},
        {"an event line first",
         "* comment\n001  AX V C 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00", ImportKind::Cmx},
        {"lower case", "title: x\n", ImportKind::Cmx},
        {"a speed line first",
         "M2   AX       047.6                01:00:06:00\n"
         "001  AX V C 01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n",
         ImportKind::Cmx},
        {"M2 without a time code", "M2 is a motorway\n", ImportKind::None},
        {"a number then text", "1 apple\n2 pears\n", ImportKind::None},
        {"a timeline", R"({ "OTIO_SCHEMA" : "Timeline.1", "tracks": {} })", ImportKind::Otio},
        {"a timeline, schema last",
         R"({"tracks": {"OTIO_SCHEMA": "Stack.1"}, "OTIO_SCHEMA":"Timeline.1"})", ImportKind::Otio},
        {"a clip", R"({"OTIO_SCHEMA": "Clip.1"})", ImportKind::None},
        {"a timeline document", R"({"name": "Timeline.1", "frameRate": 30})", ImportKind::None},
        {"binary", std::string("\x00\x01\x02TITLE:", 9), ImportKind::None},
        {"empty", "", ImportKind::None},
        {"a Sony creator line after spaces", "\n   @CREATED BY X\r\n", ImportKind::Sony},
        {"a Sony column header with zero bytes and parity bits",
         std::string("  \0E\xC4T REL\0 MODE", 16), ImportKind::Sony},
        {"a Sony block line", "BLOCK 001\n", ImportKind::Sony},
        {"a mark cut short", "EDT REL MOD\nBLOCK \n@CREATED B", ImportKind::None},
        {"a mark far inside one long line",
         R"({"name": ")" + std::string(200000, ' ') + R"(EDT REL MODE", "frameRate": 30})",
         ImportKind::None},
        {"a mark after a long run of leading spaces",
         std::string(100000, ' ') + "EDT REL MODE" + std::string(100000, 'x'), ImportKind::Sony},
        {"a mark on the 41st line", std::string(40, '\n') + "@CREATED BY X\n", ImportKind::None},
        {"a mark on the 40th line", std::string(39, '\n') + "@CREATED BY X\n", ImportKind::Sony},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(cli::RecogniseImport(c.text), c.kind) << c.name;
    }
}

TEST(Recognise, AMarkAfterALongLineEndingAnywhere) {
    // The line before the mark is read past, not kept: its end is found wherever it lies,
    // however written (CR, LF, either with its parity bit set), and nothing else ends it.
    for (const std::string end : {"\n", "\r\n", "\x8D\x8A", "\x8A", "\r"}) {
        // Twenty lengths in a row put the line end at every offset modulo 16 and on both sides of
        // byte 64, so a search that takes the text in blocks meets it at each place in a block.
        for (size_t length = 60; length < 80; ++length) {
            // The x's keep the first line from being a mark itself. After a real line end the mark
            // starts a line of its own; after the three other bytes everything is still one line
            // starting with x, so the mark inside it does not count.
            const std::string before(length, 'x');
            // 0x8D and 0x8A are CR (0x0D) and LF (0x0A) with the top bit set.
            EXPECT_EQ(cli::RecogniseImport(before + end + "@CREATED BY X\n"), ImportKind::Sony)
                << length << " bytes";
            // A byte that is no line end once its parity bit is cleared (0x8B, 0x0C, 0x8E).
            EXPECT_EQ(cli::RecogniseImport(before + "\x8B\x0C\x8E" + "@CREATED BY X\n"),
                      ImportKind::None)
                << length << " bytes";
        }
    }
}

TEST(Recognise, EverySampleIsKnownForWhatItIs) {
    for (const char* name : {"25fps.edl", "avid_example.edl", "dissolve_test.edl", "gap_test.edl",
                             "multi_audio.edl", "speed_effects_small.edl", "wipe_test.edl"}) {
        EXPECT_EQ(cli::RecogniseImport(ReadData(std::string("cmx/") + name)), ImportKind::Cmx)
            << name;
    }
    for (const char* name :
         {"clip_example.otio", "multitrack.otio", "nested_example.otio", "transition_test.otio"}) {
        EXPECT_EQ(cli::RecogniseImport(ReadData(std::string("otio/") + name)), ImportKind::Otio)
            << name;
    }
    // This document is JSON just as the timelines above are, so being JSON must not be enough to
    // count as an import.
    EXPECT_EQ(cli::RecogniseImport(ReadData("documents/demo.json")), ImportKind::None);
}

}  // namespace
