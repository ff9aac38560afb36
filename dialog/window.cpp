// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// The control model of a running dialog: windows built from a module's dialog template.
#include "dialog/window.h"

#include <algorithm>
#include <string_view>

namespace {

// Turns a module's dialog template into plain control records and keeps one process-wide list of
// open dialogs. BuildDialogWindow only builds; a window can be found by its handle once
// OpenDialogWindow has listed it, until it is closed or the list is forgotten. The list holds bare
// pointers and owns none of them, so a window has to be taken out before it is freed. Entries stay
// in opening order, which makes the last one the active dialog.
host::ControlKind KindOf(const ModuleDialogItem& item) {
    std::string_view controlClass = item.controlClass == nullptr ? "" : item.controlClass;
    if (controlClass == "gedit" || controlClass == "edit") {
        return host::ControlKind::Edit;
    }
    if (controlClass == "checkbox") {
        return host::ControlKind::CheckBox;
    }
    if (controlClass == "button") {
        return host::ControlKind::PushButton;
    }
    if (controlClass == "combobox") {
        return host::ControlKind::DropDown;
    }
    // A null or unrecognised class ends up here, so such an item still gets a control and keeps
    // its place in template order.
    return host::ControlKind::Label;
}

std::vector<host::DialogWindow*>& LiveWindows() {
    static std::vector<host::DialogWindow*> windows;
    return windows;
}

}  // namespace

namespace host {

std::unique_ptr<DialogWindow> BuildDialogWindow(const ModuleDialog& dialogTemplate,
                                                HostDialogProc proc) {
    auto window = std::make_unique<DialogWindow>();
    // Only the address is kept, so the template must outlive the window.
    window->dialogTemplate = &dialogTemplate;
    window->proc = proc;
    for (int16_t i = 0; i < dialogTemplate.itemCount; ++i) {
        const ModuleDialogItem& item = dialogTemplate.items[i];
        DialogControl control;
        control.id = item.id;
        control.kind = KindOf(item);
        control.text = item.text == nullptr ? "" : item.text;
        control.isDefault = (item.style & DIALOG_ITEM_DEFAULT) != 0;
        window->controls.push_back(std::move(control));
    }
    return window;
}

DialogControl* FindControl(DialogWindow& window, int16_t id) {
    // Several labels may share -1, so it identifies no control. For any other repeated id the
    // first in template order wins.
    if (id == -1) {
        return nullptr;
    }
    for (DialogControl& control : window.controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

const DialogControl* FindControl(const DialogWindow& window, int16_t id) {
    return FindControl(const_cast<DialogWindow&>(window), id);
}

namespace internal {

void OpenDialogWindow(DialogWindow* window) {
    LiveWindows().push_back(window);
}

void CloseDialogWindow(DialogWindow* window) {
    auto& windows = LiveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

void ForgetDialogWindows() {
    LiveWindows().clear();
}

DialogWindow* LiveDialog(HostWindow window) {
    for (DialogWindow* live : LiveWindows()) {
        // The handle is compared and not dereferenced, so a stale or foreign one simply gives
        // null.
        if (live == window) {
            return live;
        }
    }
    return nullptr;
}

DialogWindow* ActiveDialog() {
    return LiveWindows().empty() ? nullptr : LiveWindows().back();
}

HostWindow MainWindow() {
    // Only the address of this variable matters: it is non-null and cannot equal a listed dialog.
    static int mainWindow = 0;
    return &mainWindow;
}

}  // namespace internal
}  // namespace host
