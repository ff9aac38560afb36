// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The export options as a user's actions in the EDL Output dialog.
#pragma once

#include "cli/export_options.h"
#include "dialog/script.h"

namespace cli {

/// Control ids of the EDL Output dialog that the options name.
enum : int16_t {
    kTitleControl = 10,
    kStartControl = 11,
    kDropFrameControl = 14,
    kAudioControl = 15,
    kLevelNotesControl = 16,
    kBrollControl = 17,
    kBrollSeparateControl = 18,
};

/// The actions, in the order a user would take them: title, start, the boxes 14, 17, 18,
/// then the two lists. Throws UsageError for text the host's code page cannot hold.
host::DialogScript DialogScriptFor(const ExportOptions& options);

/// The list item an option value chooses ("at-end" -> "Audio At End").
std::string AudioItem(const std::string& value);
std::string LevelNotesItem(const std::string& value);

}  // namespace cli
