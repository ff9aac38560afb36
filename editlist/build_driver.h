// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Builds the edit list from the timeline and has it written.
#pragma once

#include "settings/export_settings.h"

void BuildEditList(ChunkHandle root, ExportSettings* settings);
