// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Values a document may hold but the list could not show as they are: control characters in
// the names that reach its lines, frame rates its time codes do not count, speeds its speed
// column cannot hold. Each is refused naming its place, and the chunk tree stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"

namespace {

class ValuesTheListCanShow : public ::testing::Test {
  protected:
    void SetUp() override { host::Reset(); }
    void TearDown() override { host::Reset(); }
};

/// The message of the error a document gives; "" when it loads.
std::string ErrorOf(const std::string& json) {
    try {
        LoadTestDocument(json);
    } catch (const host::DocumentError& error) {
        return error.what();
    }
    return "";
}

/// A document with one file, one clip and one record; `text` goes into the field `where`
/// names ("name", "reel", "module", "moduleName", "moduleReference").
std::string WithText(const std::string& where, const std::string& text) {
    const auto in = [&](const char* field, const char* plain) {
        return where == field ? "\"" + text + "\"" : std::string("\"") + plain + "\"";
    };
    const std::string reference = where == "moduleReference" ? in(where.c_str(), "") : "\"FX\"";
    return R"({ "frameRate": 30, "name": )" + in("name", "Demo") + R"(, "modules": { )" +
           reference + ": " + in("moduleName", "Effect") +
           R"( }, "files": [ { "key": 1, "reel": )" + in("reel", "TAPE") + R"(, "module": )" +
           in("module", "FX") +
           R"( } ], "clips": [ { "key": 1, "file": 1 } ],
           "tracks": [ { "key": 0, "records": [ { "clip": 1, "in": 0, "out": 30 } ] } ] })";
}

TEST_F(ValuesTheListCanShow, ControlCharactersInNamesAreRefusedNamingTheField) {
    struct Field {
        const char* where;
        std::string place;
    };
    const Field fields[] = {
        {"name", "name"},
        {"reel", "files[0].reel"},
        {"module", "files[0].module"},
        {"moduleName", "modules.FX"},
    };
    struct Character {
        const char* escaped;  // as the JSON text gives it
        const char* named;
    };
    const Character characters[] = {{"\\n", "U+000A"},     {"\\r", "U+000D"}, {"\\u001b", "U+001B"},
                                    {"\\u0001", "U+0001"}, {"\\t", "U+0009"}, {"\\u007f", "U+007F"},
                                    {"\\u001f", "U+001F"}};
    for (const Field& field : fields) {
        for (const Character& character : characters) {
            const std::string text = std::string("A") + character.escaped + "B";
            EXPECT_EQ(ErrorOf(WithText(field.where, text)),
                      "test.json: " + field.place +
                          ": a name may not contain the control character " + character.named +
                          ": it would break the list's lines")
                << field.where << " " << character.escaped;
            EXPECT_EQ(host::ChunkCount(), 0) << field.where << " " << character.escaped;
        }
        // The printable neighbours of the control characters load as they are.
        EXPECT_EQ(ErrorOf(WithText(field.where, " ~\\u00a0\\u00ff")), "") << field.where;
        host::Reset();
    }
    // A module's reference is a name too: the place shows it escaped.
    EXPECT_EQ(ErrorOf(WithText("moduleReference", "A\\nB")),
              R"(test.json: modules["A\nB"]: a name may not contain the control character )"
              "U+000A: it would break the list's lines");
}

TEST_F(ValuesTheListCanShow, ARawTreesNamesAreRefusedWithControlCharactersToo) {
    // A raw tree gives the reel and module reference bytes of a file itself: the same bytes
    // are refused there as in the friendly form's fields, up to the text's terminating zero.
    const auto raw = [](const std::string& name, const std::string& reel,
                        const std::string& module) {
        return R"({ "name": ")" + name + R"(", "frameRate": 30, "root": { "id": "BLOK", "key": 0,
            "payload": "00000000 00000000", "children": [ { "id": "FILB", "key": 0,
            "children": [ { "id": "FILE", "key": 1, "children": [
              { "id": "REEL", "key": 0, "payload": ")" +
               reel + R"(" },
              { "id": "DOSF", "key": 0, "payload": ")" +
               module + R"(" } ] } ] } ] } })";
    };
    const std::string file = "test.json: root.children[0].children[0].children";
    const std::string refused = ": a name may not contain the control character ";
    struct Case {
        std::string json;
        std::string error;  // "" when it loads
    };
    const Case cases[] = {
        {raw("Raw", "54415045", "465800"), ""},
        {raw("Raw", "54 0D 50", "465800"),
         file + "[0].payload" + refused + "U+000D: it would break the list's lines"},
        {raw("Raw", "1B5B324A", "465800"),
         file + "[0].payload" + refused + "U+001B: it would break the list's lines"},
        {raw("Raw", "54417F", "465800"),
         file + "[0].payload" + refused + "U+007F: it would break the list's lines"},
        {raw("Raw", "54415045", "46 0A 58 00"),
         file + "[1].payload" + refused + "U+000A: it would break the list's lines"},
        // What follows the terminating zero is not part of the text.
        {raw("Raw", "5400 0D0A", "4658 00 1B"), ""},
        {raw("Ra\\nw", "54415045", "465800"),
         "test.json: name" + refused + "U+000A: it would break the list's lines"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.json), c.error) << c.json;
        if (!c.error.empty()) {
            EXPECT_EQ(host::ChunkCount(), 0);
        }
        host::Reset();
    }
}

TEST_F(ValuesTheListCanShow, ARawTreesSpeedsAreTheOnesTheSpeedColumnCanShow) {
    // A RATE payload is the clip's speed, 16 bits with the missing ones zero.
    const auto raw = [](const std::string& rate) {
        return R"({ "frameRate": 30, "root": { "id": "BLOK", "key": 0, "children": [
            { "id": "CLPB", "key": 0, "children": [ { "id": "CLIP", "key": 1, "children": [
              { "id": "RATE", "key": 0, "payload": ")" +
               rate + R"(" } ] } ] } ] } })";
    };
    const std::string refused =
        "test.json: root.children[0].children[0].children[0].payload: "
        "a speed of ";
    const std::string range =
        ": expected an integer from -999 to 300 (a speed in percent the list's speed column "
        "can show)";
    const std::pair<std::string, std::string> cases[] = {
        {"2C01", ""},                          // 300
        {"19FC", ""},                          // -999
        {"", ""},                              // 0: normal speed
        {"2D01", refused + "301" + range},     // 301
        {"18FC", refused + "-1000" + range},   // -1000
        {"0080", refused + "-32768" + range},  // would write over the column's letters
        {"2C01 FFFF", ""},                     // bytes past the speed are not read
    };
    for (const auto& [rate, error] : cases) {
        EXPECT_EQ(ErrorOf(raw(rate)), error) << rate;
        host::Reset();
    }
}

TEST_F(ValuesTheListCanShow, AFileNameWithAControlCharacterNeedsAName) {
    TestHost testHost;
    const std::filesystem::path path = testHost.dir() / "cut\x1b[2J.json";
    std::ofstream(path) << R"({ "frameRate": 30 })";
    try {
        host::LoadDocument(path.string());
        FAIL() << "a document named by a file name with ESC loaded";
    } catch (const host::DocumentError& error) {
        EXPECT_EQ(error.place(), "name");
        EXPECT_NE(std::string(error.what()).find("control character U+001B"), std::string::npos)
            << error.what();
    }
    std::ofstream(path) << R"({ "frameRate": 30, "name": "Cut" })";
    EXPECT_EQ(host::LoadDocument(path.string()).name, "Cut");
}

TEST_F(ValuesTheListCanShow, OnlyTheRatesTheTimeCodesCountAreTaken) {
    for (int rate : {24, 25, 30}) {
        EXPECT_EQ(ErrorOf(R"({ "frameRate": )" + std::to_string(rate) + " }"), "") << rate;
        host::Reset();
    }
    for (int rate : {0, 1, 23, 29, 31, 50, 60, 1000, -1, -30, 32767, -32768}) {
        EXPECT_EQ(ErrorOf(R"({ "frameRate": )" + std::to_string(rate) +
                          R"(, "files": [ { "key": 1, "reel": "TAPE" } ] })"),
                  "test.json: frameRate: expected 24, 25 or 30 frames per second: the list's "
                  "time codes count no other rate (" +
                      std::to_string(rate) + " was given)")
            << rate;
        EXPECT_EQ(host::ChunkCount(), 0) << rate;
    }
    // Both forms.
    EXPECT_NE(ErrorOf(R"({ "frameRate": 1000, "root": { "id": "BLOK", "key": 0 } })"), "");
}

TEST_F(ValuesTheListCanShow, SpeedsTheSpeedColumnCannotShowAreRefusedNamingTheClip) {
    const auto document = [](int speed) {
        return R"({ "frameRate": 30, "files": [ { "key": 1, "reel": "TAPE" } ],
                    "clips": [ { "key": 1, "file": 1 }, { "key": 2, "file": 1, "speed": )" +
               std::to_string(speed) + R"( } ],
                    "tracks": [ { "key": 0, "records": [ { "clip": 2, "in": 0, "out": 30 } ] } ] })";
    };
    for (int speed : {-999, -100, -1, 0, 1, 50, 100, 299, 300}) {
        EXPECT_EQ(ErrorOf(document(speed)), "") << speed;
        host::Reset();
    }
    for (int speed : {301, 600, 32767, -1000, -32768}) {
        EXPECT_EQ(ErrorOf(document(speed)),
                  "test.json: clips[1].speed: expected an integer from -999 to 300 (a speed in "
                  "percent the list's speed column can show)")
            << speed;
        EXPECT_EQ(host::ChunkCount(), 0) << speed;
    }
}

}  // namespace
