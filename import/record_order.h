// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Edits of a list checked for record times that run backwards or overlap on a track, and
// put in record order.
#pragma once

#include <string>
#include <vector>

#include "import/programme_edits.h"

namespace cli::importing {

/// The edits in record order. Each edit, in list order, is checked against the edits before
/// it on each of its tracks (picture, A1 to A4): a record in before the previous edit's
/// record in runs backwards, one before its record out overlaps it. Strict, either is an
/// ImportError at the edit's place (naming `file`); lenient, the later edit is kept as the
/// list's own order says and the earlier ones give way where it lies (on the tracks they
/// share), with a warning.
std::vector<Edit> InRecordOrder(std::vector<Edit> edits, bool lenient, const std::string& file,
                                std::vector<std::string>& warnings);

}  // namespace cli::importing
