// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Audio from end to end: timeline documents with audio tracks exported through the program's
// export command and the module, and the EDL's audio lines read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "cli/export_command.h"
#include "shell/export_request.h"
#include "tests/support/test_host.h"

namespace {

using Lines = std::vector<std::string>;

/// tests/data/e2e/nine-cuts.json: nine cuts on video track B at 30 fps. The seventh
/// (01:00:50:00 to 01:01:00:00, reel 002) has its own sound on an A1A2 track and a second A1A2
/// track under it from reel 006, which has no tape start. The ninth (01:01:10:00 to 01:01:20:00)
/// plays clip 7 at speed 50 from source frame 0 of a tape starting at 00:30:00:00 (reel 007), with
/// its sound on an A3 track.
const char* kNineCuts = EXSONY_SOURCE_DIR "/tests/data/e2e/nine-cuts.json";

const char* kSubEventLine =
    "007 006  A1A2                00:00:00:00  00:00:10:00  01:00:50:00  01:01:00:00 ";
const char* kSlowLine =
    "009 007 V     C              00:30:00:00  00:30:05:00  01:01:10:00  01:01:20:00     DM+050"
    "    A3  ";

/// A text as the EDL holds it: every byte with even parity in its top bit.
std::vector<uint8_t> WithParity(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        bytes.push_back(std::popcount(byte) % 2 == 0 ? byte : uint8_t(byte | 0x80));
    }
    return bytes;
}

/// Where `part` starts in `whole`, or npos.
size_t Find(const std::vector<uint8_t>& whole, const std::vector<uint8_t>& part) {
    auto at = std::search(whole.begin(), whole.end(), part.begin(), part.end());
    return at == whole.end() ? std::string::npos : size_t(at - whole.begin());
}

class AudioExport : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_TRUE(HostBlocksReturned()); }

    /// Exports a timeline document file through `ex-sony export` in an audio mode, with the
    /// start 01:00:00:00; the bytes of the EDL written.
    std::vector<uint8_t> ExportFile(const std::string& timeline, const std::string& audio,
                                    const std::string& levelNotes = "none") {
        cli::ExportOptions options;
        options.timeline = timeline;
        options.output = (testHost.dir() / "out.EDL").string();
        options.start = "01:00:00:00";
        options.audio = audio;
        options.levelNotes = levelNotes;
        options.broll = false;
        const cli::ModuleEntry module{XEXPORT, kTestInstance, &XRESOURCES};
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunExport(options, module, out, err), 0) << err.str();
        std::ifstream in(*options.output, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// The decoded lines of an EDL; its parity is checked on the way.
    static Lines Decoded(const std::vector<uint8_t>& bytes) {
        std::vector<std::string> problems;
        std::istringstream text(cli::DecodeEdl(bytes, &problems));
        EXPECT_TRUE(problems.empty());
        Lines lines;
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    /// The edit lines and the audio gain notes of a decoded EDL, in order.
    static Lines EditAndGainLines(const Lines& lines) {
        Lines kept;
        for (const std::string& line : lines) {
            if ((line.size() > 3 && std::isdigit(uint8_t(line[0])) != 0) ||
                line.find("AUDIO GAIN") != std::string::npos) {
                kept.push_back(line);
            }
        }
        return kept;
    }

    TestHost testHost;
};

TEST_F(AudioExport, FollowingVideoPrintsASubEventLineAndTheA3LineAtHalfSpeed) {
    const std::vector<uint8_t> bytes = ExportFile(kNineCuts, "follows");
    const Lines edits = EditAndGainLines(Decoded(bytes));
    const Lines expected = {
        "001 001 V     C              01:00:00:00  01:00:08:10  01:00:00:00  01:00:08:10 ",
        "002 002 V     C              01:00:00:00  01:00:08:10  01:00:08:10  01:00:16:20 ",
        "003 003 V     C              01:00:00:00  01:00:08:10  01:00:16:20  01:00:25:00 ",
        "004 004 V     C              01:00:00:00  01:00:08:10  01:00:25:00  01:00:33:10 ",
        "005 005 V     C              01:00:00:00  01:00:08:10  01:00:33:10  01:00:41:20 ",
        "006 001 V     C              01:00:00:00  01:00:08:10  01:00:41:20  01:00:50:00 ",
        // The clip's own sound joins its edit; the second A1A2 track plays under it.
        "007 002 VA1A2 C              01:00:00:00  01:00:10:00  01:00:50:00  01:01:00:00 ",
        kSubEventLine,
        "008 003 V     C              01:00:00:00  01:00:10:00  01:01:00:00  01:01:10:00 ",
        kSlowLine};
    EXPECT_EQ(edits, expected);

    // Byte for byte as encoded: the sub-event line right after event 007's line and its line
    // end, and the A3 line 98 bytes long, followed by its line end.
    const std::vector<uint8_t> lineEnd = WithParity("\r\n\x0f");
    const size_t event7 = Find(bytes, WithParity(expected[6]));
    ASSERT_NE(event7, std::string::npos);
    EXPECT_EQ(Find(bytes, WithParity(kSubEventLine)), event7 + 80 + 3);
    const size_t slow = Find(bytes, WithParity(kSlowLine));
    ASSERT_NE(slow, std::string::npos);
    ASSERT_GE(bytes.size(), slow + 98 + 3);
    EXPECT_TRUE(
        std::equal(lineEnd.begin(), lineEnd.end(), bytes.begin() + std::ptrdiff_t(slow + 98)));
}

TEST_F(AudioExport, SeparatelyTheSoundIsItsOwnEventBeforeThePicture) {
    const Lines edits = EditAndGainLines(Decoded(ExportFile(kNineCuts, "separately")));
    const Lines expected = {
        "001 001 V     C              01:00:00:00  01:00:08:10  01:00:00:00  01:00:08:10 ",
        "002 002 V     C              01:00:00:00  01:00:08:10  01:00:08:10  01:00:16:20 ",
        "003 003 V     C              01:00:00:00  01:00:08:10  01:00:16:20  01:00:25:00 ",
        "004 004 V     C              01:00:00:00  01:00:08:10  01:00:25:00  01:00:33:10 ",
        "005 005 V     C              01:00:00:00  01:00:08:10  01:00:33:10  01:00:41:20 ",
        "006 001 V     C              01:00:00:00  01:00:08:10  01:00:41:20  01:00:50:00 ",
        // The two A1A2 tracks are paired: same span, no fades, so the second is a sub-event.
        "007 002  A1A2 C              01:00:00:00  01:00:10:00  01:00:50:00  01:01:00:00 ",
        kSubEventLine,
        "008 002 V     C              01:00:00:00  01:00:10:00  01:00:50:00  01:01:00:00 ",
        "009 003 V     C              01:00:00:00  01:00:10:00  01:01:00:00  01:01:10:00 ",
        "010 007       C              00:30:00:00  00:30:05:00  01:01:10:00  01:01:20:00     "
        "DM+050    A3  ",
        // The picture alone has a speed field and no extra channels: 94 bytes.
        "011 007 V     C              00:30:00:00  00:30:05:00  01:01:10:00  01:01:20:00     "
        "DM+050    "};
    EXPECT_EQ(edits, expected);
}

TEST_F(AudioExport, TheAudioExampleCrossfadesItsMusicCues) {
    const Lines edits = EditAndGainLines(
        Decoded(ExportFile(EXSONY_SOURCE_DIR "/examples/audio.json", "separately", "audio")));
    const Lines expected = {
        // Each line of dialogue comes before its picture, with its gain notes.
        "          AUDIO GAIN IS 0 DB AT 01:00:00:00",
        "          AUDIO GAIN IS 0 DB AT 01:00:05:00",
        "001 001  A1A2 C              01:00:10:00  01:00:15:00  01:00:00:00  01:00:05:00 ",
        // The first cue fades in from silence over its first second; A3 and A4 get no gain
        // notes.
        "002 BLK       C              00:00:00:00  00:00:00:00  01:00:00:00  01:00:00:00 "
        "              A3A4",
        "002 002       D        01:00 05:00:00:00  05:00:08:00  01:00:00:00  01:00:08:00 "
        "              A3A4",
        "003 001 V     C              01:00:10:00  01:00:15:00  01:00:00:00  01:00:05:00 ",
        "          AUDIO GAIN IS 0 DB AT 01:00:05:00",
        "          AUDIO GAIN IS 0 DB AT 01:00:10:00",
        "004 003  A1A2 C              02:00:20:00  02:00:25:00  01:00:05:00  01:00:10:00 ",
        "005 003 V     C              02:00:20:00  02:00:25:00  01:00:05:00  01:00:10:00 ",
        // The second cue fades in while the first fades out: one second of crossfade, from
        // the first cue where the fade begins.
        "006 002       C              05:00:08:00  05:00:08:00  01:00:08:00  01:00:08:00 "
        "              A3A4",
        "006 002       D        01:00 05:02:00:00  05:02:07:00  01:00:08:00  01:00:15:00 "
        "              A3A4",
        "          AUDIO GAIN IS 0 DB AT 01:00:10:00",
        "          AUDIO GAIN IS 0 DB AT 01:00:15:00",
        "007 001  A1A2 C              01:00:40:00  01:00:45:00  01:00:10:00  01:00:15:00 ",
        "008 001 V     C              01:00:40:00  01:00:45:00  01:00:10:00  01:00:15:00 "};
    EXPECT_EQ(edits, expected);
}

TEST_F(AudioExport, TheAudioExampleFollowingVideoJoinsTheDialogueToThePicture) {
    const Lines edits = EditAndGainLines(
        Decoded(ExportFile(EXSONY_SOURCE_DIR "/examples/audio.json", "follows", "none")));
    const Lines expected = {
        "001 001 VA1A2 C              01:00:10:00  01:00:15:00  01:00:00:00  01:00:05:00 ",
        // The music has no picture edit to join: the first cue is an edit of its own, after
        // the picture that starts on the same frame. Where the second cue overlaps it, the
        // second plays under it as a sub-event (printed over the first cue's span); the rest
        // of the second cue is an edit of its own. Nothing crossfades in this mode.
        "002 002       C              05:00:00:00  05:00:09:00  01:00:00:00  01:00:09:00 "
        "              A3A4",
        "002 002                      05:01:52:00  05:02:01:00  01:00:00:00  01:00:09:00 "
        "              A3A4",
        "003 003 VA1A2 C              02:00:20:00  02:00:25:00  01:00:05:00  01:00:10:00 ",
        "004 002       C              05:02:01:00  05:02:07:00  01:00:09:00  01:00:15:00 "
        "              A3A4",
        "005 001 VA1A2 C              01:00:40:00  01:00:45:00  01:00:10:00  01:00:15:00 "};
    EXPECT_EQ(edits, expected);
}

}  // namespace
