// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The EDL document: leader, creator and title lines, notes, header, events, trailer.
#pragma once

#include "editlist/edit_event.h"
#include "settings/export_settings.h"

void WriteEdlDocument(EventChain* mainList, ExportSettings* settings, EditList* editList);
