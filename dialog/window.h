// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// The control model of a running dialog: windows built from a module's dialog template.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/host_services.h"
#include "shell/module_resources.h"

namespace host {

enum class ControlKind { Label, Edit, CheckBox, PushButton, DropDown };

/// One control of a running dialog, as the user and the module see it.
struct DialogControl {
    int16_t id = -1;
    ControlKind kind = ControlKind::Label;
    std::string text;  // labels, edit controls and buttons
    int16_t checked = 0;
    int selection = -1;  // drop-down lists: the chosen item, -1 none
    std::vector<std::string> items;
    bool enabled = true;
    bool isDefault = false;
    int textLimit = 32767;  // edit controls: characters the user can type
    int selectedFirst = 0;  // edit controls: the selected characters
    int selectedLast = 0;
};

/// A dialog from its creation to its destruction.
struct DialogWindow {
    const ModuleDialog* dialogTemplate = nullptr;
    HostDialogProc proc = nullptr;
    std::vector<DialogControl> controls;
    HostHandle attachedData = nullptr;
    bool initialised = false;  // HostInitDialog was called
    int16_t helpId = 0;
    bool placed = false;
    bool destroyedNotified = false;  // HostDialogDestroyed was called
    bool ended = false;              // EndDialog was called
    int16_t result = 0;
};

/// Builds the controls of a template (labels with id -1 included, in template order).
std::unique_ptr<DialogWindow> BuildDialogWindow(const ModuleDialog& dialogTemplate,
                                                HostDialogProc proc);

/// The control of a dialog with that id (not a label with id -1), or null.
DialogControl* FindControl(DialogWindow& window, int16_t id);
const DialogControl* FindControl(const DialogWindow& window, int16_t id);

namespace internal {

/// Makes a window known to the dialog services (the newest is the active popup) or forgets it.
void OpenDialogWindow(DialogWindow* window);
void CloseDialogWindow(DialogWindow* window);
/// The live dialog behind a window handle, or null for anything else.
DialogWindow* LiveDialog(HostWindow window);
/// The newest live dialog, or null.
DialogWindow* ActiveDialog();
/// The host's main window, which owns every dialog.
HostWindow MainWindow();
/// Forgets every live dialog.
void ForgetDialogWindows();

}  // namespace internal
}  // namespace host
