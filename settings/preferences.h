// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The five choices kept between runs, and the dialog run that loads and stores them.
#pragma once

#include <cstdint>

#include "settings/export_settings.h"

#pragma pack(push, 1)
/// The block the host keeps between runs: five 16-bit values, 10 bytes.
struct ExportPreferences {
    int16_t audioMode;      // 1 to 3, default 1 (Audio Follows Video)
    int16_t levelNotes;     // 1 to 4, default 1 (None)
    int16_t dropFrame;      // Drop Frame box, default 0
    int16_t createBroll;    // Create B-roll box, default 1
    int16_t brollSeparate;  // B-roll in separate file box, default 1
};

/// What the EDL Output dialog works on: the choices, then a copy of the settings record.
struct SettingsDialogBlock {
    ExportPreferences preferences;
    ExportSettings settings;
};
#pragma pack(pop)
static_assert(sizeof(ExportPreferences) == 10, "ExportPreferences is 10 bytes");
static_assert(sizeof(SettingsDialogBlock) == sizeof(ExportPreferences) + sizeof(ExportSettings),
              "the dialog block is the choices followed by the settings copy");

/// Codes and id under which the host keeps the choices.
constexpr uint32_t kPreferencesOwner = 0x48494445;  // 'HIDE'
constexpr uint32_t kPreferencesKind = 0x45444C47;   // 'EDLG'
constexpr int16_t kPreferencesId = 1000;
constexpr int16_t kPreferencesRead = 114;
constexpr int16_t kPreferencesWrite = 113;

/// The stored choices, or the defaults 1, 1, 0, 1, 1 when the host has none.
ExportPreferences LoadExportPreferences();

/// Runs the EDL Output dialog over a copy of the settings; on OK copies the choices back and
/// stores them. 0 = go on with the export, 1 = the user cancelled.
int16_t RunSettingsDialog(ExportSettings* settings, int16_t instance);
