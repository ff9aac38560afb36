// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Every input kept for the importers' fuzz targets (fuzz/corpus/cmx, fuzz/corpus/otio)
// replayed: each imports or is refused with an ImportError, never anything worse.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "import/cmx_reader.h"
#include "import/import_error.h"
#include "import/otio_reader.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& folder) {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(EXSONY_SOURCE_DIR) / "fuzz" / "corpus" / folder)) {
        inputs.push_back(entry.path());
    }
    return inputs;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The input imports, and its document can be written out as JSON text, or it is refused.
template <typename Import>
void ExpectImportOrRefusal(const fs::path& input, Import import) {
    try {
        const cli::ImportResult result = import(Read(input));
        EXPECT_NO_THROW((void)result.document.dump()) << input;
    } catch (const cli::ImportError&) {
    }
}

TEST(FuzzCorpus, CmxInputsImportOrAreRefused) {
    const std::vector<fs::path> inputs = Inputs("cmx");
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        for (bool lenient : {false, true}) {
            for (int rate : {24, 25, 30}) {
                ExpectImportOrRefusal(input, [&](const std::string& text) {
                    return cli::ImportCmx(text, input.filename().string(), {rate, lenient});
                });
            }
        }
    }
}

TEST(FuzzCorpus, OtioInputsImportOrAreRefused) {
    const std::vector<fs::path> inputs = Inputs("otio");
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        ExpectImportOrRefusal(input, [&](const std::string& text) {
            return cli::ImportOtio(text, input.filename().string(), {});
        });
    }
}

}  // namespace
