// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The EDL's byte encoding: upper case, 7-bit, even parity; line ends, indents, leaders.
#include "edl/encoding.h"

#include "shell/host_services.h"

namespace {

/// The parity table of the document being written: locked from LoadParityTable to
/// ReleaseParityTable. Looked up through the handle on every write.
HostHandle gParityTable = nullptr;

/// Resource type 'epaR': the host's resource lookup ignores case and finds EPAR.
constexpr uint32_t kParityType = 0x65706152;
constexpr int16_t kParityId = 4000;

}  // namespace

bool LoadParityTable() {
    HostHandle table = HostGetResource(kParityType, kParityId);
    if (table == nullptr) {
        return false;
    }
    HostLockHandle(table);
    gParityTable = table;
    return true;
}

void ReleaseParityTable() {
    if (gParityTable == nullptr) {
        return;
    }
    HostUnlockHandle(gParityTable);
    HostReleaseResource(gParityTable);
    gParityTable = nullptr;
}

HostHandle CurrentParityTable() {
    return gParityTable;
}

void FoldEdlText(char* text, int16_t length) {
    if (length <= 0) {
        return;
    }
    AnsiUpperBuff(text, static_cast<uint16_t>(length));
    for (int16_t i = 0; i < length; ++i) {
        if (static_cast<uint8_t>(text[i]) >= 0x80) {
            text[i] = '*';
        }
    }
}

int16_t WriteEdlText(HostFile file, int32_t* count, const char* text) {
    if (*count > kMaxEncodedWrite) {
        *count = kMaxEncodedWrite;
    }
    // Nothing to write, or no table to write with (only possible outside a document).
    if (*count <= 0 || gParityTable == nullptr || *gParityTable == nullptr) {
        return 0;
    }
    char work[kMaxEncodedWrite];
    uint8_t output[kMaxEncodedWrite];
    HostCopyBytes(text, work, *count);
    FoldEdlText(work, static_cast<int16_t>(*count));
    const uint8_t* parity = static_cast<const uint8_t*>(*gParityTable);
    for (int32_t i = 0; i < *count; ++i) {
        output[i] = parity[static_cast<uint8_t>(work[i]) & 0x7F];
    }
    return HostWriteFile(file, count, output);
}

void WriteEdlString(HostFile file, const char* text) {
    int32_t count = lstrlen(text);
    WriteEdlText(file, &count, text);
}

void WriteIndent(HostFile file) {
    static const char kIndent[kIndentBytes + 1] = "          ";
    int32_t count = kIndentBytes;
    WriteEdlText(file, &count, kIndent);
}

void WriteLineEnd(HostFile file) {
    static const char kLineEnd[3] = {0x0D, 0x0A, 0x0F};
    int32_t count = 3;
    WriteEdlText(file, &count, kLineEnd);
}

void WriteLeader(HostFile file) {
    static const uint8_t kZeros[kLeaderBytes] = {};
    int32_t count = kLeaderBytes;
    HostWriteFile(file, &count, kZeros);
}

void WriteGroupEnd(HostFile file) {
    static const uint8_t kZero[1] = {0};
    int32_t count = 1;
    HostWriteFile(file, &count, kZero);
}
