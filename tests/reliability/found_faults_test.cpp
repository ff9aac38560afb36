// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Faults that the fuzzers and the refused-memory sweep found, each as the smallest timeline
// that shows it, exported whole with every chain checked and every block given back.

#include <gtest/gtest.h>

#include "tests/reliability/export_inputs.h"
#include "tests/support/test_host.h"

namespace {

using reliability::Lines;

constexpr uint8_t kNoBrollAudioSeparately = 0x80 | 1 << 3;

class FoundFaults : public ::testing::Test {
  protected:
    Lines Export(const std::string& json, uint8_t choices) {
        const fuzzing::ExportRun run =
            fuzzing::RunExport(reliability::InputOf(json, choices), testHost.dir().string());
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
        const Lines lines = reliability::Decoded(run.mainFile);
        EXPECT_EQ(reliability::FrameFault(lines), "");
        return reliability::EditLines(lines);
    }

    TestHost testHost;
};

TEST_F(FoundFaults, AFadeOutRightAfterBlackIsWrittenAndNotTakenInByTheBlack) {
    // A dissolve from track A into a gap ends in black at frame 100, where an audio clip
    // starts that is all fade out. The fade is an empty event with a dissolve: the black
    // must not take it in as if it were a gap (its dissolve record was lost with it).
    const std::string timeline = R"({ "name": "Fade", "frameRate": 30,
      "files": [ { "key": 1, "reel": "PIC", "tapeStart": "01:00:00:00" },
                 { "key": 2, "reel": "SND", "tapeStart": "02:00:00:00" }, { "key": 9, "module": "X.FX" } ],
      "clips": [ { "key": 1, "file": 1 }, { "key": 2, "file": 2 }, { "key": 9, "file": 9 } ],
      "tracks": [
        { "key": 0, "records": [ { "clip": 1, "in": 0, "out": 100 } ] },
        { "key": 3, "records": [ { "clip": 9, "in": 80, "out": 100, "effect": { "code": "DISS", "direction": 0 } } ] },
        { "key": 6, "audio": true, "records": [ { "clip": 2, "in": 100, "out": 200,
            "levels": { "points": [[0, 10], [100, 0]] } } ] } ] })";
    const Lines expected = {
        "001 001 V     C              01:00:00:00  01:00:02:20  01:00:00:00  01:00:02:20 ",
        "002 001 V     C              01:00:02:20  01:00:02:20  01:00:02:20  01:00:02:20 ",
        "002 BLK V     D        00:20 00:00:00:00  00:00:00:20  01:00:02:20  01:00:03:10 ",
        "003 002  A1A2 C              02:00:00:00  02:00:00:00  01:00:03:10  01:00:03:10 ",
        "003 BLK  A1A2 D        03:10 00:00:00:00  00:00:03:10  01:00:03:10  01:00:06:20 ",
        "004 BLK V     C              00:00:00:00  00:00:03:10  01:00:03:10  01:00:06:20 ",
    };
    EXPECT_EQ(Export(timeline, kNoBrollAudioSeparately), expected);
}

TEST_F(FoundFaults, KeyLevelPointsFarApartGiveAKeyLineWithoutOverflow) {
    // The key fades out from a point two billion frames before the clip: the fade's length
    // and the key's out time are 32-bit differences and sums that wrap.
    const std::string timeline = R"({ "name": "Key", "frameRate": 30,
      "files": [ { "key": 1, "reel": "PIC", "tapeStart": "01:00:00:00" } ],
      "clips": [ { "key": 1, "file": 1 } ],
      "tracks": [
        { "key": 1, "records": [ { "clip": 1, "in": 0, "out": 300 } ] },
        { "key": 4, "superimpose": true, "records": [ { "clip": 1, "in": 30, "out": 210,
            "levels": { "points": [[0, 10], [-2147483483, 10], [180, 0]] } } ] } ] })";
    const Lines edits = Export(timeline, kNoBrollAudioSeparately);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[2].substr(0, 16), "002 001 V     KO") << edits[2];
}

}  // namespace
