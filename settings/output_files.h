// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Choosing, naming and creating the EDL file and the separate B-roll EDL file.
#pragma once

#include <cstdint>

#include "settings/export_settings.h"

/// Bytes of the default name buffer; it must take the name, ".EDL", ".BREEL" and a zero.
constexpr int kFileNameBuffer = 260;
/// The longest part of a project name kept in a default file name.
constexpr int kLongestNameInFileName = kFileNameBuffer - 4 - 6 - 1;

/// The default EDL name of a project: its name made fit for a file name, ".EDL", upper case.
void DefaultEdlFileName(const char* projectName, char* name);

/// Asks where to save the EDL (and the separate B-roll EDL when wanted) and creates the
/// file(s) afresh. 0 = every needed file is created and open; 1 = cancelled or failed.
int16_t ChooseOutputFiles(ExportSettings* settings);

/// The name proposed for list `list` (2 and up) of a document whose first list is `firstPath`:
/// "_N" before the name's ending (".EDL.BREEL", else its last extension), in the same
/// folder: /x/show.EDL gives /x/show_2.EDL, DEMO.EDL.BREEL gives DEMO_2.EDL.BREEL. The
/// name is shortened before its ending when the path would pass 259 characters; false when
/// even that cannot make it fit.
bool FurtherListFileName(const char* firstPath, int16_t list, char* name);

/// Asks where to save list `list` of a document (0 main, 1 B-roll), proposing
/// FurtherListFileName of the first list's path, and creates the file afresh as the first
/// list's was. 0 = created and open; 1 = cancelled or failed (a failed creation is shown).
int16_t ChooseFurtherListFile(const char* firstPath, int16_t document, int16_t list,
                              FileSpec* reference, HostFile* file);
