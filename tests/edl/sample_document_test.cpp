// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A whole document of cuts, a dissolve, a wipe to black, a key and a sub-event, against the
// bundled sample EDL (tests/data/edl/sample.EDL, its decoded text beside it).
//
// After a deliberate change of the writer, run this test with EXSONY_UPDATE_GOLDEN=1 to
// rewrite both files, then read the new text before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "edl/document.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "tests/edl/edl_fixture.h"

namespace {

const std::string kGolden = std::string(EXSONY_SOURCE_DIR) + "/tests/data/edl/sample";

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

class SampleDocumentTest : public EdlFixture {
  protected:
    void BuildSample() {
        std::strcpy(settings_.title, "Sample programme");
        settings_.levelNotes = LEVEL_NOTES_AUDIO_AND_KEYS;
        host::SetEffectModules({{"XFADE.FX", "Cross Dissolve"}});
        ChunkHandle effect = host::AddChunk(0, ChunkId("FILE"), 9, {});
        host::AddChunk(effect, ChunkId("DOSF"), 0, {'X', 'F', 'A', 'D', 'E', '.', 'F', 'X', 0});

        // 001: a cut from TAPE1, source in ten seconds into the tape
        EditEvent* first = Main(1, 0, 150, CH_V | CH_A1 | CH_A2);
        Source(first, "TAPE1", Tc(1, 0, 0, 0), 300);
        first->gainEnvelope = Envelope({{0, 10}, {150, 10}});
        // 002: a one-second dissolve from TAPE1 into TAPE2
        EditEvent* second = Main(2, 150, 300);
        Source(second, "TAPE2", Tc(2, 0, 0, 0), 0);
        Transition(second, "DISS", 150, 180, first)->effectFile = effect;
        // 003: a wipe from TAPE2 into black, which takes in the gap after it
        EditEvent* black = Main(kBlack, 300, 320);
        Transition(black, "WI05", 300, 320, second);
        Main(0, 320, 360);
        // 004: a cut from TAPE3 with a luminance key from KEYS fading in over half a second,
        // and a sound piece on A1 from SOUND
        EditEvent* background = Main(4, 360, 450);
        Source(background, "TAPE3", Tc(3, 0, 0, 0), 0);
        EditEvent* key = Loose(5, 360, 450);
        Source(key, "KEYS", -1, 0, 2);
        key->keyLevel = Envelope({{0, 0}, {15, 10}, {90, 10}});
        key->keyType = 3;
        background->keyEvent = key;
        EditEvent* sound = Sub(background, 6, CH_A1);
        Source(sound, "SOUND", Tc(4, 0, 0, 0), 0, 3);
    }
};

TEST_F(SampleDocumentTest, MatchesTheBundledSample) {
    BuildSample();
    settings_.mainFile = OpenOutput("sample.EDL");
    WriteEdlDocument(&list_->bList, &settings_, list_);
    std::vector<uint8_t> written = CloseAndRead(settings_.mainFile);
    std::string text = cli::DecodeEdl(written, nullptr);

    if (std::getenv("EXSONY_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(kGolden + ".EDL", std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
        std::ofstream(kGolden + ".txt", std::ios::binary) << text;
    }
    std::vector<uint8_t> golden = ReadBytes(kGolden + ".txt");
    EXPECT_EQ(text, std::string(golden.begin(), golden.end()));
    EXPECT_EQ(written, ReadBytes(kGolden + ".EDL"));
}

}  // namespace
