// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony decode`: EDL bytes as readable text, parity checked byte by byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/decode_command.h"

namespace {

// Checks the decoder at two levels: `cli::DecodeEdl`, which turns bytes in memory into text, and
// `cli::RunDecode`, which reads a path, writes text and errors to two streams and returns an exit
// code. Inputs are built from text by `Encoded`, joined with `+` to line ends and zero runs, or
// read from the bundled sample. For `RunDecode` the built bytes go to disk through
// `TemporaryFile`, which must outlive the call that reads them. Bad parity is data to report while
// decoding goes on, whereas an unreadable path gives no text at all.
const std::string kData = std::string(EXSONY_SOURCE_DIR) + "/tests/data/edl/";

// Binary mode and stream-buffer iterators keep every byte, white space included. A path that
// cannot be opened gives an empty vector and no error, so a caller that indexes the result has to
// check its size first.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Goes through the binary read so that line ends in the expected text are compared exactly as
// stored.
std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

/// Text with even parity on every byte, as the writer puts it on disk.
std::vector<uint8_t> Encoded(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (char c : text) {
        // The cast comes before the bit count because `char` may be signed, and a negative value
        // would widen with extra one bits. Only bit 7 is added, so the text must be 7-bit: '1' is
        // 0x31 with three bits set and becomes 0xB1, while '0' is 0x30 with two and stays.
        auto byte = uint8_t(c);
        bytes.push_back(std::popcount(unsigned(byte)) % 2 != 0 ? uint8_t(byte | 0x80) : byte);
    }
    return bytes;
}

// Takes the left side by value, so the operands stay unchanged and a chain of `+` can be written
// inside the case tables.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// All three bytes already have even parity: a carriage return, 0x0D, has three bits set and so is
// stored as 0x8D, while 0x0A has two and 0x0F has four. Appending them therefore adds no parity
// problem to a case.
const std::vector<uint8_t> kLineEnd = {0x8D, 0x0A, 0x0F};

class TemporaryFile {
  public:
    // Must run inside a test, since the name is taken from the current one. The process id keeps
    // parallel runs apart, but two objects alive in the same test would share one path.
    explicit TemporaryFile(const std::vector<uint8_t>& bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("ex-sony-decode-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can open the path.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~TemporaryFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

TEST(DecodeEdl, BundledSampleReadsAsItsText) {
    std::vector<std::string> problems;
    std::string text = cli::DecodeEdl(ReadBytes(kData + "sample.EDL"), &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(text, ReadText(kData + "sample.txt"));
}

TEST(DecodeEdl, ZeroRunsBecomeMarkers) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // Where a zero stands decides its marker. Each full run of 80 at the start of a line is a
    // leader and what is left over is marked separately, so 81 zeros give a leader and then a
    // group end. After text, the run is written inside the line without a break.
    const Case kCases[] = {
        {std::vector<uint8_t>(80, 0) + kLineEnd, "<leader: 80 zero bytes>\n\n"},
        {std::vector<uint8_t>(160, 0), "<leader: 80 zero bytes>\n<leader: 80 zero bytes>\n"},
        {Encoded("BLOCK 001") + kLineEnd + std::vector<uint8_t>{0}, "BLOCK 001\n<group end>\n"},
        {std::vector<uint8_t>(3, 0), "<3 zero bytes>\n"},
        {std::vector<uint8_t>(81, 0), "<leader: 80 zero bytes>\n<group end>\n"},
        // inside a line, in place
        {Encoded("AB") + std::vector<uint8_t>{0} + Encoded("C") + kLineEnd, "AB<0x00>C\n"},
        {Encoded("AB") + std::vector<uint8_t>(4, 0) + kLineEnd, "AB<4 zero bytes>\n"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(cli::DecodeEdl(c.bytes, nullptr), c.text);
    }
}

TEST(DecodeEdl, ControlBytesAndUnfinishedLines) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // `Encoded("\r")` yields 0x8D, the same byte that opens a line end, so the decoder has to see
    // the next two bytes before it can tell them apart. 0x7F has seven bits set and is stored as
    // 0xFF, yet it is shown with the parity bit removed.
    const Case kCases[] = {
        {Encoded("A\tB") + kLineEnd, "A<0x09>B\n"},
        {Encoded("A\rB\n") + kLineEnd, "A<0x0D>B<0x0A>\n"},  // a line end needs all three
        {Encoded("A\x7F") + kLineEnd, "A<0x7F>\n"},
        {Encoded("LAST"), "LAST<no line end>\n"},
        {Encoded("  ") + kLineEnd, "  \n"},  // spaces kept
        {{}, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(cli::DecodeEdl(c.bytes, nullptr), c.text);
    }
}

TEST(DecodeEdl, ParityBitIsStrippedAndOddBytesReported) {
    // 'A' (0x41) has even parity as it is; 'C' needs bit 7 (0xC3). 0x43 and 0xC1 are odd.
    std::vector<uint8_t> bytes = {0x41, 0x43, 0xC3, 0xC1};
    std::vector<std::string> problems;
    // A byte of odd parity still contributes its low seven bits to the text, so 0x43 reads as C
    // and 0xC1 as A.
    EXPECT_EQ(cli::DecodeEdl(bytes + kLineEnd, &problems), "ACCA\n");
    EXPECT_EQ(problems, (std::vector<std::string>{"offset 1 (0x0001): byte 0x43 has odd parity",
                                                  "offset 3 (0x0003): byte 0xC1 has odd parity"}));
}

TEST(RunDecode, GoodFileExitsZero) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunDecode(kData + "sample.EDL", out, err), 0);
    EXPECT_EQ(out.str(), ReadText(kData + "sample.txt"));
    EXPECT_EQ(err.str(), "");
}

TEST(RunDecode, OddParityExitsOneNamingEachOffset) {
    std::vector<uint8_t> bytes = ReadBytes(kData + "sample.EDL");
    ASSERT_GT(bytes.size(), 300u);
    // Flipping any single bit changes the parity, whether it is the parity bit, as here, or a data
    // bit, as in the next line.
    bytes[100] ^= 0x80;
    bytes[300] ^= 0x01;
    TemporaryFile file(bytes);
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunDecode(file.path(), out, err), 1);
    EXPECT_FALSE(out.str().empty());
    std::string report = err.str();
    EXPECT_NE(report.find(file.path() + ": offset 100 (0x0064): byte"), std::string::npos)
        << report;
    EXPECT_NE(report.find(file.path() + ": offset 300 (0x012C): byte"), std::string::npos)
        << report;
    // One line for each damaged byte, so nothing else was reported.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2);
}

TEST(RunDecode, UnreadableFileExitsOne) {
    const std::string kMissing = kData + "no-such-file.EDL";
    // A folder is tried as well because on some systems it can be opened like a file and fails
    // only when read.
    const std::string kFolder = kData;
    for (const std::string& path : {kMissing, kFolder}) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunDecode(path, out, err), 1) << path;
        EXPECT_EQ(out.str(), "") << path;
        EXPECT_NE(err.str().find("cannot read " + path), std::string::npos) << err.str();
    }
}

TEST(RunDecode, EmptyFileIsEmptyText) {
    TemporaryFile file({});
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunDecode(file.path(), out, err), 0);
    EXPECT_EQ(out.str(), "");
}

TEST(RunDecode, ALargeFileDecodesTheSameAcrossEveryReadBoundary) {
    // Lines whose ends, zero runs and lone carriage returns fall on every offset modulo the
    // file's reads.
    std::vector<uint8_t> bytes;
    std::string expected;
    auto append = [&bytes](const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
    };
    // The first two rounds give "A<0x00>Z<0x0D>BB\n": round 0 has one zero and a lone carriage
    // return, round 1 a plain line. The loop stops once the data is at least seven bytes past
    // three times 256 KiB.
    for (int i = 0; bytes.size() < 3 * 256 * 1024 + 7; ++i) {
        const std::string text(size_t(1 + i % 11), char('A' + i % 26));
        append(Encoded(text));
        expected += text;
        if (i % 5 == 0) {
            const int zeros = 1 + i % 3;
            bytes.insert(bytes.end(), size_t(zeros), 0);
            append(Encoded("Z"));
            expected +=
                (zeros == 1 ? "<0x00>" : "<" + std::to_string(zeros) + " zero bytes>") + "Z";
        }
        append(i % 7 == 0 ? Encoded("\r") : kLineEnd);
        expected += i % 7 == 0 ? "<0x0D>" : "\n";
    }
    // When the last round ended in a lone carriage return, the final line is still open and the
    // decoder marks it.
    if (expected.back() != '\n') {
        expected += "<no line end>\n";
    }
    TemporaryFile file(bytes);
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunDecode(file.path(), out, err), 0) << err.str();
    // Compared as a condition so that a failure prints this short message and not two very long
    // texts.
    EXPECT_TRUE(out.str() == expected) << "the decoded text differs";
    EXPECT_TRUE(cli::DecodeEdl(bytes, nullptr) == expected);
}

TEST(RunDecode, TheFirstHundredOddBytesAreNamedAndTheRestCounted) {
    for (size_t odd : {size_t(100), size_t(101), size_t(250)}) {
        std::vector<uint8_t> bytes = Encoded(std::string(odd * 2, 'A'));
        for (size_t i = 0; i < odd; ++i) {
            // Sets bit 7 on every second 'A', making 0xC1 at offsets 1, 3, 5 and so on. The
            // hundredth is at 2 * 99 + 1 = 199 and the next at 201.
            bytes[2 * i + 1] ^= 0x80;
        }
        TemporaryFile file(bytes);
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunDecode(file.path(), out, err), 1);
        const std::string report = err.str();
        // With 250 odd bytes the report has 100 named lines and one line for the other 150; with
        // exactly 100 there is no closing line.
        EXPECT_EQ(size_t(std::count(report.begin(), report.end(), '\n')), odd > 100 ? 101u : 100u)
            << report;
        EXPECT_NE(report.find(": offset 199 (0x00C7): byte 0xC1 has odd parity\n"),
                  std::string::npos);
        EXPECT_EQ(report.find(": offset 201 "), std::string::npos) << "the 101st is counted";
        if (odd > 100) {
            const std::string rest = std::to_string(odd - 100);
            EXPECT_NE(report.find(file.path() + ": and " + rest + " more " +
                                  (odd == 101 ? "byte" : "bytes") + " of odd parity\n"),
                      std::string::npos)
                << report;
        }
    }
}

}  // namespace
