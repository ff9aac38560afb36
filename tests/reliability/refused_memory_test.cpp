// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Refused memory: every document of the test corpus is exported once to count the host's
// memory requests, then once for each request with that one request refused. Every run must
// give every block and handle back, close its files, keep every chain of the store sound,
// and write the full EDL or a shorter one in the EDL's frame that names no reel and no
// record time the full one does not have.

#include <gtest/gtest.h>

#include "editlist/edit_event.h"
#include "tests/reliability/export_inputs.h"
#include "tests/support/test_host.h"

namespace {

using reliability::Lines;

class RefusedMemory : public ::testing::Test {
  protected:
    /// The corpus with the document of every kind of edit, each with three sets of answers.
    static std::vector<std::pair<std::string, fuzzing::ExportInput>> Exports() {
        auto documents = reliability::CorpusDocuments();
        documents.emplace_back("every kind of edit", reliability::kEveryKindOfEdit);
        std::vector<std::pair<std::string, fuzzing::ExportInput>> exports;
        for (const auto& [name, json] : documents) {
            for (uint8_t choices : {reliability::kBrollSeparateKeys, reliability::kBrollInMainAudio,
                                    reliability::kNoBrollBothNotes}) {
                exports.emplace_back(name + ", answers " + std::to_string(choices),
                                     reliability::InputOf(json, choices, name));
            }
        }
        return exports;
    }

    TestHost testHost;
};

TEST_F(RefusedMemory, EveryRequestOfEveryCorpusExportRefusedInTurn) {
    const std::string folder = testHost.dir().string();
    const auto exports = Exports();
    ASSERT_GE(exports.size(), 21u);
    for (auto [name, input] : exports) {
        SCOPED_TRACE(name);
        const fuzzing::ExportRun full = fuzzing::RunExport(input, folder);
        ASSERT_EQ(full.result, 0);
        ASSERT_TRUE(full.faults.empty()) << ::testing::PrintToString(full.faults);
        const Lines fullLines = reliability::Decoded(full.mainFile);
        if (!fullLines.empty()) {  // a tree without a timeline writes nothing
            ASSERT_EQ(reliability::FrameFault(fullLines), "");
        }
        ASSERT_GT(full.requests, 0);
        for (int64_t n = 1; n <= full.requests; ++n) {
            SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(full.requests) +
                         " refused");
            input.refuseRequest = uint16_t(n);
            const fuzzing::ExportRun run = fuzzing::RunExport(input, folder);
            EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
            // One refusal never shows the store's box: a refused block is asked for again at
            // half the size, and that request is granted.
            EXPECT_EQ(run.outOfMemoryBoxes, 0);
            for (const std::vector<uint8_t>* file : {&run.mainFile, &run.brollFile}) {
                const Lines lines = reliability::Decoded(*file);
                if (!lines.empty()) {
                    EXPECT_EQ(reliability::FrameFault(lines), "");
                }
            }
            // Without the dialog the first-run choices hold, not the answers given.
            const Lines lines = reliability::Decoded(run.mainFile);
            if (run.dialogShown && !lines.empty()) {
                EXPECT_EQ(reliability::InventedContent(fullLines, lines), "");
            }
        }
    }
}

TEST_F(RefusedMemory, RefusedRecordBlocksShowOneBoxAndWriteAnEmptyList) {
    const std::string folder = testHost.dir().string();
    int refusedStores = 0;
    for (auto [name, input] : Exports()) {
        SCOPED_TRACE(name);
        const Lines fullLines = reliability::Decoded(fuzzing::RunExport(input, folder).mainFile);
        // Every request larger than the store itself is refused: the record blocks of the
        // larger timelines, at full and at half size.
        input.refuseAbove = int32_t(sizeof(EditList));
        const fuzzing::ExportRun run = fuzzing::RunExport(input, folder);
        EXPECT_TRUE(run.faults.empty()) << ::testing::PrintToString(run.faults);
        const Lines lines = reliability::Decoded(run.mainFile);
        if (run.outOfMemoryBoxes == 0) {
            EXPECT_EQ(lines, fullLines);
            continue;
        }
        ++refusedStores;
        EXPECT_EQ(run.outOfMemoryBoxes, 1);
        EXPECT_EQ(reliability::FrameFault(lines), "");
        EXPECT_TRUE(reliability::EditLines(lines).empty());
    }
    EXPECT_GE(refusedStores, 3);  // the document of every kind of edit, at least
}

}  // namespace
