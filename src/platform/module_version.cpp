// The version a module carries (module_version.h), linked into every module.
#include "platform/module_version.h"

extern "C" [[gnu::visibility("default")]] const platform::ModuleVersion tovel_module_version =
    platform::kModuleVersion;
