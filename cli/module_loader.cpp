// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// Loading the export module EX-SONY.so, starting it and registering its resources.
#include "cli/module_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "cli/exit_status.h"
#include "host/host.h"

namespace cli {

namespace {

// Closes the library before throwing, because an exception from the constructor means
// ~LoadedModule does not run. Only for use while the constructor still owns the handle alone.
template <typename T>
T Symbol(void* library, const char* name, const std::string& path) {
    void* found = dlsym(library, name);
    if (found == nullptr) {
        dlclose(library);
        throw UsageError("ex-sony: the module " + path + " has no " + name);
    }
    return reinterpret_cast<T>(found);
}

}  // namespace

std::string ModulePath() {
    // A variable that is set but empty counts as unset.
    if (const char* setting = std::getenv("EXSONY_MODULE"); setting != nullptr && *setting) {
        return setting;
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // A bare name has no slash, so dlopen looks for it along the system's library search path.
        return "EX-SONY.so";
    }
    // Installed, the program is in PREFIX/bin and the module in PREFIX/lib/ex-sony; in the
    // build tree the two lie side by side.
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path installed = folder / ".." / EXSONY_PRIVATE_LIBDIR / "EX-SONY.so";
    if (std::filesystem::exists(installed, error)) {
        return installed.lexically_normal().string();
    }
    return (folder / "EX-SONY.so").string();
}

LoadedModule::LoadedModule(const std::string& path) {
    // RTLD_NOW makes an unresolved function fail here, with a reason to report, rather than in the
    // middle of a command. RTLD_LOCAL keeps the module's symbols from libraries loaded later.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* reason = dlerror();
        throw UsageError("ex-sony: cannot load the module " + path + ": " +
                         (reason != nullptr ? reason : "unknown reason"));
    }
    // Every entry point is looked up before LibMain runs, so a module that lacks one is never
    // started.
    auto libMain = Symbol<LibMainProc>(library_, "LibMain", path);
    entry_.xexport = Symbol<XExportProc>(library_, "XEXPORT", path);
    entry_.resources = Symbol<const ModuleResourceTable*>(library_, "XRESOURCES", path);
    // Only its presence is checked here; the destructor looks it up again to call it.
    Symbol<void*>(library_, "WEP", path);
    // Zero means the module declined to start. It is then closed without a call to WEP, and its
    // resources are not registered.
    if (libMain(kModuleInstance, 0, 0, "") == 0) {
        dlclose(library_);
        throw UsageError("ex-sony: the module " + path + " refused to start");
    }
    entry_.instance = kModuleInstance;
    host::RegisterModule(kModuleInstance, entry_.resources);
}

// WEP has to run before dlclose, which may unmap its code. The pointers in Entry() are not to be
// used after this.
LoadedModule::~LoadedModule() {
    using WepProc = int16_t (*)(int16_t);
    if (auto wep = reinterpret_cast<WepProc>(dlsym(library_, "WEP"))) {
        wep(0);
    }
    dlclose(library_);
}

}  // namespace cli
