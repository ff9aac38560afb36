// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The edits of a CMX 3600 event: its event lines under one event number read together,
// as a cut, a dissolve or wipe (one line, or the two-line form with its from-line), or a
// key (background and foreground lines).
#pragma once

#include <string>
#include <vector>

#include "import/cmx_lines.h"
#include "import/programme_edits.h"

namespace cli::importing {

/// The event lines that share one event number, in list order, with what its comments give.
struct CmxEvent {
    std::vector<CmxEventLine> lines;
    std::string effectName;  // from "* EFFECT NAME: ..." or "* EFFECTS NAME IS ..."
};

/// The edits of an event, in line order. A zero-length cut must be followed by the dissolve
/// or wipe it leads into, and a key background (K B) by its key (K or KO): anything else is
/// an error (ImportError naming `file` and the line). Record times are as the list has them.
std::vector<Edit> EditsOfEvent(const CmxEvent& event, const std::string& file,
                               std::vector<std::string>& warnings);

}  // namespace cli::importing
