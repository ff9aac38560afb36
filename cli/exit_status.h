// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The program's exit statuses.
#pragma once

#include <stdexcept>

namespace cli {

enum ExitStatus : int {
    kExitWritten = 0,    // every file was written
    kExitRefused = 1,    // cancelled, or a file could not be created or written
    kExitUsage = 2,      // a usage or input error
    kExitShortened = 3,  // written, but a list longer than 999 events lost the rest
};

/// A usage or input error found by the program itself; its text is the whole message.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace cli
