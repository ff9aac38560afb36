// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony decode`: an EDL file shown as readable text, with every byte's parity checked.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// The EDL's bytes as readable text, one EDL line per text line:
/// - every byte is shown with its parity bit (bit 7) stripped;
/// - the line end (0D 0A 0F) ends the text line;
/// - a run of zero bytes at the start of a line is a marker line of its own:
///   "<leader: 80 zero bytes>" for each whole 80 (leaders may follow each other), then
///   "<group end>" for one, "<N zero bytes>" for any other rest;
///   a run inside a line is shown in place as "<N zero bytes>" (or "<0x00>" for one);
/// - any other control byte (below 0x20, or 0x7F) is shown as "<0xNN>", its stripped value;
/// - a last line without a line end is followed by "<no line end>".
/// Spaces are kept as they are, trailing ones included. Each byte whose number of one bits
/// is odd adds "offset N (0xOFFSET): byte 0xNN has odd parity" to `problems` (if given).
std::string DecodeEdl(const std::vector<uint8_t>& bytes, std::vector<std::string>* problems);

/// Decodes the file at `path` to `out`; parity problems and read errors go to `err`.
/// Returns 0 when every byte has even parity, 1 for a byte with odd parity or an unreadable
/// file.
int RunDecode(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace cli
