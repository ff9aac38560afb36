// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Audio Follows Video: audio clips that exactly partner video clips join the video edit.
#pragma once

#include "editlist/edit_event.h"

void MergeLinkedAudio(EventChain* audioList, EventChain* videoList, EditList* editList);
