// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// One input of each fuzz target, run the way the target runs it. The fuzz targets in fuzz/
// call these, and the regression test replays every input kept under tests/data/fuzz/
// through them, so a fixed fault cannot come back unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/loader.h"
#include "host/host.h"

namespace fuzzing {

/// Loads the bytes as a timeline document into a fresh chunk tree. A document that does not
/// load must be refused with a DocumentError; anything else escaping is a fault.
void RunDocumentInput(const uint8_t* data, size_t size);

/// Decodes the bytes as an EDL and checks that the text accounts for every byte.
void RunDecodeInput(const uint8_t* data, size_t size);

/// What an export input asks for: the dialog's answers, the host's refusal, the effect
/// modules the host can locate and the chunk tree.
///
/// Encoding (all integers little-endian):
///   byte 0     choices: bit 0 Create B-roll, bit 1 B-roll in separate file, bit 2 Drop Frame,
///              bits 3-4 audio processing (0 follows, 1 separately, 2 and 3 at end),
///              bits 5-6 level notes (0 none, 1 audio, 2 keys, 3 audio and keys),
///              bit 7 the title is typed (else the proposed title stays)
///   byte 1     frame rate: 0 -> 30, 1 -> 25, 2 -> 24, n > 2 -> n
///   bytes 2-3  the host refuses this memory request of the export (1 = the first); 0 none
///   byte 4     title length L, then L bytes of title (Windows-1252)
///   byte       start length S, then S bytes typed as the start time code (0: not typed)
///   byte       module count M, then M times: length, reference bytes, 16-bit length, name
///   the tree   one chunk in pre-order: id, key, payload, child count, children
///     id       byte i < 20: the i-th of BLOK TRKB CLPB FILB TRAK TREC CLIP FILE REEL TIMB
///              DOSF RATE FSUP FAUD AMAP RBND RPNT FXOP FXDF OVER; 255: four id bytes
///              follow; any other: the (i mod 20)-th
///     key      byte k != 0x80: the signed byte k; 0x80: four key bytes follow
///     payload  byte n < 255: n bytes follow; 255: a 16-bit length, then that many bytes
///     children byte c: c child chunks follow
/// Input that ends early ends the tree where it stops. The tree is at most 32 chunks deep and
/// holds at most 2^20 chunks.
struct ExportInput {
    uint8_t choices = 0;
    uint8_t frameRate = 0;
    uint16_t refuseRequest = 0;
    std::string title;
    std::string start;
    std::map<std::string, std::string> modules;
    std::vector<uint8_t> tree;  // the encoded chunk tree
    int32_t refuseAbove = -1;   // tests only (not encoded): requests above this are refused
};

/// Decodes an export input; a short input decodes with defaults for what is missing.
ExportInput DecodeExportInput(const uint8_t* data, size_t size);
/// Encodes an export input (the inverse of DecodeExportInput).
std::vector<uint8_t> EncodeExportInput(const ExportInput& input);
/// Builds an encoded tree into the host's chunk tree; the root's token, 0 for an empty tree.
ChunkHandle BuildChunkTree(const std::vector<uint8_t>& tree);
/// The encoded tree of a chunk of the host's chunk tree and everything under it.
std::vector<uint8_t> EncodeChunkTree(ChunkHandle root);

/// What one export did.
struct ExportRun {
    int16_t result = -1;                // XEXPORT's result
    bool dialogShown = false;           // the EDL Output dialog ran (else the defaults held)
    std::vector<uint8_t> mainFile;      // the EDL written
    std::vector<uint8_t> brollFile;     // the separate B-roll EDL written
    int outOfMemoryBoxes = 0;           // "Out of Memory" message boxes shown
    std::vector<host::Notice> notices;  // what the module told the host
    int64_t requests = 0;               // memory requests of the export
    std::vector<std::string> faults;    // blocks not given back, files left open, broken chains
};

/// Runs one whole export of the input through XEXPORT: a fresh host, the dialog answered from
/// the input's choices, the EDLs written into `folder` (or to /dev/null when it is empty).
ExportRun RunExport(const ExportInput& input, const std::string& folder);

/// Runs an export input as the fuzz target does: every fault aborts.
void RunExportInput(const uint8_t* data, size_t size);

}  // namespace fuzzing
