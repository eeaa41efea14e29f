// The version a module carries (module_version.h), linked into every module.
#include "modules/module_version.h"

extern "C" [[gnu::visibility("default")]] const modules::ModuleVersion tovel_module_version =
    modules::kModuleVersion;
