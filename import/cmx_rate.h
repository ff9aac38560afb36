// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The frame rate a CMX 3600 list is read at when none is given: the list does not state it,
// so it is worked out from the list's time codes.
#pragma once

#include <string>

#include "import/list_rate.h"

namespace cli {

/// The rate of a list: a drop-frame FCM line means 30; otherwise that of its event lines
/// (ChooseListRate), an edit with an M2 line having a speed.
ListRateChoice ChooseCmxRate(const std::string& text);

}  // namespace cli
