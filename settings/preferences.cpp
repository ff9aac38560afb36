// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The five choices kept between runs, and the dialog run that loads and stores them.
#include "settings/preferences.h"

#include <cstddef>

#include "settings/edl_output_dialog.h"
#include "shell/module_instance.h"

namespace {

constexpr int16_t kDialogTemplate = 100;
constexpr int16_t kDialogTexts = 3999;
constexpr int16_t kDefaultStartItem = 5;  // "01:00:00:00"

void ApplyPreferences(const ExportPreferences& preferences, ExportSettings* settings) {
    settings->audioMode = preferences.audioMode;
    settings->levelNotes = preferences.levelNotes;
    settings->createBroll = uint8_t(preferences.createBroll);
    settings->brollSeparate = uint8_t(preferences.brollSeparate);
}

// Without a dialog block the run goes on as if the dialog had been confirmed untouched,
// except that the title stays empty: the stored (or default) choices and "01:00:00:00".
void ApplyChoicesWithoutDialog(ExportSettings* settings) {
    ExportPreferences preferences = LoadExportPreferences();
    ApplyPreferences(preferences, settings);

    int16_t previous = HostGetResourceModule();
    HostSetResourceModule(ModuleInstance());
    char text[256] = {};
    HostGetIndexedString(text, kDialogTexts, kDefaultStartItem);
    uint8_t dropFrame = settings->rateCode == 1 ? uint8_t(preferences.dropFrame) : 0;
    HostParseTimecode(text, &settings->startTimecode, dropFrame, int8_t(settings->rateCode));
    HostSetResourceModule(previous);
}

// The settings copy sits unaligned after the 10 bytes of choices: it is copied as bytes.
uint8_t* SettingsCopy(SettingsDialogBlock* block) {
    return reinterpret_cast<uint8_t*>(block) + offsetof(SettingsDialogBlock, settings);
}

}  // namespace

ExportPreferences LoadExportPreferences() {
    const ExportPreferences defaults = {1, 1, 0, 1, 1};
    ExportPreferences stored = {};
    if (HostPreferences(kPreferencesOwner, kPreferencesRead, kPreferencesKind, kPreferencesId,
                        &stored, sizeof stored) != 0) {
        return defaults;
    }
    // A damaged store can hold anything: a value out of its range reads as the default, so
    // that an audio mode of 0 cannot drop every audio track without a word.
    ExportPreferences checked = defaults;
    if (stored.audioMode >= 1 && stored.audioMode <= 3) {
        checked.audioMode = stored.audioMode;
    }
    if (stored.levelNotes >= 1 && stored.levelNotes <= 4) {
        checked.levelNotes = stored.levelNotes;
    }
    if (stored.dropFrame == 0 || stored.dropFrame == 1) {
        checked.dropFrame = stored.dropFrame;
    }
    if (stored.createBroll == 0 || stored.createBroll == 1) {
        checked.createBroll = stored.createBroll;
    }
    if (stored.brollSeparate == 0 || stored.brollSeparate == 1) {
        checked.brollSeparate = stored.brollSeparate;
    }
    return checked;
}

int16_t RunSettingsDialog(ExportSettings* settings, int16_t instance) {
    HostHandle blockHandle = HostNewHandle(sizeof(SettingsDialogBlock));
    if (blockHandle == nullptr) {
        ApplyChoicesWithoutDialog(settings);
        return 0;
    }
    int16_t previous = HostGetResourceModule();

    auto* block = static_cast<SettingsDialogBlock*>(HostLockHandle(blockHandle));
    block->preferences = LoadExportPreferences();
    HostCopyBytes(settings, SettingsCopy(block), sizeof *settings);
    HostUnlockHandle(blockHandle);

    HostWindow owner = GetLastActivePopup(HostGetAppRecord()->mainWindow);
    int16_t result =
        HostRunDialog(kDialogTemplate, owner, EdlOutputDialogProc, blockHandle, instance);

    if (result != 0) {
        block = static_cast<SettingsDialogBlock*>(HostLockHandle(blockHandle));
        HostCopyBytes(SettingsCopy(block), settings, sizeof *settings);
        ExportPreferences chosen = block->preferences;
        ApplyPreferences(chosen, settings);
        HostPreferences(kPreferencesOwner, kPreferencesWrite, kPreferencesKind, kPreferencesId,
                        &chosen, sizeof chosen);
        HostUnlockHandle(blockHandle);
    }

    HostDisposeHandle(blockHandle);
    if (previous != 0) {
        HostSetResourceModule(previous);
    }
    return result == 0 ? 1 : 0;
}
