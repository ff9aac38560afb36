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
