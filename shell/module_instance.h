// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The module instance handle, kept from library start-up for every resource call.
#pragma once

#include <cstdint>

/// The instance handle the host gave the library at start-up.
int16_t ModuleInstance();
void SetModuleInstance(int16_t instance);
