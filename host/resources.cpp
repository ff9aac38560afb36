// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Resource services: registered module tables, the current resource module, typed resources.

#include <algorithm>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

struct ResourceState {
    // The tables are borrowed: nothing here copies or frees them, so each must outlive its
    // registration.
    std::vector<std::pair<int16_t, const ModuleResourceTable*>> modules;  // in registration order
    int16_t current = 0;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

/// The content of a resource: its bytes after the leading zero word.
std::vector<uint8_t> Content(const ModuleResource& resource) {
    // Two bytes or fewer hold no more than the zero word, so the content is empty; a resource of
    // 10 bytes gives 8.
    if (resource.data == nullptr || resource.size <= 2) {
        return {};
    }
    return std::vector<uint8_t>(resource.data + 2, resource.data + resource.size);
}

}  // namespace

namespace host {

void RegisterModule(int16_t instance, const ModuleResourceTable* table) {
    auto& modules = State().modules;
    auto it = std::find_if(modules.begin(), modules.end(),
                           [&](const auto& entry) { return entry.first == instance; });
    // Registering an instance again swaps its table in place, so it keeps its position in the
    // search order of HostGetResource and has just one entry.
    if (it != modules.end()) {
        it->second = table;
    } else {
        modules.emplace_back(instance, table);
    }
}

const ModuleResourceTable* ModuleTable(int16_t instance) {
    for (const auto& [registered, table] : State().modules) {
        if (registered == instance) {
            return table;
        }
    }
    return nullptr;
}

// Looks only in the given instance, whatever module is current. Nullopt means no such resource; an
// empty vector means one without content.
std::optional<std::vector<uint8_t>> ResourceContent(int16_t instance, uint32_t type, int16_t id) {
    const ModuleResource* resource = internal::FindResource(ModuleTable(instance), type, id);
    if (resource == nullptr) {
        return std::nullopt;
    }
    return Content(*resource);
}

namespace internal {

/// Upper-cases the four ASCII letters of a type code, so 'epaR' and 'EPAR' compare equal.
uint32_t FoldTypeCode(uint32_t type) {
    uint32_t folded = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint32_t c = (type >> shift) & 0xFF;
        // Only lower-case letters change: 'e' (0x65) becomes 'E' (0x45), while digits and signs
        // such as '#' stay as they are.
        if (c >= 'a' && c <= 'z') {
            c -= 'a' - 'A';
        }
        folded |= c << shift;
    }
    return folded;
}

void ResetResources() {
    State() = ResourceState{};
}

// Null when the current instance is not registered; FindResource accepts that, so its callers need
// not check first.
const ModuleResourceTable* CurrentTable() {
    return ModuleTable(State().current);
}

// The first match in table order wins, and the result points into the table itself, so it is valid
// only as long as the table is.
const ModuleResource* FindResource(const ModuleResourceTable* table, uint32_t type, int16_t id) {
    if (table == nullptr || table->resources == nullptr) {
        return nullptr;
    }
    const uint32_t wanted = FoldTypeCode(type);
    for (int32_t i = 0; i < table->resourceCount; ++i) {
        const ModuleResource& r = table->resources[i];
        if (r.id == id && FoldTypeCode(r.type) == wanted) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace internal
}  // namespace host

extern "C" {

int16_t HostGetResourceModule(void) {
    return State().current;
}

// The instance is not checked; with an unregistered one, HostGetResource finds resources only in
// the registered modules.
void HostSetResourceModule(int16_t module) {
    State().current = module;
}

HostHandle HostGetResource(uint32_t type, int16_t id) {
    const ModuleResource* found =
        host::internal::FindResource(host::internal::CurrentTable(), type, id);
    // The current module has been searched already and takes precedence; the others follow in
    // registration order until one has the resource.
    for (const auto& [instance, table] : State().modules) {
        if (found != nullptr) {
            break;
        }
        if (instance != State().current) {
            found = host::internal::FindResource(table, type, id);
        }
    }
    if (found == nullptr) {
        return nullptr;
    }
    // The handle gets its own copy of the bytes, so the module can change them without touching
    // the table, and this vector may go away on return.
    const std::vector<uint8_t> content = Content(*found);
    return host::internal::NewContentHandle(content.data(), int32_t(content.size()));
}

// Each HostGetResource makes a separate handle, so releasing one leaves the table and other copies
// of the same resource intact.
void HostReleaseResource(HostHandle resource) {
    HostDisposeHandle(resource);
}

}  // extern "C"
