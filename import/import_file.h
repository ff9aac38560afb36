// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A CMX 3600 list or an OpenTimelineIO timeline read from a file into a timeline document,
// for any command that takes a timeline file.
#pragma once

#include <optional>
#include <string>

#include "import/cmx_reader.h"
#include "import/import_error.h"
#include "import/import_result.h"
#include "import/input_kind.h"
#include "import/input_text.h"
#include "import/otio_reader.h"
#include "import/sony_reader.h"

namespace cli {

/// How a list or timeline is read: its rate and, for a CMX list, whether overlaps pass.
struct ImportOptions {
    /// 24, 25 or 30; absent: a CMX list's rate is worked out from its time codes, a
    /// timeline's is its first clip's.
    std::optional<int> rate;
    bool lenient = false;
    std::optional<std::string> brollList;  // a Sony list's B-roll list in a file of its own
    std::optional<std::string> wipeCodes;  // a file of 32 wipe codes to read a Sony list by
};

/// The file's text as the readers take it. It is read once, so a pipe works; an input past
/// 64 MiB (a pipe or an endless device too) is refused while it is read; a UTF-16 file is
/// converted to UTF-8. Throws ImportError naming the file.
std::string ReadInputFile(const std::string& path);

/// Imports the file when its content is a CMX list, a Sony BVE list or an OpenTimelineIO
/// timeline; nothing
/// for any other file (a timeline document). Throws ImportError for a file that cannot be
/// read or imported.
std::optional<ImportResult> ImportFile(const std::string& path, const ImportOptions& options);

/// Imports text of a known kind (`kind` is not None); errors name `documentName`.
ImportResult ImportText(const std::string& text, ImportKind kind, const std::string& documentName,
                        const ImportOptions& options);

}  // namespace cli
