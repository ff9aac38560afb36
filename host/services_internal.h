// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// What the host's service files share with each other; neither the module nor the program uses it.
#pragma once

#include <cstdint>
#include <string>

#include "shell/host_services.h"
#include "shell/module_resources.h"

namespace host::internal {

// Each service group forgets its state; host::Reset() calls them all.
void ResetMemory();
void ResetResources();
void ResetEffectModules();
void ResetSaveDialog();
void ResetFileCreation();
void ResetFiles();
void ResetFurtherLists();
void ResetAlerts();
void ResetPreferences();
void ResetNotices();
void ResetWipeCodes();
void ResetPlatform();
/// Forgets the dialog runner and every live dialog (the dialog services of dialog/, which
/// share this library).
void ResetDialogs();

/// The frame rate of the current request, as SetFrameRate gave it.
int16_t FrameRate();

/// Records a message shown to the user and hands it to the message sink.
void Show(const std::string& kind, const std::string& text);

/// The registered table of the current resource module, or null.
const ModuleResourceTable* CurrentTable();
/// A type code with its ASCII letters upper-cased, so 'epaR' and 'EPAR' compare equal.
uint32_t FoldTypeCode(uint32_t type);
/// A resource of a table, type codes compared without regard to case; null when absent.
const ModuleResource* FindResource(const ModuleResourceTable* table, uint32_t type, int16_t id);
/// The text of item `item` of string list `list` of the current module; "" when missing.
std::string IndexedString(int16_t list, int16_t item);

/// A handle holding a copy of `size` bytes. It counts as a live handle but is not a request
/// of the module: the refusal controls do not apply to it.
HostHandle NewContentHandle(const uint8_t* data, int32_t size);

/// The host's ANSI code page.
int CodePage();

}  // namespace host::internal
