// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Timeline documents for tests.

#include "tests/support/documents.h"

#include <cstdio>

#include "host/chunk_tree.h"

namespace {

// Writes a chunk tree as text by recursing depth first, each parent before its children, into one
// list shared by every level. TreeLines starts it at depth 0 and returns an empty list when the
// chunk has no header; LoadTestDocument and DataPath help a test get at its input.
void AddLines(ChunkHandle chunk, int depth, std::vector<std::string>& lines) {
    const uint8_t* header = HostChunkHeader(chunk);
    std::string line(size_t(depth) * 2, ' ');
    line.append(reinterpret_cast<const char*>(header + 8), 4);
    // The key is put together low byte first, so the result does not depend on the machine's byte
    // order: 96 00 00 00 gives 150.
    const auto key = int32_t(uint32_t(header[12]) | uint32_t(header[13]) << 8 |
                             uint32_t(header[14]) << 16 | uint32_t(header[15]) << 24);
    line += " " + std::to_string(key);
    const std::vector<uint8_t> payload = host::ChunkPayload(chunk);
    if (!payload.empty()) {
        line += " |";
        for (uint8_t byte : payload) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", byte);
            line += hex;
        }
    }
    lines.push_back(line);
    for (ChunkHandle child : host::ChildrenOf(chunk)) {
        AddLines(child, depth + 1, lines);
    }
}

}  // namespace

host::Document LoadTestDocument(const std::string& json) {
    return host::ParseDocument(json, "test.json");
}

std::string DataPath(const std::string& relative) {
    return std::string(EXSONY_SOURCE_DIR "/tests/data/") + relative;
}

std::vector<std::string> TreeLines(ChunkHandle chunk) {
    std::vector<std::string> lines;
    if (HostChunkHeader(chunk) != nullptr) {
        AddLines(chunk, 0, lines);
    }
    return lines;
}
