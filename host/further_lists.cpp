// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Further lists: how many lists of at most 999 events the host takes for one document.

#include "host/host.h"
#include "host/services_internal.h"

namespace {

int16_t& MostLists() {
    static int16_t most = 1;
    return most;
}

}  // namespace

namespace host {

void SetMostLists(int16_t lists) {
    MostLists() = lists < 1 ? int16_t(1) : lists;
}

int16_t MostListsTaken() {
    return MostLists();
}

namespace internal {

void ResetFurtherLists() {
    MostLists() = 1;
}

}  // namespace internal
}  // namespace host

extern "C" int16_t HostTakesFurtherList(int16_t, int16_t list) {
    // After a failed write nothing more is started: the lists already complete stay as they are.
    if (!host::WriteFailure().empty()) {
        return 0;
    }
    return list >= 2 && list <= MostLists() ? 1 : 0;
}
