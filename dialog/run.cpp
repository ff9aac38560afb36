// SPDX-License-Identifier: Apache-2.0
// ex-sony host dialogs
// HostRunDialog: finds the module's dialog template and hands it to the dialog runner.
#include <utility>

#include "dialog/script.h"
#include "dialog/window.h"
#include "host/host.h"
#include "host/services_internal.h"

namespace {

host::DialogRunner& CurrentRunner() {
    static host::DialogRunner runner;
    return runner;
}

const ModuleDialog* FindTemplate(int16_t instance, int16_t templateId) {
    const ModuleResourceTable* table = host::ModuleTable(instance);
    if (table == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < table->dialogCount; ++i) {
        if (table->dialogs[i].id == templateId) {
            return &table->dialogs[i];
        }
    }
    return nullptr;
}

}  // namespace

namespace host {

void SetDialogRunner(DialogRunner runner) {
    CurrentRunner() = std::move(runner);
}

namespace internal {

void ResetDialogs() {
    CurrentRunner() = nullptr;
    ForgetDialogWindows();
}

}  // namespace internal
}  // namespace host

extern "C" int16_t HostRunDialog(int16_t templateId, HostWindow, HostDialogProc proc,
                                 HostHandle data, int16_t instance) {
    const ModuleDialog* dialogTemplate = FindTemplate(instance, templateId);
    if (dialogTemplate == nullptr || proc == nullptr) {
        // No dialog could be made, so nothing was confirmed.
        return 0;
    }
    if (!CurrentRunner()) {
        // Without a runner of its own the host confirms the dialog as it opened.
        return host::ScriptedDialogRunner(host::DialogScript{})(*dialogTemplate, proc, data);
    }
    // The runner may replace itself while it runs; keep this one alive until it returns.
    host::DialogRunner runner = CurrentRunner();
    return runner(*dialogTemplate, proc, data);
}
