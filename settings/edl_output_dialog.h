// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The "EDL Output" dialog: title, start time code, drop frame, audio, level notes, B-roll.
#pragma once

#include <cstdint>

#include "shell/host_services.h"

/// Control ids of dialog template 100.
enum : int16_t {
    IDC_OK = 1,
    IDC_CANCEL = 2,
    IDC_TITLE = 10,
    IDC_START_TYPED = 11,
    IDC_START_UNDERSTOOD = 12,
    IDC_FRAME_RATE = 13,
    IDC_DROP_FRAME = 14,
    IDC_AUDIO_MODE = 15,
    IDC_LEVEL_NOTES = 16,
    IDC_CREATE_BROLL = 17,
    IDC_BROLL_SEPARATE = 18,
    IDC_WIPE_CODES = 19,
};

/// The help reference the dialog and the save dialogs pass to the host.
constexpr int16_t kEdlOutputHelpId = 1218;

/// The dialog procedure; lParam of WM_INITDIALOG is the SettingsDialogBlock's handle.
int16_t EdlOutputDialogProc(HostWindow dialog, uint16_t message, uint16_t wParam, intptr_t lParam);

/// Fills the controls from the block; returns 1.
int16_t InitEdlOutputDialog(HostWindow dialog, uint16_t wParam, HostHandle block);

/// Handles a click or a notification of control `id`.
void EdlOutputCommand(HostWindow dialog, int16_t id, uint16_t notification);
