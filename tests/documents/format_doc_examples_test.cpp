// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The examples of the user's guide to timeline documents load as they stand.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/support/documents.h"

namespace {

/// The ```json blocks of a Markdown file.
std::vector<std::string> JsonBlocks(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> blocks;
    std::string line;
    std::string* block = nullptr;
    while (std::getline(in, line)) {
        // The fence must match exactly: an indented fence or one with trailing text does not open
        // an example.
        if (block == nullptr && line == "```json") {
            // The pointer into the vector stays valid because nothing is appended until the
            // closing fence sets it back to null.
            block = &blocks.emplace_back();
        } else if (block != nullptr && line == "```") {
            block = nullptr;
        } else if (block != nullptr) {
            *block += line + "\n";
        }
    }
    return blocks;
}

TEST(FormatGuideTest, EveryExampleLoads) {
    const std::vector<std::string> blocks =
        JsonBlocks(EXSONY_SOURCE_DIR "/docs/timeline-format.md");
    // An unreadable guide also gives no blocks, and the loop below would then pass without testing
    // anything.
    ASSERT_FALSE(blocks.empty()) << "docs/timeline-format.md has no JSON examples";
    for (const std::string& block : blocks) {
        host::Reset();
        // Caught for each block, so one bad example does not keep the later ones from being tried.
        try {
            const host::Document document = LoadTestDocument(block);
            EXPECT_NE(HostChunkHeader(document.root), nullptr);
        } catch (const host::DocumentError& error) {
            ADD_FAILURE() << error.what() << "\n" << block;
        }
    }
    host::Reset();
}

}  // namespace
