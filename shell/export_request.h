// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The host's parameter record for one export and the module's exported entry points.
#pragma once

#include <cstdint>

#include "shell/host_services.h"
#include "shell/module_resources.h"

/// The module's entry points stay visible outside the shared library; everything else in it
/// is hidden.
#define EXSONY_ENTRY_POINT __attribute__((visibility("default")))

extern "C" {

/// What the host hands to XEXPORT (through a pointer to a pointer).
struct ExportRequest {
    HostHandle timeline;  // its block holds the root chunk's ChunkHandle
    int16_t frameRate;
    const char* projectName;
};

/// One export per call with selector 0; 0 done, 1 cancelled or a file failed.
EXSONY_ENTRY_POINT int16_t XEXPORT(int16_t selector, ExportRequest** request);
/// The library's exit procedure: does nothing, returns 1.
EXSONY_ENTRY_POINT int16_t WEP(int16_t parameter);
/// Library start-up: keeps the instance handle the host assigned; returns 1.
EXSONY_ENTRY_POINT int16_t LibMain(int16_t instance, int16_t dataSegment, int16_t heapSize,
                                   const char* commandLine);
/// The module's resources.
EXSONY_ENTRY_POINT extern const ModuleResourceTable XRESOURCES;

typedef int16_t (*XExportProc)(int16_t, ExportRequest**);
typedef int16_t (*LibMainProc)(int16_t, int16_t, int16_t, const char*);

}  // extern "C"
