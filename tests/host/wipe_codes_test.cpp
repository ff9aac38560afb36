// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The wipe code table: its default, the request the module makes, and wipe code files.

#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <stdexcept>

#include "tests/support/test_host.h"

namespace {

// Asks the host for its wipe code table as a caller would and compares the text that comes back:
// 32 codes of four characters in a row, with no separators. Table() makes the request, and dots
// left in its buffer show that the host did not fill it. Codes read by ReadWipeCodeFile reach that
// request only after SetWipeCodes, and host::Reset brings the default codes back.
constexpr uint32_t kWips = TypeCode("WIPS");

std::string Table(uint32_t code, int32_t magic) {
    char table[129];
    std::memset(table, '.', sizeof table);
    // The 32 codes take 128 bytes, so the zero at index 128 ends the text whether or not the host
    // filled the buffer.
    table[128] = '\0';
    WipeCodeRequest request{magic, table};
    HostGetWipeCodeTable(code, 0, &request);
    return table;
}

void WriteLines(const std::filesystem::path& file, int lines, const std::string& line = "X") {
    // Opening the file empties it, so a later case replaces the lines of the one before. Binary
    // mode keeps each line end a single byte on every platform.
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < lines; ++i) {
        out << line << "\n";
    }
}

TEST(HostWipeCodes, DefaultTableHasDissolveCutAndThirtyWipes) {
    TestHost h;
    const std::string table = Table(kWips, 18300);
    EXPECT_EQ(table.substr(0, 8), "D   C   ");
    EXPECT_EQ(table.substr(8, 4), "W000");
    // Two codes come before the wipes, so W005 is entry 7, at 4 * 7 = 28. The last, W029, is entry
    // 31, at 124.
    EXPECT_EQ(table.substr(8 + 4 * 5, 4), "W005");
    EXPECT_EQ(table.substr(124, 4), "W029");
    EXPECT_EQ(host::WipeCodes(), host::DefaultWipeCodes());
    // A request with another code or value is not filled.
    EXPECT_EQ(Table(TypeCode("WIPX"), 18300), std::string(128, '.'));
    EXPECT_EQ(Table(kWips, 18301), std::string(128, '.'));
    // A request without a table and a null request have to be ignored; returning at all is the
    // check.
    WipeCodeRequest noTable{18300, nullptr};
    HostGetWipeCodeTable(kWips, 0, &noTable);
    HostGetWipeCodeTable(kWips, 0, nullptr);
}

TEST(HostWipeCodes, ReadsAFileOf32LinesPaddedWithSpaces) {
    TestHost h;
    const auto file = h.dir() / "wipes.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "DIS\r\n"
            << "\n";  // a CRLF line, an empty line
        // Counting starts at 2 because two lines are already written, which makes 32 in all.
        for (int n = 2; n < 32; ++n) {
            out << "W" << n << "\n";
        }
    }
    const auto codes = host::ReadWipeCodeFile(file.string());
    EXPECT_EQ(codes[0], "DIS ");
    EXPECT_EQ(codes[1], "    ");
    EXPECT_EQ(codes[31], "W31 ");
    host::SetWipeCodes(codes);
    EXPECT_EQ(Table(kWips, 18300).substr(0, 12), "DIS     W2  ");
    host::Reset();
    EXPECT_EQ(host::WipeCodes(), host::DefaultWipeCodes());
}

TEST(HostWipeCodes, FileErrorsNameTheFileAndTheLine) {
    TestHost h;
    const auto file = h.dir() / "wipes.txt";
    struct Case {
        int lines;
        std::string line;
        std::string message;
    };
    // A wrong count is reported at the number of lines found, a long code at the first line that
    // has one.
    const Case cases[] = {
        {31, "W", file.string() + ":31: the file has 31 lines"},
        {33, "W", file.string() + ":33: the file has 33 lines"},
        {32, "WIPES", file.string() + ":1: the wipe code \"WIPES\" is longer than 4 characters"},
    };
    for (const Case& c : cases) {
        WriteLines(file, c.lines, c.line);
        try {
            host::ReadWipeCodeFile(file.string());
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::runtime_error& e) {
            // Only the start of the message is compared, so text after it may change freely.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
    EXPECT_THROW(host::ReadWipeCodeFile((h.dir() / "missing.txt").string()), std::runtime_error);
    // A directory is a path that exists but cannot be read as a list.
    EXPECT_THROW(host::ReadWipeCodeFile(h.dir().string()), std::runtime_error);
}

}  // namespace
