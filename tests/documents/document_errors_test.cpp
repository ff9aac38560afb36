// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Documents that do not load: each error names the document and the place, and the chunk
// tree is left as it was.

#include <gtest/gtest.h>

#include <filesystem>

#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/documents.h"

namespace {

// Feeds broken documents to the loader and compares the `host::DocumentError` it throws with the
// exact text expected, which is built from the document's name, the place inside it and the
// reason. Most cases pass JSON text through `ErrorOf`, while the last test loads from real paths
// through `host::LoadDocument`. The chunk tree belongs to the whole process, so it is reset around
// each test. Since it starts empty, a count of 0 after a failure shows that the loader left
// nothing half built.
class DocumentErrorsTest : public ::testing::Test {
  protected:
    void SetUp() override { host::Reset(); }
    void TearDown() override { host::Reset(); }
};

/// The message of the error a document gives; "" when it loads.
std::string ErrorOf(const std::string& json) {
    try {
        // Only a `DocumentError` is caught here; any other exception leaves the helper and fails
        // the test that called it. The loaded result is not kept, since only the failure matters.
        LoadTestDocument(json);
    } catch (const host::DocumentError& error) {
        EXPECT_EQ(error.document(), "test.json");
        return error.what();
    }
    // An empty string matches none of the expected messages, so a bad document that loads by
    // mistake still fails the comparison.
    return "";
}

/// A document with one track holding one record, with `field` added to the record.
std::string WithRecordField(const std::string& field) {
    // The record is valid by itself, so the added field is the only thing that can be wrong. The
    // text is pasted in as it stands and must be a complete JSON member without a comma after it.
    // An empty track comes first so that the place reads `tracks[1]`, which shows that the real
    // index is reported and not a fixed 0.
    return R"({ "frameRate": 30, "tracks": [ { "key": 0 }, { "key": 6, "audio": true,
               "records": [ { "clip": 1, "in": 0, "out": 10, )" +
           field + " } ] } ] }";
}

TEST_F(DocumentErrorsTest, EachErrorNamesItsPlace) {
    // Shared endings for the expected messages: the allowed range depends on the width of the
    // field, not on the value that was given.
    const std::string int16 = "expected an integer from -32768 to 32767";
    const std::string int32 = "expected an integer from -2147483648 to 2147483647";
    // The place of the record made by `WithRecordField`; a case appends the path below it, such as
    // `levels.points[1][1]` for the second number of the second point.
    const std::string record = "test.json: tracks[1].records[0].";
    struct Case {
        std::string document;
        std::string error;
    };
    const Case cases[] = {
        // Wrong types.
        {R"({ "frameRate": "30" })", "test.json: frameRate: " + int16},
        {R"([ 30 ])", "test.json: expected an object"},
        {R"({ "frameRate": 30, "tracks": {} })", "test.json: tracks: expected an array"},
        {R"({ "frameRate": 30, "tracks": [ { "key": 0, "records": [ 5 ] } ] })",
         "test.json: tracks[0].records[0]: expected an object"},
        {R"({ "frameRate": 30, "tracks": [ { "key": 0, "superimpose": 1 } ] })",
         "test.json: tracks[0].superimpose: expected true or false"},
        {R"({ "frameRate": 30, "tracks": [ { "key": 0, "audio": "yes" } ] })",
         R"(test.json: tracks[0].audio: expected true, false or an object such as { "channels": 3 })"},
        {R"({ "frameRate": 30, "files": [ { "key": 1, "module": 5 } ] })",
         "test.json: files[0].module: expected a text"},
        {R"({ "frameRate": 30, "modules": [] })",
         "test.json: modules: expected an object of module references and their names"},
        {WithRecordField(R"("levels": { "points": [ [0] ] })"),
         record + "levels.points[0]: expected a point [time, level]"},
        // Integers out of their field's range, or not integers at all.
        {WithRecordField(R"("keyType": 32768)"), record + "keyType: " + int16},
        {R"({ "frameRate": 30, "tracks": [ {"key": 0}, { "key": 1, "records": [
             { "clip": 1, "in": 0, "out": 2147483648 } ] } ] })",
         "test.json: tracks[1].records[0].out: " + int32},
        {R"({ "frameRate": 30, "end": -2147483649 })", "test.json: end: " + int32},
        {R"({ "frameRate": 30, "end": 18446744073709551616 })", "test.json: end: " + int32},
        {R"({ "frameRate": 30, "end": 1.5 })", "test.json: end: " + int32},
        {R"({ "frameRate": 30, "clips": [ { "key": 1, "file": -32769 } ] })",
         "test.json: clips[0].file: " + int16},
        {WithRecordField(R"("levels": { "points": [ [0, 10], [5, 40000] ] })"),
         record + "levels.points[1][1]: " + int16},
        {R"({ "frameRate": 30, "tracks": [ { "key": 0, "audio": { "channels": -1 } } ] })",
         "test.json: tracks[0].audio.channels: expected an integer from 0 to 65535"},
        {WithRecordField(R"("effect": { "code": "WI01", "direction": 256 })"),
         record + "effect.direction: expected an integer from 0 to 255"},
        {R"({ "frameRate": 30, "files": [ { "key": 1, "tapeStart": { "frames": 0, "rateCode": 128 } } ] })",
         "test.json: files[0].tapeStart.rateCode: expected an integer from -128 to 127"},
        {R"({ "frameRate": 30, "tracks": [ { "key": 6, "audio": true, "records": [
             { "clip": 1, "in": -2147483648, "out": 2147483647 } ] } ] })",
         "test.json: tracks[0].records[0]: out - in does not fit a level point's 32-bit time; "
         "give the record levels"},
        // Unknown, missing and repeated fields.
        {R"({ "frameRate": 30, "tracks": [ { "key": 0, "recrods": [] } ] })",
         "test.json: tracks[0].recrods: unknown field (the fields here are key, superimpose, "
         "audio, records)"},
        {R"({ "framerate": 30 })",
         "test.json: framerate: unknown field (the fields here are name, frameRate, end, files, "
         "modules, clips, tracks)"},
        {WithRecordField(R"("levels": { "max": 20, "point": [] })"),
         record + "levels.point: unknown field (the fields here are max, points)"},
        {R"({ "frameRate": 30, "files": [ { "key": 1, "tapeStart": { "frames": 0, "drop": true } } ] })",
         "test.json: files[0].tapeStart.drop: unknown field (the fields here are frames, "
         "dropFrame, rateCode)"},
        {R"({ "frameRate": 30, "root": { "id": "BLOK", "key": 0 }, "tracks": [] })",
         "test.json: tracks: unknown field (the fields here are name, frameRate, root, modules)"},
        {R"({ "name": "x" })", "test.json: frameRate: a required field is missing"},
        {R"({ "frameRate": 30, "clips": [ { "key": 1 } ] })",
         "test.json: clips[0].file: a required field is missing"},
        {WithRecordField(R"("effect": { "direction": 1 })"),
         record + "effect.code: a required field is missing"},
        {R"({ "frameRate": 30, "root": { "id": "BLOK" } })",
         "test.json: root.key: a required field is missing"},
        {R"({ "frameRate": 30, "frameRate": 25 })",
         "test.json: frameRate: the field is given twice"},
        {R"({ "frameRate": 30, "tracks": [ { "key": 0 }, { "key": 1, "key": 2 } ] })",
         "test.json: tracks[1].key: the field is given twice"},
        // Texts the tree cannot store.
        {R"({ "frameRate": 30, "files": [ { "key": 1, "reel": "\u4e2d" } ] })",
         "test.json: files[0].reel: the character U+4E2D cannot be stored in Windows-1252"},
        {R"({ "frameRate": 30, "name": "a\u0081" })",
         "test.json: name: the character U+0081 cannot be stored in Windows-1252"},
        {R"({ "frameRate": 30, "files": [ { "key": 1, "module": "\ud83d\ude00.FX" } ] })",
         "test.json: files[0].module: the character U+1F600 cannot be stored in Windows-1252"},
        {R"({ "frameRate": 30, "name": "a\u0000b" })",
         "test.json: name: a text may not contain the character U+0000"},
        {R"({ "frameRate": 30, "modules": { "A.FX": "\u0100" } })",
         R"(test.json: modules["A.FX"]: the character U+0100 cannot be stored in Windows-1252)"},
        {R"({ "frameRate": 30, "root": { "id": "B\u0141OK", "key": 0 } })",
         "test.json: root.id: the character U+0141 cannot be stored in Windows-1252"},
        // Values of the wrong shape.
        {WithRecordField(R"("effect": { "code": "DISSOLVE" })"),
         record + "effect.code: expected at most 4 characters"},
        {WithRecordField(
             R"("effect": { "code": "DISS", "options": "000100000000", "direction": 1 })"),
         record + "effect.direction: give either options (all six bytes) or direction, not both"},
        {WithRecordField(R"("effect": { "code": "DISS", "options": "0001" })"),
         record + "effect.options: expected 6 bytes (12 hex digits)"},
        {WithRecordField(R"("effect": { "code": "DISS", "options": "00010000000g" })"),
         record + "effect.options: expected hex digits and spaces only"},
        {R"({ "frameRate": 30, "root": { "id": "BLOK", "key": 0, "payload": "000" } })",
         "test.json: root.payload: expected hex digits in pairs (an odd number was given)"},
        {R"({ "frameRate": 30, "root": { "id": "BLOK", "key": 0, "children": [ { "id": "TRK", "key": 0 } ] } })",
         "test.json: root.children[0].id: expected an id of four characters"},
    };
    // The failing document is printed with each mismatch, as the table has no names for its cases.
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.document), c.error) << c.document;
        // Checked after every document, because the tree is not reset between cases: chunks left
        // by one would still be there for the next, and the first message printed names the
        // document that left them.
        EXPECT_EQ(host::ChunkCount(), 0)
            << "a document that does not load left chunks: " << c.document;
    }
}

TEST_F(DocumentErrorsTest, TapeStartTextsThatAreNotTimeCodesAtTheDocumentsRate) {
    // One message serves all the bad texts. It states the rate, as whether a text is a time code
    // depends on the document's `frameRate`.
    const std::string expected =
        "test.json: files[0].tapeStart: expected a time code HH:MM:SS:FF at 30 frames per "
        "second (\";\" before the frames for drop-frame), or an object with frames, dropFrame "
        "and rateCode";
    // Each text fails in its own way. "1:00" has too few parts, and "01:00:00:30" names frame 30
    // where 30 frames per second allow 0 to 29. "01:01:00;00" looks right, but drop-frame counting
    // skips frames 00 and 01 at the start of each minute that is not a multiple of ten, so that
    // time code does not exist.
    for (const char* text : {"1:00", "01:00:00:30", "01:01:00;00", "one hour", ""}) {
        EXPECT_EQ(ErrorOf(R"({ "frameRate": 30, "files": [ { "key": 1, "tapeStart": ")" +
                          std::string(text) + R"(" } ] })"),
                  expected)
            << text;
    }
    // A rate no time code counts is refused before any time code is read at it.
    EXPECT_EQ(
        ErrorOf(R"({ "frameRate": 0, "files": [ { "key": 1, "tapeStart": "00:00:00:00" } ] })"),
        "test.json: frameRate: expected 24, 25 or 30 frames per second: the list's time codes "
        "count no other rate (0 was given)");
}

TEST_F(DocumentErrorsTest, SyntaxErrorsNameLineAndColumn) {
    try {
        // The comma is missing after 30, so the error appears only on the next line, when a text
        // arrives where a comma or a closing brace must stand. There the opening quote of "name"
        // is in column 3 and the closing one in column 8.
        LoadTestDocument("{\n  \"frameRate\": 30\n  \"name\": \"x\"\n}");
        // Ends the test at once when the document loads, so this cannot pass without reaching the
        // checks in the handler.
        FAIL() << "a document without a comma loaded";
    } catch (const host::DocumentError& error) {
        // The place is the last character of the token that does not fit: "name" ends there.
        EXPECT_EQ(error.place(), "line 3, column 8");
        // `rfind` with position 0 can match only at the start, which makes it a prefix test. What
        // follows "syntax error" is left open, so the wording of the details may change without
        // breaking the test.
        EXPECT_EQ(std::string(error.what()).rfind("test.json: line 3, column 8: syntax error", 0),
                  0u)
            << error.what();
    }
    EXPECT_EQ(ErrorOf("").rfind("test.json: line 1, column 1: syntax error", 0), 0u);
    // The object is complete by column 19; the stray `x` after it stands in column 21, so text
    // left over after a whole document is an error too.
    EXPECT_EQ(ErrorOf("{ \"frameRate\": 30 } x").rfind("test.json: line 1, column 21: ", 0), 0u);
    // Text that is not UTF-8 is a syntax error too.
    EXPECT_EQ(
        ErrorOf("{ \"frameRate\": 30, \"name\": \"\xE9\" }").rfind("test.json: line 1, column ", 0),
        0u);
}

TEST_F(DocumentErrorsTest, HostileDocumentsAreRefusedWithinBounds) {
    // One array more than the 600 levels allowed. The brackets are balanced, so depth is the only
    // reason to refuse it.
    const std::string deep = std::string(601, '[') + std::string(601, ']');
    std::string place;
    // The outermost array is the document itself and adds nothing to the place. The array on level
    // 601 is therefore reached by 600 steps of `[0]`.
    for (int level = 0; level < 600; ++level) {
        place += "[0]";
    }
    EXPECT_EQ(ErrorOf(deep),
              "test.json: " + place + ": arrays and objects nest deeper than 600 levels");

    // Exactly 64 MiB of spaces, 67108864 bytes, to which the next line adds two more and so
    // crosses the limit. The text is still well-formed JSON, so the message must come from the
    // size check.
    std::string huge(size_t(64) << 20, ' ');
    huge += "{}";
    EXPECT_EQ(ErrorOf(huge), "test.json: the document is larger than 64 MiB");
}

TEST_F(DocumentErrorsTest, FilesThatDoNotLoadNameTheirPath) {
    // Here the loader gets a path instead of a text with a made-up name, so the path itself has to
    // stand at the front of the message.
    const std::string bad = DataPath("documents/bad-record.json");
    try {
        host::LoadDocument(bad);
        FAIL() << "bad-record.json loaded";
    } catch (const host::DocumentError& error) {
        EXPECT_EQ(error.document(), bad);
        // The place is available separately from the full message, which puts the document, the
        // place and the reason together with colons.
        EXPECT_EQ(error.place(), "tracks[1].records[1].out");
        EXPECT_EQ(error.what(), bad +
                                    ": tracks[1].records[1].out: expected an integer from "
                                    "-2147483648 to 2147483647");
    }
    const std::string missing = DataPath("documents/no-such-document.json");
    // Two checks are nested here. The inner handler compares the message and throws the same error
    // again, and the outer macro fails when nothing, or another type, was thrown. Without the
    // second throw the macro would see no exception.
    EXPECT_THROW(
        {
            try {
                host::LoadDocument(missing);
            } catch (const host::DocumentError& error) {
                // A path that cannot be opened has no place inside a document, so the system's
                // reason follows the path directly.
                EXPECT_EQ(error.what(), missing + ": cannot be opened: No such file or directory");
                throw;
            }
        },
        host::DocumentError);
    // A folder exists and so needs an answer of its own, different from the one for a missing
    // file.
    const std::string folder = DataPath("documents");
    EXPECT_THROW(
        {
            try {
                host::LoadDocument(folder);
            } catch (const host::DocumentError& error) {
                EXPECT_EQ(error.what(), folder + ": is a folder, not a document");
                throw;
            }
        },
        host::DocumentError);
    // Looked at once after all three failures: none of them, including the document that was read
    // as far as its second record, may leave chunks behind.
    EXPECT_EQ(host::ChunkCount(), 0);
}

}  // namespace
