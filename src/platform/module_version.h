// What a module and the program that loads it must agree on before either calls the
// other: the project's version and the revision of the modules' interface. Every module
// exports it (module_version.cpp) and the loader compares it with its own before it looks
// for the module's entry, so that a module of another build is refused with its reason
// rather than called with types it does not share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr const char* kModuleVersionSymbol = "tovel_module_version";
inline constexpr std::size_t kProjectVersionBytes = 32;

// Raised whenever a module's entry, a type it passes or what the program exports to the
// modules (src/app/module_exports.list) changes, so that two builds of one version tell
// their modules apart.
inline constexpr std::int32_t kModuleInterfaceRevision = 1;

// The layout of the exported version, the one thing every version of it keeps.
struct ModuleVersion {
    char project[kProjectVersionBytes];  // the project's version, "1.0.0", NUL-terminated
    std::int32_t interfaceRevision;
};

inline constexpr ModuleVersion kModuleVersion{TOVEL_VERSION, kModuleInterfaceRevision};

}  // namespace platform
