// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Running the EDL Output dialog in tests: a user's hand on the controls, and the records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "dialog/session.h"
#include "settings/edl_output_dialog.h"
#include "settings/export_settings.h"
#include "settings/preferences.h"
#include "tests/support/test_host.h"

/// What a test does in the dialog once it is open; the dialog is then finished (closed if
/// the test left it open) and destroyed.
using UserHand = std::function<void(host::DialogSession&)>;

/// Makes the host's dialog runner play `hand` on every dialog it runs.
inline void RunDialogsWith(UserHand hand) {
    host::SetDialogRunner(
        [hand](const ModuleDialog& dialogTemplate, HostDialogProc proc, HostHandle data) {
            host::DialogSession session(dialogTemplate, proc, data);
            hand(session);
            return session.Finish();
        });
}

/// A settings record as the entry point starts it.
inline ExportSettings FreshSettings(const char* projectName, int16_t rateCode = 1) {
    ExportSettings settings = {};
    settings.projectName = projectName;
    settings.rateCode = rateCode;
    return settings;
}

/// Runs the settings dialog over `settings` with `hand`.
inline int16_t RunSettings(ExportSettings& settings, UserHand hand) {
    RunDialogsWith(std::move(hand));
    return RunSettingsDialog(&settings, kTestInstance);
}

/// The block the dialog is working on.
inline const SettingsDialogBlock& BlockOf(const host::DialogSession& session) {
    return *static_cast<const SettingsDialogBlock*>(*session.State().attachedData);
}

/// Stores a choices block as the host keeps it between runs.
inline void StoreChoices(ExportPreferences choices) {
    ASSERT_EQ(HostPreferences(kPreferencesOwner, kPreferencesWrite, kPreferencesKind,
                              kPreferencesId, &choices, sizeof choices),
              0);
}

/// The stored choices; fails the test when there are none.
inline ExportPreferences StoredChoices() {
    ExportPreferences stored = {};
    EXPECT_EQ(HostPreferences(kPreferencesOwner, kPreferencesRead, kPreferencesKind, kPreferencesId,
                              &stored, sizeof stored),
              0);
    return stored;
}

inline bool SameChoices(const ExportPreferences& a, const ExportPreferences& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The five choices as the dialog's controls show them.
inline ExportPreferences ShownChoices(const host::DialogSession& s) {
    return ExportPreferences{int16_t(s.Control(IDC_AUDIO_MODE).selection + 1),
                             int16_t(s.Control(IDC_LEVEL_NOTES).selection + 1),
                             s.Control(IDC_DROP_FRAME).checked, s.Control(IDC_CREATE_BROLL).checked,
                             s.Control(IDC_BROLL_SEPARATE).checked};
}
