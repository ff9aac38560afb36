// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The module instance handle, kept from library start-up for every resource call.
#include "shell/module_instance.h"

namespace {
int16_t moduleInstance = 0;
}  // namespace

int16_t ModuleInstance() {
    return moduleInstance;
}

void SetModuleInstance(int16_t instance) {
    moduleInstance = instance;
}
