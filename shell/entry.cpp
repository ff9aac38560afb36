// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The exported entry points: one export per XEXPORT call, the exit procedure, the start-up.
#include "editlist/build_driver.h"
#include "settings/export_settings.h"
#include "settings/output_files.h"
#include "settings/preferences.h"
#include "shell/export_request.h"
#include "shell/module_instance.h"

namespace {

constexpr uint32_t kEdlFileNotice = 0x45444C45;  // 'EDLE'

/// The settings' rate code of a frame rate: 30 -> 1, 25 -> 0, 24 -> 2, any other -> -1.
int16_t RateCodeOf(int16_t frameRate) {
    switch (frameRate) {
        case 30:
            return 1;
        case 25:
            return 0;
        case 24:
            return 2;
        default:
            return -1;
    }
}

bool WantsBrollFile(const ExportSettings& settings) {
    return settings.createBroll != 0 && settings.brollSeparate != 0;
}

void BuildIntoOpenFiles(HostHandle timeline, ExportSettings* settings) {
    auto* root = static_cast<ChunkHandle*>(HostLockHandle(timeline));
    BuildEditList(*root, settings);
    HostUnlockHandle(timeline);
}

void CloseAndNotify(ExportSettings* settings) {
    HostCloseFile(settings->mainFile);
    if (WantsBrollFile(*settings)) {
        HostCloseFile(settings->brollFile);
        HostNotify(kEdlFileNotice, 0, kEdlFileNotice, settings->brollFileSpec.path, 1);
    }
    HostNotify(kEdlFileNotice, 0, kEdlFileNotice, settings->mainFileSpec.path, 1);
}

}  // namespace

extern "C" int16_t XEXPORT(int16_t selector, ExportRequest** request) {
    if (selector != 0) {
        return 0;
    }
    ExportSettings settings = {};
    settings.projectName = (*request)->projectName;
    settings.rateCode = RateCodeOf((*request)->frameRate);
    HostSetResourceModule(ModuleInstance());

    if (RunSettingsDialog(&settings, ModuleInstance()) != 0) {
        return 1;
    }
    if (ChooseOutputFiles(&settings) != 0) {
        // A main file made before the B-roll file failed stays on disk, but its handle is
        // given back: nothing else would ever close it.
        if (settings.mainFileSpec.path[0] != 0) {
            HostCloseFile(settings.mainFile);
        }
        return 1;
    }
    BuildIntoOpenFiles((*request)->timeline, &settings);
    CloseAndNotify(&settings);
    return 0;
}

extern "C" int16_t WEP(int16_t /*parameter*/) {
    return 1;
}

extern "C" int16_t LibMain(int16_t instance, int16_t /*dataSegment*/, int16_t heapSize,
                           const char* /*commandLine*/) {
    if (heapSize != 0) {
        UnlockSegment(-1);
    }
    SetModuleInstance(instance);
    return 1;
}
