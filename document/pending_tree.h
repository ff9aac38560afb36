// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// The tree a document describes, built whole before any of it enters the chunk tree, so a
// document that does not load leaves the chunk tree as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/fields.h"

namespace host::documents {

struct PendingChunk {
    uint32_t id = 0;
    int32_t key = 0;
    std::vector<uint8_t> payload;
    std::vector<PendingChunk> children;
};

/// Raw trees deeper than this many chunks are refused.
constexpr int kMaxRawDepth = 256;

/// Little-endian payload building.
void PutInt16(std::vector<uint8_t>& payload, int64_t value);
void PutInt32(std::vector<uint8_t>& payload, int64_t value);

/// A track's records made into chunks while the text was read, and what the track's fields
/// read by then said of its kind.
struct StreamedRecords {
    bool superimpose = false;
    bool audio = false;
    std::vector<PendingChunk> records;
};

/// The tree of a document in the friendly form; `document` is the whole document object.
/// With `streamed`, the records of track i are the ones made in streamed[i] (a fault when
/// they could not stand for the track's records as the values give them).
PendingChunk FriendlyTree(const FieldReader& document, int16_t frameRate,
                          std::map<size_t, StreamedRecords>* streamed = nullptr);
/// A record of a clip, an in and an out and nothing else, on a track of that kind, as
/// FriendlyTree makes it (faults carry no place).
PendingChunk PlainRecord(int64_t clip, int64_t in, int64_t out, bool superimpose, bool audio);
/// Any record on a track of that kind, as FriendlyTree makes it (faults carry no place).
PendingChunk TrackRecord(const Json& value, bool superimpose, bool audio);
/// The kind a track's fields read so far give it (faults carry no place).
void TrackKindSoFar(const Json& track, bool* superimpose, bool* audio);
/// The tree of a raw chunk description at `place` ("root").
PendingChunk RawTree(const Json& chunk, const std::string& place);

}  // namespace host::documents
