// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Number text: decimal digits with a leading minus sign, read back up to the first other character.

#include <cstdint>
#include <cstdio>

#include "host/host.h"

extern "C" {

void HostNumberToString(int32_t number, char* destination) {
    if (destination == nullptr) {
        return;
    }
    // At most 11 characters ("-2147483648") and the zero.
    std::snprintf(destination, 12, "%d", int(number));
}

void HostStringToNumber(const char* text, int32_t* number) {
    if (number == nullptr) {
        return;
    }
    int64_t value = 0;
    bool negative = false;
    if (text != nullptr && (*text == '-' || *text == '+')) {
        negative = *text == '-';
        ++text;
    }
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) {
        // Digits beyond what 32 bits hold keep the value at its limit.
        value = value * 10 + (*text - '0');
        if (value > int64_t(INT32_MAX) + 1) {
            value = int64_t(INT32_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    *number = int32_t(value > INT32_MAX ? INT32_MAX : value);
}

}  // extern "C"
