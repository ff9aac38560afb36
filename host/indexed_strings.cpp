// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Indexed strings: item i of list L is string 100 x B + i, B being L's block in the STR# 1000 map.

#include <cstring>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

constexpr uint32_t kStringListMap = TypeCode("STR#");
constexpr int16_t kStringListMapId = 1000;

int16_t ReadWord(const uint8_t* bytes) {
    return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

/// The string-table block of a list in the current module's map, or -1 when it is not mapped.
int32_t BlockOf(const ModuleResource& map, int16_t list) {
    if (map.data == nullptr || map.size < 4) {
        return -1;
    }
    const uint8_t* content = map.data + 2;  // after the leading zero word
    const int32_t available = (map.size - 4) / 4;
    const int32_t count = ReadWord(content);
    for (int32_t i = 0; i < count && i < available; ++i) {
        const uint8_t* pair = content + 2 + 4 * i;
        if (ReadWord(pair) == list) {
            return ReadWord(pair + 2);
        }
    }
    return -1;
}

}  // namespace

namespace host::internal {

std::string IndexedString(int16_t list, int16_t item) {
    const ModuleResourceTable* table = CurrentTable();
    const ModuleResource* map = FindResource(table, kStringListMap, kStringListMapId);
    if (map == nullptr || table->strings == nullptr) {
        return {};
    }
    const int32_t block = BlockOf(*map, list);
    if (block < 0) {
        return {};
    }
    const int32_t id = 100 * block + item;
    for (int32_t i = 0; i < table->stringCount; ++i) {
        const ModuleString& s = table->strings[i];
        if (s.id == id && s.text != nullptr) {
            return s.text;
        }
    }
    return {};
}

}  // namespace host::internal

extern "C" void HostGetIndexedString(char* destination, int16_t list, int16_t item) {
    if (destination == nullptr) {
        return;
    }
    const std::string text = host::internal::IndexedString(list, item);
    std::memcpy(destination, text.c_str(), text.size() + 1);
}
