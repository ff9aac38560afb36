// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A fresh host context for one test: the module registered, messages captured, a temp folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/host.h"

/// The instance handle the test host gives the module.
inline constexpr int16_t kTestInstance = 7;

/// Sets up the host for one test and tears it down again. On construction: the host reset, a
/// fresh temporary folder as the preference folder, shown messages captured instead of
/// printed, the module's resources registered under kTestInstance and made current, and the
/// module started with that instance. On destruction: the host reset and the folder removed.
class TestHost {
  public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    /// The test's own temporary folder.
    const std::filesystem::path& dir() const { return dir_; }
    /// The messages the sink received (the same as host::ShownMessages(), kept here as well).
    const std::vector<host::ShownMessage>& printed() const { return printed_; }

  private:
    std::filesystem::path dir_;
    std::vector<host::ShownMessage> printed_;
};

/// Succeeds when every memory block and handle the host gave out has been given back.
::testing::AssertionResult HostBlocksReturned();
