// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// The Windows text functions the module calls, over Windows-1252 (or a double-byte code page).

#include <cstring>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

int& CurrentCodePage() {
    static int codePage = 1252;
    return codePage;
}

/// Upper case of a Windows-1252 byte: a-z, the accented small letters 0xE0-0xFE (not the
/// division sign 0xF7), and the four small letters whose capitals lie in 0x80-0x9F.
uint8_t Upper(uint8_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return uint8_t(c - 0x20);
    }
    switch (c) {
        case 0x9A:
            return 0x8A;
        case 0x9C:
            return 0x8C;
        case 0x9E:
            return 0x8E;
        case 0xFF:
            return 0x9F;
        default:
            return c;
    }
}

/// Upper() of every byte, made once: the list's every line is put in upper case, and lstrcmpi
/// runs for every reel looked up in it.
struct UpperTable {
    uint8_t of[256];
    UpperTable() {
        for (int c = 0; c < 256; ++c) {
            of[c] = Upper(uint8_t(c));
        }
    }
};

const UpperTable& Uppers() {
    static const UpperTable table;
    return table;
}

}  // namespace

namespace host {

void SetCodePage(int codePage) {
    CurrentCodePage() = codePage;
}

namespace internal {

int CodePage() {
    return CurrentCodePage();
}

void ResetPlatform() {
    CurrentCodePage() = 1252;
}

}  // namespace internal
}  // namespace host

extern "C" {

uint32_t AnsiUpperBuff(char* text, uint16_t length) {
    if (text == nullptr) {
        return 0;
    }
    const uint8_t* upper = Uppers().of;
    for (uint16_t i = 0; i < length; ++i) {
        text[i] = char(upper[uint8_t(text[i])]);
    }
    return length;
}

int16_t lstrcmpi(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const uint8_t*>(a != nullptr ? a : "");
    const auto* y = reinterpret_cast<const uint8_t*>(b != nullptr ? b : "");
    const uint8_t* upper = Uppers().of;
    for (;; ++x, ++y) {
        if (*x == *y) {
            if (*x == 0) {
                return 0;
            }
            continue;
        }
        const uint8_t p = upper[*x], q = upper[*y];
        if (p != q) {
            return p < q ? -1 : 1;
        }
        if (p == 0) {
            return 0;
        }
    }
}

int16_t lstrlen(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const size_t length = strnlen(text, INT16_MAX);
    return int16_t(length);
}

char* lstrcpy(char* destination, const char* source) {
    if (destination == nullptr || source == nullptr) {
        return nullptr;
    }
    return std::strcpy(destination, source);
}

char* lstrcat(char* destination, const char* source) {
    if (destination == nullptr || source == nullptr) {
        return nullptr;
    }
    return std::strcat(destination, source);
}

int16_t IsDBCSLeadByte(uint8_t byte) {
    switch (host::internal::CodePage()) {
        case 932:  // Japanese
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:  // Simplified Chinese
        case 949:  // Korean
        case 950:  // Traditional Chinese
            return byte >= 0x81 && byte <= 0xFE;
        default:
            return 0;
    }
}

void UnlockSegment(int16_t) {}

}  // extern "C"
