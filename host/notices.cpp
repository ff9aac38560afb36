// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Notices from the module: recorded in order and handed to the program's handler.

#include <utility>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

struct NoticeState {
    std::vector<host::Notice> notices;
    std::function<void(const host::Notice&)> handler;
};

NoticeState& State() {
    static NoticeState state;
    return state;
}

}  // namespace

namespace host {

std::vector<Notice> Notices() {
    return State().notices;
}

void SetNoticeHandler(std::function<void(const Notice&)> handler) {
    State().handler = std::move(handler);
}

namespace internal {

void ResetNotices() {
    State() = NoticeState{};
}

}  // namespace internal
}  // namespace host

extern "C" int16_t HostNotify(uint32_t code, int16_t document, uint32_t count, const char* path,
                              int16_t) {
    // Only 'EDLX' and 'EDLP' give the two numbers a meaning; 'EDLE' passes its own code as the
    // count.
    const bool counted = code == 0x45444C58 || code == 0x45444C50;  // 'EDLX', 'EDLP'
    const host::Notice notice{code, path == nullptr ? std::string() : path, counted ? count : 0,
                              counted ? document : int16_t(0)};
    State().notices.push_back(notice);
    if (State().handler) {
        State().handler(notice);
    }
    return 0;
}
