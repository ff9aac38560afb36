// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Superimpose key events linked to the main events they lie over.
#pragma once

#include "editlist/edit_event.h"

void AttachKeys(EventChain* mainList, EventChain* superimposeList, EditList* editList);
