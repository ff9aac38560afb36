// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A writer's workbench: a test host, an event store, hand-built events and an output file.

#include "tests/edl/edl_fixture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "cli/decode_command.h"
#include "editlist/edit_list.h"
#include "edl/encoding.h"
#include "host/chunk_tree.h"

namespace {

// Builds edit events, envelopes, transitions and expected bytes for the tests, and collects what a
// writer puts in a file. Events are taken from list_, while envelopes and transition records are
// separate host blocks that owned_ keeps for TearDown. Output passes from OpenOutput through
// WriteWithTable to CloseAndRead, and Lines decodes the bytes. Parity here means setting bit 7
// when the count of set bits is odd: 0x54 has three, so it becomes 0xD4, while 0x30 has two and
// stays.
uint8_t WithParity(uint8_t c) {
    return std::popcount(unsigned(c)) % 2 != 0 ? uint8_t(c | 0x80) : c;
}

}  // namespace

EdlBytes& EdlBytes::Text(const std::string& text) {
    for (char c : text) {
        bytes_.push_back(WithParity(uint8_t(c)));
    }
    return *this;
}

EdlBytes& EdlBytes::LineEnd() {
    // These bytes bypass Text because they already have even parity: 0x0D has three set bits and
    // so becomes 0x8D, while 0x0A has two and 0x0F has four.
    bytes_.insert(bytes_.end(), {0x8D, 0x0A, 0x0F});
    return *this;
}

EdlBytes& EdlBytes::Zeros(size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

EdlFixture::EdlFixture() {
    list_ = CreateEditList();
    list_->recordsPerBlock = 64;
    // The chains are set up here because Append and Sub look for the last event of a chain before
    // they insert.
    MakeEmptyChain(&list_->aList);
    MakeEmptyChain(&list_->bList);
    MakeEmptyChain(&list_->transitionList);
    MakeEmptyChain(&list_->brollList);
    settings_.startTimecode = kStart30;
    settings_.rateCode = 1;
    settings_.levelNotes = LEVEL_NOTES_NONE;
    settings_.audioMode = AUDIO_SEPARATELY;
}

void EdlFixture::TearDown() {
    for (HostFile file : open_) {
        HostCloseFile(file);
    }
    for (void* block : owned_) {
        HostDisposePointer(block);
    }
    DisposeEditList(list_);
    // The check comes after the files, blocks and list are given back, so a host block still out
    // at this point fails the test.
    EXPECT_TRUE(HostBlocksReturned());
    EXPECT_EQ(CurrentParityTable(), nullptr) << "the parity table was left locked";
}

EditEvent* EdlFixture::Loose(ChunkHandle clipRecord, int32_t in, int32_t out, uint16_t channels) {
    EditEvent* event = NewEvent(list_);
    EXPECT_NE(event, nullptr);
    event->clipRecord = clipRecord;
    event->recordIn = in;
    event->recordOut = out;
    event->channels = channels;
    // -1 stands for no tape start; a zero would be a real time code of 00:00:00:00.
    event->tapeStart.frames = -1;
    return event;
}

EditEvent* EdlFixture::Append(EventChain* chain, ChunkHandle clipRecord, int32_t in, int32_t out,
                              uint16_t channels) {
    EditEvent* event = Loose(clipRecord, in, out, channels);
    InsertAfter(event, ChainLast(chain));
    return event;
}

void EdlFixture::Source(EditEvent* event, const char* reel, int32_t tapeStart,
                        int32_t sourceInFrames, ChunkHandle file) {
    event->fileChunk = file;
    std::memset(event->reelName, 0, sizeof event->reelName);
    // Copying one byte less than the field after clearing it keeps a final zero, so a name that is
    // too long is cut.
    std::strncpy(event->reelName, reel, sizeof event->reelName - 1);
    event->tapeStart = TimecodeValue{tapeStart, 0, 1};
    // The source frame at a record time is that time minus this offset. With record in 300 and
    // source in 150 the offset is 150, so record 330 plays source 180. Set recordIn before calling
    // this.
    event->sourceOffset = event->recordIn - sourceInFrames;
}

LevelEnvelope* EdlFixture::Envelope(std::initializer_list<std::pair<int32_t, int16_t>> points) {
    auto* envelope =
        static_cast<LevelEnvelope*>(HostNewClearedPointer(EnvelopeBytes(int32_t(points.size()))));
    owned_.push_back(envelope);
    envelope->count = int32_t(points.size());
    int i = 0;
    for (const auto& [time, level] : points) {
        envelope->points[i].time = time;
        envelope->points[i].level = level;
        ++i;
    }
    return envelope;
}

TransitionRecord* EdlFixture::Transition(EditEvent* event, const char* code, int32_t start,
                                         int32_t end, const EditEvent* outgoing) {
    auto* record = static_cast<TransitionRecord*>(HostNewClearedPointer(sizeof(TransitionRecord)));
    owned_.push_back(record);
    // Exactly four characters are copied, without a terminator, so the code must have at least
    // four, as "DISS" has.
    std::memcpy(record->code, code, 4);
    record->start = start;
    record->end = end;
    EditEvent* copy = NewEvent(list_);
    CopyEvent(copy, outgoing);
    record->outgoing = copy;
    event->transition = record;
    return record;
}

EditEvent* EdlFixture::Sub(EditEvent* event, ChunkHandle clipRecord, uint16_t channels) {
    EditEvent* sub = Loose(clipRecord, event->recordIn, event->recordOut, channels);
    InsertAfter(sub, ChainLast(&event->subEvents));
    return sub;
}

ChunkHandle EdlFixture::TrackRecord(int32_t recordIn, int32_t recordOut) {
    std::vector<uint8_t> payload(10, 0);
    // The record in fills bytes 2 to 5 and the record out bytes 6 to 9, in the machine's byte
    // order; the first two bytes stay zero.
    std::memcpy(payload.data() + 2, &recordIn, 4);
    std::memcpy(payload.data() + 6, &recordOut, 4);
    return host::AddChunk(0, ChunkId("TREC"), 0, payload);
}

HostFile EdlFixture::OpenOutput(const std::string& name) {
    std::string path = (host_.dir() / name).string();
    HostFile file = OpenFile(path.c_str(), nullptr, OF_CREATE | OF_READWRITE);
    EXPECT_GE(file, 0) << path;
    // outputs_ and open_ grow together, so one index gives both a file and its path; CloseAndRead
    // relies on this.
    outputs_.push_back(path);
    open_.push_back(file);
    return file;
}

std::vector<uint8_t> EdlFixture::CloseAndRead(HostFile file) {
    auto at = std::find(open_.begin(), open_.end(), file);
    EXPECT_NE(at, open_.end());
    std::string path = outputs_[size_t(at - open_.begin())];
    // The file is closed before it is read back, and leaves open_ so that TearDown does not close
    // it again.
    HostCloseFile(file);
    open_.erase(at);
    outputs_.erase(outputs_.begin() + (at - open_.begin()));
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

void EdlFixture::WriteWithTable(HostFile file, const std::function<void()>& write) {
    (void)file;
    // A failed ASSERT returns at once, so nothing is written without a table. It needs a function
    // that returns void, which is why this step is not inside Written.
    ASSERT_TRUE(LoadParityTable());
    write();
    ReleaseParityTable();
}

std::vector<std::string> EdlFixture::Lines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> problems;
    std::string text = cli::DecodeEdl(bytes, &problems);
    // A decoding problem fails the test but does not stop it, and the first problem is shown.
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}
