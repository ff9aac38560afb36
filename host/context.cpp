// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// The host context as a whole: resetting every service group and the request's frame rate.

#include "host/chunk_tree.h"
#include "host/host.h"
#include "host/services_internal.h"

namespace {

int16_t& CurrentFrameRate() {
    static int16_t rate = 0;
    return rate;
}

}  // namespace

namespace host {

void Reset() {
    ClearChunks();
    internal::ResetDialogs();
    internal::ResetMemory();
    internal::ResetResources();
    internal::ResetEffectModules();
    internal::ResetSaveDialog();
    internal::ResetFileCreation();
    internal::ResetFiles();
    internal::ResetFurtherLists();
    internal::ResetAlerts();
    internal::ResetPreferences();
    internal::ResetNotices();
    internal::ResetWipeCodes();
    internal::ResetPlatform();
    CurrentFrameRate() = 0;
}

void SetFrameRate(int16_t framesPerSecond) {
    CurrentFrameRate() = framesPerSecond;
}

namespace internal {

int16_t FrameRate() {
    return CurrentFrameRate();
}

}  // namespace internal
}  // namespace host
