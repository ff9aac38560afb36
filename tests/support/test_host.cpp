// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The test host: a reset host context around each test, with the module's resources in place.

#include "tests/support/test_host.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "shell/export_request.h"

namespace {

// Gives a test a host in a known state. The constructor resets the host, then sets up folder,
// message capture and resources before it starts the module; the destructor resets the host before
// it deletes the folder.
std::filesystem::path MakeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ex-sony-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    return pattern;
}

}  // namespace

TestHost::TestHost() : dir_(MakeTemporaryFolder()) {
    host::Reset();
    host::SetPreferencesDir(dir_.string());
    // The sink keeps this object's address, which copying would not carry over.
    host::SetMessageSink([this](const host::ShownMessage& m) { printed_.push_back(m); });
    host::RegisterModule(kTestInstance, &XRESOURCES);
    HostSetResourceModule(kTestInstance);
    LibMain(kTestInstance, 0, 0, "");
}

TestHost::~TestHost() {
    host::Reset();
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

::testing::AssertionResult HostBlocksReturned() {
    const host::MemoryStats m = host::Memory();
    if (m.liveBlocks == 0 && m.liveHandles == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << m.liveBlocks << " blocks and " << m.liveHandles
                                         << " handles still live (" << m.liveBytes << " bytes)";
}
