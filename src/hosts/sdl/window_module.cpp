// CreateSdlHost in the program: loads the window, the module tovel-window.so, when a
// window is asked for (platform/module_loader.h) and opens it there.
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "platform/module_loader.h"

#ifndef TOVEL_WINDOW_MODULE
#define TOVEL_WINDOW_MODULE "tovel-window.so"
#endif

namespace hosts {

std::unique_ptr<pc::Host> CreateSdlHost(const SdlOptions& options, std::string& error) {
    static constexpr platform::Module kWindowModule{TOVEL_WINDOW_MODULE, "window",
                                                    kCreateSdlHostSymbol};
    auto* create = platform::LoadEntry<CreateSdlHostFunction>(kWindowModule, error);
    if (!create) return nullptr;
    return std::unique_ptr<pc::Host>(create(options, error));
}

}  // namespace hosts
