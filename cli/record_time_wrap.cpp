// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Record times that pass 24 hours, found before the user reads a list that goes back in time.
#include "cli/record_time_wrap.h"

#include <algorithm>
#include <span>
#include <vector>

#include "host/chunk_tree.h"
#include "host/host.h"

namespace cli {

namespace {

constexpr uint32_t kTrackRecord = ChunkId("TREC");
/// One day of drop-frame labels at 30 fps: 24 hours less the labels it skips.
constexpr int64_t kDropFrameDay = 2589408;

uint32_t ReadId(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

}  // namespace

int64_t LastRecordTime(ChunkHandle root) {
    int64_t last = 0;
    // Every chunk once, without recursion: raw trees may nest deeply.
    std::vector<ChunkHandle> pending = {root};
    while (!pending.empty()) {
        const ChunkHandle chunk = pending.back();
        pending.pop_back();
        const uint8_t* header = HostChunkHeader(chunk);
        if (header != nullptr && ReadId(header + 8) == kTrackRecord) {
            // "TREC": clip (16 bits), in and out (32 bits each, little-endian).
            const std::span<const uint8_t> payload = host::ChunkBytes(chunk);
            if (payload.size() >= 10) {
                const auto out = int32_t(uint32_t(payload[6]) | uint32_t(payload[7]) << 8 |
                                         uint32_t(payload[8]) << 16 | uint32_t(payload[9]) << 24);
                last = std::max<int64_t>(last, out);
            }
        }
        for (const ChunkHandle child : host::ChildrenOf(chunk)) {
            pending.push_back(child);
        }
    }
    return last;
}

std::string RecordTimeWrapWarning(const std::string& start, int64_t lastRecordTime, bool dropFrame,
                                  int16_t frameRate) {
    const int8_t rateCode = host::RateCodeOf(frameRate);
    const bool labelsDrop = dropFrame && frameRate == 30;
    // As the dialog reads it: the typed text as it understands it, then that text read as
    // drop-frame labels when the box is ticked.
    TimecodeValue understood = {0, 0, rateCode};
    HostTextToTimecode(start.c_str(), &understood, rateCode);
    char text[32] = {};
    HostTimecodeToText(text, &understood);
    TimecodeValue value = {0, 0, rateCode};
    HostParseTimecode(text, &value, labelsDrop ? 1 : 0, rateCode);
    const int64_t day = labelsDrop ? kDropFrameDay : int64_t(frameRate) * 86400;
    // The last record out is where the last event ends: at the day's end it already reads
    // 00:00:00:00.
    const int64_t end = int64_t(value.frames) + lastRecordTime;
    if (lastRecordTime <= 0 || end < day) {
        return "";
    }
    std::string last = host::FormatTimecode(int32_t(end % day), labelsDrop, rateCode);
    if (labelsDrop) {
        last[8] = ';';
    }
    return "the record times pass 24 hours: from the start " + start + " the programme runs " +
           "to " + last + " of the next day, and the list's record times wrap to 00:00:00:00 " +
           "there; give an earlier --start";
}

}  // namespace cli
