// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The lines of a Sony BVE list in any of its three forms: the bytes as the export writes them
// (even parity, CR LF SI line ends, zero leaders and group ends), the same bytes with the
// parity bit cleared, and the plain text `ex-sony decode` prints or a person types.
#pragma once

#include <string>
#include <vector>

namespace cli::importing {

struct SonyTextLine {
    size_t number = 0;  // 1 for the file's first line
    std::string text;   // 7-bit characters, no line end, trailing spaces kept
};

/// Whether the text is a Sony BVE list: among its first lines (zero bytes and parity bits
/// aside) is the creator line ("@CREATED BY"), the column header ("EDT REL MODE"), a block
/// line ("BLOCK 001") or a leader marker of `ex-sony decode` ("<leader").
bool LooksLikeSonyList(const std::string& bytes);

/// The list's lines. Parity bits are cleared; a byte with odd parity adds a warning naming
/// its offset (the first few; then one that counts the rest). Zero bytes (leaders and group
/// ends) and the marker lines of `ex-sony decode` are left out; a line ends at CR LF (with
/// the SI after it), LF or CR. Throws ImportError naming `file` and the line for a control
/// byte inside a line (binary data).
std::vector<SonyTextLine> SonyListLines(const std::string& bytes, const std::string& file,
                                        std::vector<std::string>& warnings);

}  // namespace cli::importing
