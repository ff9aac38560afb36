// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A timeline document that yields no event is an input error naming the file: no empty list
// is written as a success.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/import/sony_list.h"

namespace {

// Each case is written to a temporary file and exported through ExportFile, which must give status
// 2, the same message and no list text. The cases share one reel and one clip, so what they lack
// is a record that counts, not material.
TEST(NoEvent, ADocumentWithoutARecordIsAnInputError) {
    const std::string files =
        R"("files": [{"key": 1, "reel": "T"}], "clips": [{"key": 1, "file": 1}])";
    struct Case {
        const char* name;
        std::string document;
    };
    // The second case has both an empty records array and a track without that member; the third
    // does hold a record, but one on track 3 alone does not count.
    const Case kCases[] = {
        {"no tracks", R"({"name": "E", "frameRate": 30, )" + files + "}"},
        {"tracks without records", R"({"name": "E", "frameRate": 30, )" + files +
                                       R"(, "tracks": [{"key": 0, "records": []}, {"key": 1}]})"},
        {"records on the transition track alone",
         R"({"name": "E", "frameRate": 30, )" + files +
             R"(, "tracks": [{"key": 3, "records": [{"clip": 1, "in": 0, "out": 10,
                 "effect": {"code": "DISS", "direction": 0}}]}]})"},
    };
    for (const Case& c : kCases) {
        const std::string path = ::testing::TempDir() + "/no_event_document.json";
        { std::ofstream(path, std::ios::binary) << c.document; }
        // Starting from 0, the success status, means the check for 2 passes only if ExportFile
        // sets it.
        int status = 0;
        std::string err;
        const std::string decoded = ExportFile(path, "--no-broll", status, err);
        EXPECT_EQ(status, 2) << c.name << ": " << err;
        EXPECT_NE(err.find("no_event_document.json: the timeline has no record on any track"),
                  std::string::npos)
            << c.name << ": " << err;
        EXPECT_TRUE(decoded.empty()) << c.name;
    }
}

}  // namespace
