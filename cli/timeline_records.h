// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Whether a loaded timeline has anything to export.
#pragma once

#include "document/loader.h"

namespace cli {

/// Whether some track of the timeline other than the transition track has a record: a
/// timeline without one yields no event, and its list would be empty.
bool HasRecords(const host::Document& document);

}  // namespace cli
