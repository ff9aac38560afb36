// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Hostile documents: huge, deeply nested, with a million tracks, integers at and past every
// range, payloads shorter and longer than their chunks' sizes. Each is refused with a
// message naming the place, or exported soundly, in bounded time and memory. The documents
// are made here, at run time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "document/loader.h"
#include "tests/reliability/export_inputs.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

/// The message of the refusal of a document, or "" when it loads.
std::string Refusal(const std::string& json) {
    // Only a DocumentError becomes text. Another kind of exception passes through to gtest and
    // fails the calling test, so a loader that broke in some other way cannot look like a refusal.
    try {
        host::ParseDocument(json, "hostile.json");
        return "";
    } catch (const host::DocumentError& error) {
        return error.what();
    }
}

/// A small friendly document that uses every field once.
Json EveryField() {
    // The range test reaches into this document by array position, not by key: /tracks/3 is the
    // superimpose track with key 4, and /tracks/4 the audio track with key 6. Inserting or
    // reordering files, clips or tracks here moves those pointers to other fields.
    return Json::parse(R"({
      "name": "Hostile", "frameRate": 30, "end": 400,
      "files": [ { "key": 1, "reel": "TAPE", "tapeStart": { "frames": 108000, "dropFrame": 0, "rateCode": 1 } },
                 { "key": 2, "module": "FX" } ],
      "modules": { "FX": "Effect" },
      "clips": [ { "key": 1, "file": 1, "sourceIn": 30, "speed": 50 }, { "key": 2, "file": 2 } ],
      "tracks": [
        { "key": 0, "records": [ { "clip": 1, "in": 0, "out": 100 } ] },
        { "key": 1, "records": [ { "clip": 1, "in": 80, "out": 300 } ] },
        { "key": 3, "records": [ { "clip": 2, "in": 80, "out": 100, "effect": { "code": "DISS", "direction": 0 } } ] },
        { "key": 4, "superimpose": true, "records": [ { "clip": 1, "in": 120, "out": 200, "keyType": 3,
            "levels": { "max": 10, "points": [[0, 0], [20, 10], [80, 10]] } } ] },
        { "key": 6, "audio": { "channels": 3 }, "records": [ { "clip": 1, "in": 0, "out": 300,
            "levels": { "max": 20, "points": [[0, 0], [30, 10], [300, 10]] } } ] } ] })");
}

class HostileDocuments : public ::testing::Test {
  protected:
    /// Exports a document that loads with two sets of answers; both must be sound.
    void ExportSoundly(const std::string& json) {
        for (uint8_t choices : {reliability::kBrollSeparateKeys, reliability::kBrollInMainAudio}) {
            const fuzzing::ExportRun run =
                fuzzing::RunExport(reliability::InputOf(json, choices), testHost.dir().string());
            EXPECT_EQ(run.result, 0);
            EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
            const reliability::Lines lines = reliability::Decoded(run.mainFile);
            // An export may leave the main file empty, and then there is no frame to check.
            if (!lines.empty()) {
                EXPECT_EQ(reliability::FrameFault(lines), "");
            }
        }
    }

    TestHost testHost;
};

// The text is well-formed JSON, with one string of 100 MiB of spaces as the name, so only its size
// can cause the refusal. The loader's limit of 64 MiB is 67,108,864 bytes.
TEST_F(HostileDocuments, AHundredMegabyteDocumentIsRefusedBeforeItIsRead) {
    const fs::path path = testHost.dir() / "huge.json";
    {
        // The stream lives in an inner block so that it is flushed and closed before the size is
        // read and the loader opens the file.
        std::ofstream out(path, std::ios::binary);
        const std::string spaces(1 << 20, ' ');
        out << "{ \"frameRate\": 30, \"name\": \"";
        for (int i = 0; i < 100; ++i) {
            out << spaces;
        }
        out << "\" }";
    }
    // The spaces alone make 104,857,600 bytes and the JSON around them adds 31, so the strict
    // comparison holds. A short write, as on a full disk, stops the test here.
    ASSERT_GT(fs::file_size(path), 100u << 20);
    try {
        host::LoadDocument(path.string());
        FAIL() << "a document of 100 MB loaded";
    } catch (const host::DocumentError& error) {
        EXPECT_EQ(std::string(error.what()),
                  path.string() + ": the document is larger than 64 MiB");
    }
}

TEST_F(HostileDocuments, NestingTenThousandDeepIsRefusedAtItsPlace) {
    // The brackets balance, so the text is valid JSON and depth is the only ground for refusing
    // it. Each array holds just the next one at index 0, which is why the place reads [0][0][0].
    const std::string arrays = std::string(10000, '[') + std::string(10000, ']');
    EXPECT_NE(Refusal(arrays).find("[0][0][0]"), std::string::npos);
    EXPECT_NE(Refusal(arrays).find(": arrays and objects nest deeper than 600 levels"),
              std::string::npos);

    // A raw tree nests two levels per chunk (the chunk and its children).
    std::string raw = R"({ "frameRate": 30, "root": )";
    std::string close;
    for (int i = 0; i < 10000; ++i) {
        raw += R"({ "id": "BLOK", "key": 0, "children": [ )";
        close += " ] }";
    }
    EXPECT_NE(Refusal(raw + "{ \"id\": \"BLOK\", \"key\": 0 }" + close + " }")
                  .find("hostile.json: root.children[0].children[0]"),
              std::string::npos);

    // Within the text's nesting, the raw reader's own depth of 256 chunks holds.
    std::string tree = R"({ "id": "TREC", "key": 0 })";
    // Built from the inside out: 299 wrappers around one leaf make 300 chunks, over the chunk
    // limit of 256. The text's nesting is the outer object, two levels for each wrapper and the
    // leaf, 1 + 598 + 1 = 600, just what the text limit still allows. One wrapper more would bring
    // the other refusal.
    for (int i = 0; i < 299; ++i) {
        tree = R"({ "id": "BLOK", "key": 0, "children": [ )" + tree + " ] }";
    }
    EXPECT_NE(Refusal(R"({ "frameRate": 30, "root": )" + tree + " }")
                  .find(": chunks nest deeper than 256 levels"),
              std::string::npos);
}

/// `count` copies of an element, comma-separated.
std::string Repeated(const std::string& element, int count) {
    std::string text;
    // One allocation for the whole text: a million copies of the 9 characters {"key":9}, with a
    // comma each, need just under 10 MB. That also stays well below the 64 MiB limit, so the
    // element limits are what gets tested.
    text.reserve((element.size() + 1) * size_t(count));
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? element : "," + element;
    }
    return text;
}

// Indexes count from 0, so the element named in each message is the first past the limit:
// tracks[65536] is the 65,537th. A million tracks break both track limits, and the array's own is
// the one reported; 32,768 tracks fit the array limit and so reach the timeline's.
TEST_F(HostileDocuments, AMillionTracksAndTooManyRecordsAreRefusedAtTheFirstOneTooMany) {
    EXPECT_EQ(
        Refusal(R"({ "frameRate": 30, "tracks": [ )" + Repeated(R"({"key":9})", 1000000) + "]}"),
        "hostile.json: tracks[65536]: an array holds at most 65536 elements");
    EXPECT_EQ(
        Refusal(R"({ "frameRate": 30, "tracks": [ )" + Repeated(R"({"key":9})", 32768) + "]}"),
        "hostile.json: tracks[32767]: a timeline holds at most 32767 tracks");
    // The other side of the limit: 32,767 tracks load, though all have the same key 9.
    EXPECT_EQ(
        Refusal(R"({ "frameRate": 30, "tracks": [ )" + Repeated(R"({"key":9})", 32767) + "]}"), "");
    const std::string record = R"({"clip":1,"in":0,"out":1})";
    // The records sit in the second track, whose key is 0, which shows that the place counts
    // positions and does not use keys.
    EXPECT_EQ(Refusal(R"({ "frameRate": 30, "tracks": [ {"key":1}, {"key":0, "records": [)" +
                      Repeated(record, 32769) + "]}]}"),
              "hostile.json: tracks[1].records[32768]: a track holds at most 32768 records");
}

// A raw tree is not held to the friendly form's limit of 32,767 tracks, so a count past the signed
// 16-bit range can reach the export: 40,000 is read as 40,000 - 65,536 = -25,536.
TEST_F(HostileDocuments, MoreTracksThanSixteenBitsCountInARawTreeExportSoundly) {
    // 40,000 tracks: the module's 16-bit track count reads a negative number.
    const std::string first =
        R"({"id":"TRAK","key":1,"children":[{"id":"TREC","key":0,"payload":"0100 00000000 1E000000"}]})";
    const std::string document =
        R"({"frameRate":30,"root":{"id":"BLOK","key":0,"payload":"00000000 00000000","children":[)"
        R"({"id":"TRKB","key":0,"children":[)" +
        first + "," + Repeated(R"({"id":"TRAK","key":9})", 39999) +
        R"(]},{"id":"CLPB","key":0},{"id":"FILB","key":0}]}})";
    const fuzzing::ExportRun run = fuzzing::RunExport(
        reliability::InputOf(document, reliability::kBrollSeparateKeys), testHost.dir().string());
    EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
    const reliability::Lines lines = reliability::Decoded(run.mainFile);
    EXPECT_EQ(reliability::FrameFault(lines), "");
}

TEST_F(HostileDocuments, IntegersAtTheirRangesExportAndPastThemAreRefused) {
    // Both bounds are inclusive. They are 64-bit so that min - 1 and max + 1 can be formed even
    // for fields that span all of int32_t.
    struct Field {
        Json::json_pointer pointer;
        int64_t min;
        int64_t max;
    };
    const std::vector<Field> fields = {
        {Json::json_pointer("/end"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/files/0/key"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/files/0/tapeStart/frames"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/files/0/tapeStart/dropFrame"), 0, 255},
        {Json::json_pointer("/files/0/tapeStart/rateCode"), INT8_MIN, INT8_MAX},
        {Json::json_pointer("/clips/0/key"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/clips/0/file"), INT16_MIN, INT16_MAX},
        {Json::json_pointer("/clips/0/sourceIn"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/clips/0/speed"), -999, 300},
        {Json::json_pointer("/tracks/1/key"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/tracks/1/records/0/clip"), INT16_MIN, INT16_MAX},
        {Json::json_pointer("/tracks/1/records/0/in"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/tracks/1/records/0/out"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/tracks/2/records/0/effect/direction"), 0, 255},
        {Json::json_pointer("/tracks/3/records/0/keyType"), INT16_MIN, INT16_MAX},
        {Json::json_pointer("/tracks/3/records/0/levels/max"), INT16_MIN, INT16_MAX},
        {Json::json_pointer("/tracks/3/records/0/levels/points/1/0"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/tracks/3/records/0/levels/points/1/1"), INT16_MIN, INT16_MAX},
        {Json::json_pointer("/tracks/4/audio/channels"), 0, 65535},
        {Json::json_pointer("/tracks/4/records/0/levels/points/2/0"), INT32_MIN, INT32_MAX},
        {Json::json_pointer("/tracks/4/records/0/levels/points/2/1"), INT16_MIN, INT16_MAX},
    };
    for (const Field& field : fields) {
        const std::string place = field.pointer.to_string();
        SCOPED_TRACE(place);
        for (int64_t value : {field.min, field.max}) {
            // Each value goes into a new copy with one field changed, so a refusal or a fault can
            // be put down to that field alone.
            Json document = EveryField();
            // On a non-const document this operator creates a missing object key instead of
            // failing, so a misspelt pointer would add a new field and leave the intended one at
            // its friendly value.
            document[field.pointer] = value;
            ASSERT_EQ(Refusal(document.dump()), "") << value;
            ExportSoundly(document.dump());
        }
        const std::string range = "expected an integer from " + std::to_string(field.min) + " to " +
                                  std::to_string(field.max);
        // One step past either end, a float far too large, a fraction, and 2^64. The last is
        // parsed from text because no 64-bit integer holds it; nlohmann reads it as a
        // floating-point number. For speed the first two are -1000 and 301.
        for (Json value : {Json(field.min - 1), Json(field.max + 1), Json(1e30), Json(0.5),
                           Json::parse("18446744073709551616")}) {
            Json document = EveryField();
            document[field.pointer] = value;
            const std::string refusal = Refusal(document.dump());
            EXPECT_NE(refusal.find(range), std::string::npos) << value << ": " << refusal;
        }
    }
}

TEST_F(HostileDocuments, PayloadsShorterAndLongerThanTheirChunksExportSoundly) {
    // Every chunk the module reads, with its payload cut to each length from none to one
    // byte short, and grown by one byte and by a kilobyte.
    const Json base = {{"frameRate", 30}, {"modules", {{"FX", "Effect"}}}};
    struct Chunk {
        const char* id;
        std::string payload;
    };
    // Payloads are hex text, two digits a byte, with spaces for reading. Each id listed occurs in
    // the tree built below; an entry added here without a node there would be varied without any
    // effect.
    const std::vector<Chunk> chunks = {
        {"BLOK", "00000000 2C010000"},
        {"TREC", "0100 00000000 64000000"},
        {"CLIP", "0100 1E000000 00000000"},
        {"RATE", "3200"},
        {"TIMB", "A0A50100 00 01"},
        {"REEL", "54415045"},
        {"AMAP", "0300"},
        {"RBND", "1400"},
        {"RPNT", "0A000000 0A00"},
        {"FXOP", "000000000000"},
        {"FXDF", "44495353"},
        {"OVER", "0300"},
        {"DOSF", "465800"},
    };
    for (const Chunk& changed : chunks) {
        std::string full;
        for (char c : changed.payload) {
            if (c != ' ') {
                full += c;
            }
        }
        std::vector<std::string> payloads;
        // TREC has 10 bytes, 20 digits once the spaces are gone: this loop gives ten payloads of 0
        // to 9 bytes, and the two longer ones bring it to twelve.
        for (size_t bytes = 0; bytes < full.size() / 2; ++bytes) {
            payloads.push_back(full.substr(0, bytes * 2));
        }
        payloads.push_back(full + "7F");
        payloads.push_back(full + std::string(2048, 'F'));
        for (const std::string& payload : payloads) {
            SCOPED_TRACE(std::string(changed.id) + " with " + std::to_string(payload.size() / 2) +
                         " bytes");
            // Gives the varied payload for the chunk under test and the normal one for the rest.
            // An id used for several nodes, such as TREC, is varied in all of them at once.
            auto p = [&](const char* id) {
                for (const Chunk& c : chunks) {
                    if (std::string(c.id) == id) {
                        return std::string(c.id) == changed.id ? payload : c.payload;
                    }
                }
                // Reached for an id outside the table: the FILE node gets an empty payload.
                return std::string();
            };
            // A vector, not a Json: a Json parameter given `{child}` is that child with Clang.
            auto node = [&](const char* id, int key, std::vector<Json> children = {}) {
                return Json{
                    {"id", id}, {"key", key}, {"payload", p(id)}, {"children", Json(children)}};
            };
            const Json levels = node("RBND", 0, {node("RPNT", 0), node("RPNT", 0)});
            const Json record = node("TREC", 0, {levels, node("OVER", 0)});
            const Json item = node("TREC", 0, {node("FXOP", 0, {node("FXDF", 0)})});
            Json document = base;
            document["root"] = node(
                "BLOK", 0,
                {Json{{"id", "TRKB"},
                      {"key", 0},
                      {"children",
                       {Json{{"id", "TRAK"}, {"key", 0}, {"children", {record}}},
                        Json{{"id", "TRAK"}, {"key", 1}, {"children", {record}}},
                        Json{{"id", "TRAK"}, {"key", 3}, {"children", {item}}},
                        Json{{"id", "TRAK"},
                             {"key", 4},
                             {"children", {Json{{"id", "FSUP"}, {"key", 0}}, record}}},
                        Json{{"id", "TRAK"},
                             {"key", 6},
                             {"children",
                              {Json{{"id", "FAUD"}, {"key", 0}, {"children", {node("AMAP", 0)}}},
                               record}}}}}},
                 Json{{"id", "CLPB"},
                      {"key", 0},
                      {"children", {node("CLIP", 1, {node("RATE", 0)})}}},
                 Json{{"id", "FILB"},
                      {"key", 0},
                      {"children",
                       {node("FILE", 1, {node("REEL", 0), node("TIMB", 0), node("DOSF", 0)})}}}});
            // A reel name is text the list prints: a control character in the bytes the export
            // reads of it is refused, as in a friendly document's reel.
            if (std::string(changed.id) == "REEL" && payload == full + "7F") {
                // Only the one-byte case ends like this: the kilobyte of FF has no control
                // character and is expected to load and export like the rest.
                EXPECT_NE(Refusal(document.dump()).find("control character U+007F"),
                          std::string::npos);
                continue;
            }
            ASSERT_EQ(Refusal(document.dump()), "");
            ExportSoundly(document.dump());
        }
    }
}

}  // namespace
