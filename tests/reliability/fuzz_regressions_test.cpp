// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Every input a fuzz target ever failed on, kept under tests/data/fuzz/TARGET/ (export,
// document, decode, import_cmx, import_otio) and run again the way the target runs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/reliability/fuzz_inputs.h"
#include "tests/reliability/import_fuzz_inputs.h"
#include "tests/support/documents.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> KeptInputs(const std::string& target) {
    std::vector<fs::path> inputs;
    const fs::path folder = DataPath("fuzz/" + target);
    if (fs::is_directory(folder)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegressions : public ::testing::Test {
  protected:
    TestHost testHost;
};

TEST_F(FuzzRegressions, KeptExportInputsExportSoundly) {
    const std::vector<fs::path> inputs = KeptInputs("export");
    for (const fs::path& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> bytes = Bytes(path);
        const fuzzing::ExportRun run =
            fuzzing::RunExport(fuzzing::DecodeExportInput(bytes.data(), bytes.size()), "");
        EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
        EXPECT_TRUE(HostBlocksReturned());
    }
}

TEST_F(FuzzRegressions, KeptDocumentAndDecodeInputsRunThrough) {
    // Each runner aborts on a fault; reaching the end is the check.
    size_t run = 0;
    for (const fs::path& path : KeptInputs("document")) {
        const std::vector<uint8_t> bytes = Bytes(path);
        fuzzing::RunDocumentInput(bytes.data(), bytes.size());
        ++run;
    }
    for (const fs::path& path : KeptInputs("decode")) {
        const std::vector<uint8_t> bytes = Bytes(path);
        fuzzing::RunDecodeInput(bytes.data(), bytes.size());
        ++run;
    }
    EXPECT_EQ(run, KeptInputs("document").size() + KeptInputs("decode").size());
}

TEST_F(FuzzRegressions, KeptImportInputsImportOrAreRefused) {
    // A kept input that makes a reader fail any other way than with an ImportError throws
    // here, or aborts under the sanitizers.
    const std::vector<fs::path> cmx = KeptInputs("import_cmx");
    EXPECT_FALSE(cmx.empty()) << "tests/data/fuzz/import_cmx holds the CMX reader's findings";
    for (const fs::path& path : cmx) {
        const std::vector<uint8_t> bytes = Bytes(path);
        EXPECT_NO_THROW(fuzzing::RunCmxImportInput(bytes.data(), bytes.size())) << path;
    }
    for (const fs::path& path : KeptInputs("import_otio")) {
        const std::vector<uint8_t> bytes = Bytes(path);
        EXPECT_NO_THROW(fuzzing::RunOtioImportInput(bytes.data(), bytes.size())) << path;
    }
}

}  // namespace
