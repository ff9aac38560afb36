// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Resource services over small tables made here: lookup order, type case, strings, effect modules.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/support/test_host.h"

namespace {

// Builds two small module tables and checks how resources, indexed strings and effect module names
// are found. The fixture registers the tables under two instance numbers and makes the first
// current; that current module is shared state which steers HostGetResource() and
// HostGetIndexedString(), so tests switch it as they go. A resource handle counts as live until
// HostReleaseResource(). Effect modules follow a path of their own: references are listed,
// located, opened, and only then asked for a name.
constexpr int16_t kFirst = 20, kSecond = 21;

// Every resource is stored as a zero word followed by its content.
const uint8_t kMapFirst[] = {0,   0, 2,    0,    0x9F, 0x0F,
                             100, 0, 0xA2, 0x0F, 103,  0};  // 3999→100, 4002→103
const uint8_t kParityFirst[] = {0, 0, 0x00, 0x81, 0x82};
// After the zero word comes the number of pairs, here 1, then the pair itself, low byte first:
// 0x9F, 0x0F is 0x0F9F = 3999, mapped to 200.
const uint8_t kMapSecond[] = {0, 0, 1, 0, 0x9F, 0x0F, 200, 0};  // 3999→200
const uint8_t kParitySecond[] = {0, 0, 0xAA};
const uint8_t kOnlySecond[] = {0, 0, 'o', 'k'};
// Nothing follows the zero word, so this resource exists with empty content, which is different
// from not being found.
const uint8_t kEmpty[] = {0, 0};

// The sizes include the leading zero word.
const ModuleResource kResourcesFirst[] = {
    {TypeCode("STR#"), 1000, kMapFirst, sizeof kMapFirst},
    {TypeCode("EPAR"), 4000, kParityFirst, sizeof kParityFirst},
    {TypeCode("NONE"), 1, kEmpty, sizeof kEmpty},
};
// A string's id is the mapped list value times 100 plus the item. List 3999 maps to 100, so item 1
// is 10001; list 4002 maps to 103, so item 18 is 10318.
const ModuleString kStringsFirst[] = {
    {10001, "Save EDL as:"}, {10002, ".EDL"}, {10318, "VA1"}, {10320, "VA1A2"}};
// The counts must match the arrays they stand before, since the pointers carry no length.
const ModuleResourceTable kTableFirst{3, kResourcesFirst, 4, kStringsFirst, 0, nullptr};

const ModuleResource kResourcesSecond[] = {
    {TypeCode("STR#"), 1000, kMapSecond, sizeof kMapSecond},
    {TypeCode("EPAR"), 4000, kParitySecond, sizeof kParitySecond},
    {TypeCode("ONLY"), 5, kOnlySecond, sizeof kOnlySecond},
};
const ModuleString kStringsSecond[] = {{20001, "second"}};
const ModuleResourceTable kTableSecond{3, kResourcesSecond, 1, kStringsSecond, 0, nullptr};

/// The first `n` bytes of a resource handle, given back at once; the handle counts as live
/// while it is held.
std::vector<uint8_t> Fetch(uint32_t type, int16_t id, size_t n) {
    HostHandle handle = HostGetResource(type, id);
    if (handle == nullptr) {
        // ADD_FAILURE() is used because the fatal assertions can only return from functions with a
        // void result.
        ADD_FAILURE() << "no resource " << std::hex << type << std::dec << " " << id;
        return {};
    }
    // Exactly one live handle is expected, so a caller must not hold another while calling this.
    EXPECT_EQ(host::Memory().liveHandles, 1);
    const auto* data = static_cast<const uint8_t*>(HostLockHandle(handle));
    // Copied out before the handle is released. The caller must keep n within the size of the
    // content.
    std::vector<uint8_t> bytes(data, data + n);
    HostUnlockHandle(handle);
    HostReleaseResource(handle);
    return bytes;
}

// The host is a member, so it is constructed before SetUp() registers the tables. GoogleTest
// builds a new fixture for each test, so a changed current module does not carry over.
class HostResources : public ::testing::Test {
  protected:
    void SetUp() override {
        host::RegisterModule(kFirst, &kTableFirst);
        host::RegisterModule(kSecond, &kTableSecond);
        HostSetResourceModule(kFirst);
    }
    TestHost host_;
};

TEST_F(HostResources, SearchesTheCurrentModuleFirstThenTheOthers) {
    EXPECT_EQ(HostGetResourceModule(), kFirst);
    // Both tables hold this type and id with different bytes, so the content shows which module
    // answered.
    EXPECT_EQ(Fetch(TypeCode("EPAR"), 4000, 3), (std::vector<uint8_t>{0x00, 0x81, 0x82}));
    HostSetResourceModule(kSecond);
    EXPECT_EQ(Fetch(TypeCode("EPAR"), 4000, 1), (std::vector<uint8_t>{0xAA}));
    HostSetResourceModule(kFirst);
    // Only the second table has this one; it is found although the first module is current.
    HostHandle other = HostGetResource(TypeCode("ONLY"), 5);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(std::memcmp(*other, "ok", 2), 0);
    HostReleaseResource(other);
    EXPECT_EQ(HostGetResource(TypeCode("EPAR"), 4001), nullptr);
    EXPECT_EQ(HostGetResource(TypeCode("NOPE"), 1), nullptr);
    EXPECT_TRUE(HostBlocksReturned());
}

TEST_F(HostResources, ComparesTypeCodesWithoutRegardToCase) {
    // The first letter sits in the highest byte: 0x65 is 'e' and 0x52 is 'R'.
    EXPECT_EQ(0x65706152u, TypeCode("epaR"));
    for (const uint32_t type : {TypeCode("epaR"), TypeCode("EPAR"), TypeCode("epar")}) {
        HostHandle handle = HostGetResource(type, 4000);
        ASSERT_NE(handle, nullptr) << std::hex << type;
        // Offset 1 is 0x81 because the data starts after the stored zero word.
        EXPECT_EQ(static_cast<uint8_t*>(HostLockHandle(handle))[1], 0x81);
        HostReleaseResource(handle);
    }
    EXPECT_EQ(host::ResourceContent(kFirst, TypeCode("epaR"), 4000),
              (std::vector<uint8_t>{0x00, 0x81, 0x82}));
    // Unlike HostGetResource(), this looks only in the module named and does not go on to the
    // others.
    EXPECT_EQ(host::ResourceContent(kFirst, TypeCode("ONLY"), 5), std::nullopt);  // other module
    EXPECT_EQ(host::ResourceContent(kFirst, TypeCode("NONE"), 1), std::vector<uint8_t>{});
    EXPECT_TRUE(HostBlocksReturned());
}

TEST_F(HostResources, AResourceIsALiveHandleUntilReleased) {
    HostHandle handle = HostGetResource(TypeCode("EPAR"), 4000);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(HostBlocksReturned());
    EXPECT_EQ(host::Memory().requests, 0);  // the module asked for no memory
    HostReleaseResource(handle);
    EXPECT_TRUE(HostBlocksReturned());
    // The refusal controls are for the module's own requests.
    host::RefuseRequest(1);
    handle = HostGetResource(TypeCode("EPAR"), 4000);
    EXPECT_NE(handle, nullptr);
    HostReleaseResource(handle);
}

TEST_F(HostResources, IndexedStringsFollowTheCurrentModulesListMap) {
    struct Case {
        int16_t module, list, item;
        const char* text;
    };
    // The empty results come from different gaps: item 19 would be string 10319, which is not in
    // the table, list 4001 is not in the map, and module 99 is not registered. The second module's
    // map lacks list 4002, and the first module's map is not tried instead.
    const Case cases[] = {
        {kFirst, 3999, 1, "Save EDL as:"}, {kFirst, 3999, 2, ".EDL"}, {kFirst, 4002, 18, "VA1"},
        {kFirst, 4002, 20, "VA1A2"},       {kFirst, 4002, 19, ""},    {kFirst, 4001, 1, ""},
        {kSecond, 3999, 1, "second"},      {kSecond, 4002, 18, ""},   {99, 3999, 1, ""},
    };
    for (const Case& c : cases) {
        HostSetResourceModule(c.module);
        char text[256];
        // With the buffer filled, an empty result passes only if a terminator is actually written.
        std::memset(text, '#', sizeof text);
        HostGetIndexedString(text, c.list, c.item);
        EXPECT_STREQ(text, c.text) << c.module << " " << c.list << " " << c.item;
    }
}

TEST_F(HostResources, RegisteringAnInstanceAgainReplacesItsTable) {
    EXPECT_EQ(host::ModuleTable(kFirst), &kTableFirst);
    EXPECT_EQ(host::ModuleTable(99), nullptr);
    host::RegisterModule(kFirst, &kTableSecond);
    EXPECT_EQ(host::ModuleTable(kFirst), &kTableSecond);
    char text[32];
    // Instance 20 is still current but now reads the second table: 3999 maps to 200, and item 1 is
    // string 20001.
    HostGetIndexedString(text, 3999, 1);
    EXPECT_STREQ(text, "second");
}

TEST_F(HostResources, TheModulesOwnTableServesItsStringsAndParityTable) {
    HostSetResourceModule(kTestInstance);
    char text[256];
    HostGetIndexedString(text, 4002, 18);
    EXPECT_STREQ(text, "VA1");
    HostGetIndexedString(text, 4005, 4);
    EXPECT_STREQ(text, "None");
    const auto parity = host::ResourceContent(kTestInstance, 0x65706152, 4000);
    ASSERT_TRUE(parity.has_value());
    ASSERT_EQ(parity->size(), 128u);
    // 0x41 has two bits set and stays as it is; 0x43 has three, so the top bit is added to make
    // the count even, giving 0xC3.
    EXPECT_EQ((*parity)[0x41], 0x41);
    EXPECT_EQ((*parity)[0x43], 0xC3);
}

TEST(HostEffectModules, LocatesListedReferencesOnlyAndServesTheirNames) {
    TestHost h;
    // A file that exists under a reference the document does not list is not looked at.
    std::ofstream(h.dir() / "UNLISTED.FX") << "name";
    host::SetEffectModules({{"XFADE.FX", "Cross Dissolve"}, {"WIPE.FX", "Clock Wipe"}});
    const int32_t xfade = HostLocateModule("XFADE.FX", 0, 0, 0, 0, 0);
    const int32_t wipe = HostLocateModule("WIPE.FX", 0, 0, 0, 0, 0);
    EXPECT_GT(xfade, 0);
    EXPECT_GT(wipe, 0);
    EXPECT_NE(xfade, wipe);
    // References are compared with regard to case, although type codes are not. Zero means the
    // module was not located.
    EXPECT_EQ(HostLocateModule("xfade.fx", 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(HostLocateModule((h.dir() / "UNLISTED.FX").c_str(), 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(HostLocateModule(nullptr, 0, 0, 0, 0, 0), 0);
    // Neither 0 nor 99 came from a successful locate, so opening them fails with -1.
    EXPECT_EQ(HostOpenModuleResources(0), -1);
    EXPECT_EQ(HostOpenModuleResources(99), -1);
    EXPECT_EQ(HostGetModuleResource(TypeCode("TEXT"), 1000), nullptr);  // nothing open

    ASSERT_GT(HostOpenModuleResources(wipe), 0);
    ASSERT_GT(HostOpenModuleResources(xfade), 0);  // the one opened last answers
    // Resource 1000 of type TEXT holds the module's listed name, ending in a zero byte. The type
    // is matched here in lower case.
    HostHandle name = HostGetModuleResource(TypeCode("text"), 1000);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(static_cast<const char*>(HostLockHandle(name)), "Cross Dissolve");
    EXPECT_EQ(HostGetPointerSize(*name), 0);  // a handle's data is not a pointer block
    HostReleaseResource(name);
    EXPECT_EQ(HostGetModuleResource(TypeCode("TEXT"), 1001), nullptr);
    EXPECT_EQ(HostGetModuleResource(TypeCode("ICON"), 1000), nullptr);
    // Closing the module opened last does not bring back the one opened before it: wipe was never
    // closed, yet nothing answers now.
    HostCloseModuleResources(xfade);
    EXPECT_EQ(HostGetModuleResource(TypeCode("TEXT"), 1000), nullptr);
    EXPECT_TRUE(HostBlocksReturned());
}

}  // namespace
