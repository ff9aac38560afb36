// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Keys from end to end: timeline documents with superimpose tracks exported through the
// program's export command and the module, and the EDL's key lines read back.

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

/// tests/data/e2e/key-pair.json: five cuts at 30 fps; the fifth, 01:00:30:00 to 01:00:40:00
/// from TAPE3 (tape start 02:00:00:00, 25 seconds in), carries a luminance key from TAPE4 (no tape
/// start) that rises from 0 to 100% over its first 15 frames.
const char* kKeyPair = EXSONY_SOURCE_DIR "/tests/data/e2e/key-pair.json";

const char* kBackground =
    "005 003 V     KB   99        02:00:25:00  02:00:35:00  01:00:30:00  01:00:40:00 ";
const char* kKeyLine =
    "005 004 V     KI 0080  00:15 00:00:00:00  00:00:10:00  01:00:30:00  01:00:40:00 ";

/// A text as the EDL holds it: every byte with even parity in its top bit.
std::vector<uint8_t> WithParity(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        bytes.push_back(std::popcount(byte) % 2 == 0 ? byte : uint8_t(byte | 0x80));
    }
    return bytes;
}

/// Whether `part` occurs in `whole` at `from` or later; where it starts, or npos.
size_t Find(const std::vector<uint8_t>& whole, const std::vector<uint8_t>& part, size_t from) {
    auto at =
        std::search(whole.begin() + std::ptrdiff_t(from), whole.end(), part.begin(), part.end());
    return at == whole.end() ? std::string::npos : size_t(at - whole.begin());
}

class KeysExport : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_TRUE(HostBlocksReturned()); }

    /// Exports a timeline document file through `ex-sony export` with its default choices and
    /// the start 01:00:00:00; the bytes of the EDL written.
    std::vector<uint8_t> ExportFile(const std::string& timeline, const std::string& levelNotes) {
        cli::ExportOptions options;
        options.timeline = timeline;
        options.output = (testHost.dir() / "out.EDL").string();
        options.start = "01:00:00:00";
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

    /// The edit lines and the key notes of a decoded EDL, in order.
    static Lines EditAndKeyLines(const Lines& lines) {
        Lines kept;
        for (const std::string& line : lines) {
            if ((line.size() > 3 && std::isdigit(uint8_t(line[0])) != 0) ||
                line.find("KEY ") != std::string::npos) {
                kept.push_back(line);
            }
        }
        return kept;
    }

    TestHost testHost;
};

TEST_F(KeysExport, AKeyFadingInPrintsTheExamplePair) {
    const std::vector<uint8_t> bytes = ExportFile(kKeyPair, "none");
    const Lines lines = Decoded(bytes);
    const auto background = std::find(lines.begin(), lines.end(), kBackground);
    ASSERT_NE(background, lines.end());
    ASSERT_NE(background + 1, lines.end());
    EXPECT_EQ(*(background + 1), kKeyLine);

    // The same two lines, byte for byte as encoded, one right after the other's line end.
    const size_t first = Find(bytes, WithParity(kBackground), 0);
    ASSERT_NE(first, std::string::npos);
    const size_t second = Find(bytes, WithParity(kKeyLine), first);
    EXPECT_EQ(second, first + 80 + 3);
}

TEST_F(KeysExport, TheKeysExampleExportsItsTitleLowerThirdAndStackedLogo) {
    const Lines lines =
        EditAndKeyLines(Decoded(ExportFile(EXSONY_SOURCE_DIR "/examples/keys.json", "keys")));
    const Lines expected = {
        // The title fades in under the first event, which ends where the logo begins.
        "          KEY LEVEL IS   0% AT 01:00:01:00", "          KEY LEVEL IS 100% AT 01:00:01:15",
        "          KEY LEVEL IS 100% AT 01:00:04:00", "          KEY TYPE IS ALPHA CHANNEL",
        "001 001 V     KB   99        01:00:10:00  01:00:14:00  01:00:00:00  01:00:04:00 ",
        "001 002 V     KI 0080  00:15 10:00:00:00  10:00:03:00  01:00:01:00  01:00:04:00 ",
        // The logo's track lies above the title's: the hidden second of the title becomes a
        // sub-event of the logo's event.
        "          KEY LEVEL IS 100% AT 01:00:04:00", "          KEY LEVEL IS 100% AT 01:00:05:00",
        "          KEY TYPE IS ALPHA CHANNEL",
        "002 001 V     KB   99        01:00:14:00  01:00:15:00  01:00:04:00  01:00:05:00 ",
        "002 003 V     KI 0080  00:00 11:00:00:00  11:00:01:00  01:00:04:00  01:00:05:00 ",
        "002 002 V                    10:00:03:00  10:00:04:00  01:00:04:00  01:00:05:00 ",
        // The rest of the title fades out.
        "          KEY LEVEL IS 100% AT 01:00:05:00", "          KEY LEVEL IS 100% AT 01:00:06:15",
        "          KEY LEVEL IS   0% AT 01:00:07:00", "          KEY TYPE IS ALPHA CHANNEL",
        "003 001 V     KB   99        01:00:15:00  01:00:19:00  01:00:05:00  01:00:09:00 ",
        "003 002 V     KO 0080  00:15 10:00:04:00  10:00:05:15  01:00:05:00  01:00:06:15 ",
        // The dissolve keeps the half before the lower third; the half under it is a cut.
        "004 001 V     C              01:00:19:00  01:00:19:00  01:00:09:00  01:00:09:00 ",
        "004 004 V     D        00:15 02:00:30:00  02:00:30:15  01:00:09:00  01:00:09:15 ",
        "          KEY LEVEL IS   0% AT 01:00:09:15", "          KEY LEVEL IS  80% AT 01:00:09:25",
        "          KEY LEVEL IS  80% AT 01:00:15:00", "          KEY TYPE IS LUMINANCE",
        "005 004 V     KB   80        02:00:30:15  02:00:36:00  01:00:09:15  01:00:15:00 ",
        "005 002 V     KI 0080  00:10 10:01:00:00  10:01:05:15  01:00:09:15  01:00:15:00 ",
        "006 004 V     C              02:00:36:00  02:00:41:00  01:00:15:00  01:00:20:00 "};
    EXPECT_EQ(lines, expected);
}

}  // namespace
