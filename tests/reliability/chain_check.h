// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Checks every chain of an edit list store: links that agree both ways, every element a
// record of the store's own blocks, no record on two chains, every walk back at its head.
//
// The programs that use it are linked with the store's disposal and the document writer
// wrapped (-Wl,--wrap), so the check runs on every build just before the list is written
// and just before the store is given back.
#pragma once

#include <string>
#include <vector>

#include "editlist/edit_event.h"

namespace fuzzing {

/// The faults of the store's chains, one text each; empty when every chain is sound.
std::vector<std::string> CheckChains(EditList* editList);

/// What the wrapped calls found since the last ResetChainChecks().
struct ChainChecks {
    int checks = 0;  // stores checked (before writing and before disposal)
    std::vector<std::string> faults;
};
const ChainChecks& ChainCheckResults();
void ResetChainChecks();

}  // namespace fuzzing
