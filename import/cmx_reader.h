// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Importing a CMX 3600 edit decision list as a timeline document.
#pragma once

#include <string>

#include "import/import_result.h"

namespace cli {

struct CmxOptions {
    int rate = 30;         // the list's frame rate: 24, 25 or 30
    bool lenient = false;  // an edit that overlaps earlier ones is kept, not refused
};

/// The timeline document of a CMX 3600 list (docs/import.md tells the mapping). The list's
/// TITLE names the document (`documentName`'s base name when it has none); record times are
/// relative to its first record time code, which is proposed as the start time code.
/// Throws ImportError naming `documentName` and the line for a list that cannot be read.
ImportResult ImportCmx(const std::string& text, const std::string& documentName,
                       const CmxOptions& options);

}  // namespace cli
