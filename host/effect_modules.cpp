// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Effect modules: a reference is looked up in the table the document gave; no file is opened.

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

constexpr uint32_t kNameType = TypeCode("TEXT");
constexpr int16_t kNameId = 1000;

struct EffectModuleState {
    std::vector<std::pair<std::string, std::string>> modules;  // module value m is index + 1
    int32_t open = 0;  // the module opened last, 0 when none is open
};

EffectModuleState& State() {
    static EffectModuleState state;
    return state;
}

bool Valid(int32_t module) {
    return module > 0 && module <= int32_t(State().modules.size());
}

}  // namespace

namespace host {

void SetEffectModules(std::map<std::string, std::string> modules) {
    State() = EffectModuleState{};
    for (auto& [reference, name] : modules) {
        State().modules.emplace_back(reference, std::move(name));
    }
}

namespace internal {

void ResetEffectModules() {
    State() = EffectModuleState{};
}

}  // namespace internal
}  // namespace host

extern "C" {

int32_t HostLocateModule(const char* reference, int32_t, int32_t, int32_t, int32_t, int32_t) {
    if (reference == nullptr) {
        return 0;
    }
    const auto& modules = State().modules;
    for (size_t i = 0; i < modules.size(); ++i) {
        if (modules[i].first == reference) {
            return int32_t(i + 1);
        }
    }
    return 0;
}

int16_t HostOpenModuleResources(int32_t module) {
    if (!Valid(module)) {
        return -1;
    }
    State().open = module;
    return 1;
}

void HostCloseModuleResources(int32_t module) {
    if (State().open == module) {
        State().open = 0;
    }
}

HostHandle HostGetModuleResource(uint32_t type, int16_t id) {
    const int32_t open = State().open;
    if (!Valid(open) || host::internal::FoldTypeCode(type) != kNameType || id != kNameId) {
        return nullptr;
    }
    const std::string& name = State().modules[size_t(open - 1)].second;
    // The name resource is the text with its terminating zero.
    return host::internal::NewContentHandle(reinterpret_cast<const uint8_t*>(name.c_str()),
                                            int32_t(name.size() + 1));
}

}  // extern "C"
