// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Loading the export module EX-SONY.so, starting it and registering its resources.
#pragma once

#include <cstdint>
#include <string>

#include "shell/export_request.h"

namespace cli {

/// The instance handle the program gives the module.
constexpr int16_t kModuleInstance = 1;

/// What the program needs of a started module.
struct ModuleEntry {
    XExportProc xexport = nullptr;
    int16_t instance = 0;
    const ModuleResourceTable* resources = nullptr;
};

/// Where the module is loaded from: $EXSONY_MODULE, or EX-SONY.so beside the executable.
std::string ModulePath();

/// The module, loaded and started for the life of the object; unloaded (after WEP) at the end.
class LoadedModule {
  public:
    /// Loads the module at `path`; throws UsageError naming the path and the reason.
    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    const ModuleEntry& Entry() const { return entry_; }

  private:
    void* library_ = nullptr;
    ModuleEntry entry_;
};

}  // namespace cli
