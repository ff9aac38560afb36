// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Timeline documents turned into whole exports, and the EDLs they write as text lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/reliability/fuzz_inputs.h"

namespace reliability {

using Lines = std::vector<std::string>;

/// Dialog answers: Create B-roll, separate file, audio follows video, keys notes.
constexpr uint8_t kBrollSeparateKeys = 0x80 | 1 | 2 | 0 << 3 | 2 << 5;
/// Create B-roll in the main file, audio separately, audio notes.
constexpr uint8_t kBrollInMainAudio = 0x80 | 1 | 1 << 3 | 1 << 5;
/// No B-roll, audio at end, both notes.
constexpr uint8_t kNoBrollBothNotes = 0x80 | 2 << 3 | 3 << 5;

/// The export of a document (JSON text) with the given answers, the start 01:00:00:00 and
/// the document's name as title. Throws host::DocumentError for a document that does not load.
fuzzing::ExportInput InputOf(const std::string& json, uint8_t choices,
                             const std::string& name = "test.json");

/// The test corpus: the examples and the test documents that load, as (name, JSON text).
std::vector<std::pair<std::string, std::string>> CorpusDocuments();

/// The decoded text lines of an EDL; parity faults are added as lines "PARITY: ...".
Lines Decoded(const std::vector<uint8_t>& bytes);

/// The edit lines of decoded EDL text (the lines that begin with an event number).
Lines EditLines(const Lines& lines);

/// What is wrong with the frame of a decoded EDL document sequence: leader, creator line,
/// title, block line, events numbered from 001 in order, trailer. Empty when sound.
std::string FrameFault(const Lines& lines);

/// What a shortened main document holds that the full one does not: a reel the full one
/// never names, or a record time outside the full one's programme. Empty when it holds
/// nothing new. Only the first document of each (the main one) is compared.
std::string InventedContent(const Lines& full, const Lines& shortened);

/// A document with every kind of edit: dissolves, a wipe into black, two stacked
/// superimpose tracks with fading keys, audio that follows the picture, two audio tracks of
/// one mask that cross-fade, one of its own, and reels shared so that the B-roll has dubs.
extern const char* const kEveryKindOfEdit;

}  // namespace reliability
