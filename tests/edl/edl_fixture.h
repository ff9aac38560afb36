// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A writer's workbench: a test host, an event store, hand-built events and an output file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "editlist/edit_event.h"
#include "settings/export_settings.h"
#include "shell/host_services.h"
#include "tests/support/test_host.h"

/// Frames of a 30 fps non-drop time code.
constexpr int32_t Tc(int h, int m, int s, int f) {
    return ((h * 60 + m) * 60 + s) * 30 + f;
}

/// The start time code most examples use: 01:00:00:00 at 30 fps, not drop-frame.
constexpr TimecodeValue kStart30 = {Tc(1, 0, 0, 0), 0, 1};

/// The expected bytes of an EDL piece: text with even parity, line ends, raw zeros.
class EdlBytes {
  public:
    EdlBytes& Text(const std::string& text);
    EdlBytes& LineEnd();
    EdlBytes& Line(const std::string& text) { return Text(text).LineEnd(); }
    EdlBytes& Indented(const std::string& text) { return Text("          ").Line(text); }
    EdlBytes& Zeros(size_t count);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

class EdlFixture : public ::testing::Test {
  protected:
    EdlFixture();
    void TearDown() override;

    /// A fresh event of the store (clipRecord, record in and out, channels) on no chain.
    EditEvent* Loose(ChunkHandle clipRecord, int32_t in, int32_t out, uint16_t channels = CH_V);
    /// The same, appended to a chain.
    EditEvent* Append(EventChain* chain, ChunkHandle clipRecord, int32_t in, int32_t out,
                      uint16_t channels = CH_V);
    EditEvent* Main(ChunkHandle clipRecord, int32_t in, int32_t out, uint16_t channels = CH_V) {
        return Append(&list_->bList, clipRecord, in, out, channels);
    }
    /// Gives an event a source: file, reel name, tape start (frames at 30 fps; -1 = none) and
    /// the source in at its record in.
    void Source(EditEvent* event, const char* reel, int32_t tapeStart, int32_t sourceInFrames,
                ChunkHandle file = 1);
    /// A level envelope (time, level) owned by the fixture.
    LevelEnvelope* Envelope(std::initializer_list<std::pair<int32_t, int16_t>> points);
    /// Attaches a transition from `outgoing` (copied) into `event`.
    TransitionRecord* Transition(EditEvent* event, const char* code, int32_t start, int32_t end,
                                 const EditEvent* outgoing);
    /// Appends a sub-event to the event's sub-event chain.
    EditEvent* Sub(EditEvent* event, ChunkHandle clipRecord, uint16_t channels);
    /// A "TREC" chunk with the given record in (for speed-changed source outs).
    ChunkHandle TrackRecord(int32_t recordIn, int32_t recordOut);

    /// Opens a fresh output file in the test folder.
    HostFile OpenOutput(const std::string& name = "out.edl");
    /// Closes the file and returns its bytes.
    std::vector<uint8_t> CloseAndRead(HostFile file);
    /// The bytes of the text lines between LoadParityTable and ReleaseParityTable.
    template <typename Write>
    std::vector<uint8_t> Written(Write write) {
        HostFile file = OpenOutput();
        WriteWithTable(file, [&] { write(file); });
        return CloseAndRead(file);
    }
    void WriteWithTable(HostFile file, const std::function<void()>& write);

    /// Decoded lines of EDL bytes (see cli/decode.h); every byte must have even parity.
    static std::vector<std::string> Lines(const std::vector<uint8_t>& bytes);

    ExportSettings settings_{};
    TestHost host_;
    EditList* list_ = nullptr;

  private:
    std::vector<void*> owned_;  // envelopes and transition records the fixture made
    std::vector<std::string> outputs_;
    std::vector<HostFile> open_;
};
