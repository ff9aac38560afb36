// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Importing a Sony BVE list (with its B-roll list) as a timeline document.
#pragma once

#include <optional>
#include <string>

#include "import/import_result.h"
#include "import/sony_list.h"

namespace cli {

struct SonyImportOptions {
    importing::SonyReadOptions read;
    /// The B-roll list in a file of its own (its bytes and its name); a B-roll list after the
    /// main one in the same file is read without it.
    std::optional<std::string> broll;
    std::string brollName;
    bool lenient = false;  // an edit that overlaps earlier ones on its channels is kept
};

/// The timeline document of a Sony BVE list (docs/import.md tells the mapping). The title
/// names the document; record times are relative to the first record time code, which is
/// proposed as the start time code; edits from B.REEL are taken back to the reels and source
/// times the B-roll list copied. Throws ImportError naming the file and the line.
ImportResult ImportSony(const std::string& bytes, const std::string& documentName,
                        const SonyImportOptions& options);

/// The list with every use of B.REEL taken back to the reel and source time the B-roll list
/// copied onto it (the B-roll document itself is dropped). Adds a warning when B.REEL is used
/// and there is no B-roll list, or a B.REEL time the B-roll list does not hold.
importing::SonyList WithBrollResolved(importing::SonyList list,
                                      const std::optional<importing::SonyList>& brollList,
                                      std::vector<std::string>& warnings);

}  // namespace cli
