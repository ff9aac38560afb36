// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The module's custom resources: stored with a leading zero word, content exact.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "shell/export_request.h"
#include "shell/host_services.h"
#include "tests/support/test_host.h"

namespace {

/// The type code of four characters, the first in the most significant byte.
uint32_t Code(const char* type) {
    // Each character goes through uint8_t before it is widened, so that a byte above 0x7F cannot
    // sign-extend into the bits of the characters before it. "TYPE" gives 0x54595045.
    return uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
           uint32_t(uint8_t(type[2])) << 8 | uint32_t(uint8_t(type[3]));
}

// Searches the table in order and returns the first entry that matches both type and id; ids
// repeat across types (1000 is used by several), so neither is enough alone. The result points
// into XRESOURCES, and null means no match, so callers assert before they read it.
const ModuleResource* FindResource(uint32_t type, int16_t id) {
    for (int32_t i = 0; i < XRESOURCES.resourceCount; ++i) {
        const ModuleResource& resource = XRESOURCES.resources[i];
        if (resource.type == type && resource.id == id) {
            return &resource;
        }
    }
    return nullptr;
}

// One expected resource. The content is what follows the zero word, so it compares directly with
// what the host hands out.
struct CustomResource {
    const char* type;
    int16_t id;
    std::vector<uint8_t> content;
};

// The size is explicit so that a terminating zero can be part of the content: "&Sony BVE EDL" has
// 13 characters and is taken with 14 bytes.
std::vector<uint8_t> Bytes(const char* text, size_t size) {
    return std::vector<uint8_t>(text, text + size);
}

const std::vector<CustomResource>& CustomResources() {
    static const std::vector<CustomResource> resources = {
        {"TYPE", 1000, {0x4D, 0x70, 0x78, 0x45}},
        {"TEXT", 1000, Bytes("&Sony BVE EDL", 14)},
        {"STR#", 1000, {0x07, 0x00, 0x9F, 0x0F, 0x64, 0x00, 0xA0, 0x0F, 0x65, 0x00,
                        0xA1, 0x0F, 0x66, 0x00, 0xA2, 0x0F, 0x67, 0x00, 0xA3, 0x0F,
                        0x68, 0x00, 0xA4, 0x0F, 0x69, 0x00, 0xA5, 0x0F, 0x6A, 0x00}},
        {"FLAG", 1000, {0x00, 0x20}},
        {"XHLP", 1000, {0x20, 0x03, 0x65, 0x06}},
        {"EXVS", 1000, {0x02, 0x00}},
    };
    return resources;
}

TEST(CustomResources, ContentFollowsALeadingZeroWord) {
    for (const CustomResource& expected : CustomResources()) {
        const ModuleResource* resource = FindResource(Code(expected.type), expected.id);
        ASSERT_NE(resource, nullptr) << expected.type;
        // The stored size counts the zero word too: the 4 bytes of TYPE are stored as 6. This is
        // an assertion because the reads below rely on the length.
        ASSERT_EQ(resource->size, int32_t(expected.content.size() + 2)) << expected.type;
        EXPECT_EQ(resource->data[0], 0) << expected.type;
        EXPECT_EQ(resource->data[1], 0) << expected.type;
        std::vector<uint8_t> content(resource->data + 2, resource->data + resource->size);
        EXPECT_EQ(content, expected.content) << expected.type;
    }
}

TEST(CustomResources, HostHandsOutTheContentWithoutTheZeroWord) {
    TestHost host;
    for (const CustomResource& expected : CustomResources()) {
        auto content = host::ResourceContent(kTestInstance, Code(expected.type), expected.id);
        ASSERT_TRUE(content.has_value()) << expected.type;
        EXPECT_EQ(*content, expected.content) << expected.type;
    }
    auto parity = host::ResourceContent(kTestInstance, TypeCode("EPAR"), 4000);
    ASSERT_TRUE(parity.has_value());
    EXPECT_EQ(parity->size(), 128u);
}

TEST(CustomResources, ListMapAndCommandNameAsTheHostReadsThem) {
    const ModuleResource* map = FindResource(TypeCode("STR#"), 1000);
    ASSERT_NE(map, nullptr);
    const int16_t kMap[7][2] = {{3999, 100}, {4000, 101}, {4001, 102}, {4002, 103},
                                {4003, 104}, {4004, 105}, {4005, 106}};
    // Index 0 is the first word after the zero word, low byte first: 0x9F, 0x0F at index 1 reads
    // as 0x0F9F, which is 3999.
    auto word = [&](int index) {
        return int16_t(map->data[2 + 2 * index] | map->data[3 + 2 * index] << 8);
    };
    ASSERT_EQ(word(0), 7);
    // Word 0 holds the number of pairs, so pair i sits at words 1 + 2i and 2 + 2i; the last, i =
    // 6, uses words 13 and 14.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(word(1 + 2 * i), kMap[i][0]);
        EXPECT_EQ(word(2 + 2 * i), kMap[i][1]);
    }
    const ModuleResource* type = FindResource(TypeCode("TYPE"), 1000);
    ASSERT_NE(type, nullptr);
    uint32_t code = 0;
    // Copied rather than cast, because data + 2 need not be aligned for a 32-bit read. The bytes
    // 4D 70 78 45 give 0x4578704D on a little-endian machine.
    std::memcpy(&code, type->data + 2, 4);
    EXPECT_EQ(code, 0x4578704Du);
}

TEST(ParityTable, EveryEntryIsItsIndexWithEvenParity) {
    TestHost host;
    // The writer asks for 'epaR'; the host's lookup ignores case.
    HostHandle table = HostGetResource(0x65706152, 4000);
    ASSERT_NE(table, nullptr);
    const auto* entries = static_cast<const uint8_t*>(HostLockHandle(table));
    for (int c = 0; c < 128; ++c) {
        uint8_t entry = entries[c];
        EXPECT_EQ(entry & 0x7F, c) << "entry " << c;
        EXPECT_EQ(std::popcount(unsigned(entry)) % 2, 0) << "entry " << c;
        // Bit 7 makes up for an odd count in the low seven bits: 0x01 has one bit set and becomes
        // 0x81, while 0x0F has four and stays 0x0F.
        EXPECT_EQ((entry & 0x80) != 0, std::popcount(unsigned(c)) % 2 == 1) << "entry " << c;
    }
    struct Telling {
        int index;
        uint8_t entry;
    };
    // Entries written out by hand, so the table is also checked without popcount; 0x43 has three
    // bits set and so must be 0xC3.
    const Telling kTelling[] = {{0x00, 0x00}, {0x01, 0x81}, {0x0A, 0x0A}, {0x0D, 0x8D},
                                {0x0F, 0x0F}, {0x20, 0xA0}, {0x2A, 0xAA}, {0x30, 0x30},
                                {0x31, 0xB1}, {0x41, 0x41}, {0x43, 0xC3}, {0x7F, 0xFF}};
    for (const Telling& t : kTelling) {
        EXPECT_EQ(entries[t.index], t.entry) << "entry " << t.index;
    }
    // The entries pointer belongs to the locked handle, so the reads come before this. Unlock and
    // release must both precede the check that the blocks were returned.
    HostUnlockHandle(table);
    HostReleaseResource(table);
    EXPECT_TRUE(HostBlocksReturned());
}

}  // namespace
