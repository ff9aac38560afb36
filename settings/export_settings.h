// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The settings record of one export run.
#pragma once

#include <cstdint>

#include "shell/host_services.h"

/// A file reference: two values the module neither sets nor reads, then the full path.
#pragma pack(push, 2)
struct FileSpec {
    int16_t reserved1;
    int32_t reserved2;
    char path[260];
};
#pragma pack(pop)
static_assert(sizeof(FileSpec) == 266, "a file reference is 266 bytes");

/// Audio processing (dialog list 15, selection + 1).
enum : int16_t { AUDIO_FOLLOWS_VIDEO = 1, AUDIO_SEPARATELY = 2, AUDIO_AT_END = 3 };
/// Level notes (dialog list 16, selection + 1).
enum : int16_t {
    LEVEL_NOTES_NONE = 1,
    LEVEL_NOTES_AUDIO = 2,
    LEVEL_NOTES_KEYS = 3,
    LEVEL_NOTES_AUDIO_AND_KEYS = 4
};

/// Carries the user's choices and the open files through one export.
struct ExportSettings {
    const char* projectName;      // set by the entry point
    int16_t rateCode;             // 1 = 30, 0 = 25, 2 = 24, -1 other; set by the entry point
    HostFile mainFile;            // set by ChooseOutputFiles
    char title[256];              // set by the dialog; upper case, at most 255 characters
    TimecodeValue startTimecode;  // set by the dialog
    int16_t levelNotes;           // set by the dialog
    int16_t audioMode;            // set by the dialog
    FileSpec mainFileSpec;        // set by ChooseOutputFiles
    uint8_t createBroll;          // set by the dialog
    uint8_t brollSeparate;        // set by the dialog
    HostFile brollFile;           // set by ChooseOutputFiles
    FileSpec brollFileSpec;       // set by ChooseOutputFiles
};
