/*
 * Refuses every request for a window host, with nullptr and a fixed reason.
 */
#include "platform/sdl/sdl_host.h"

namespace pc {

std::unique_ptr<Host> CreateSdlHost(const Options& /*options*/, std::string& error) {
    error = "this build has no window support";
    return nullptr;
}

}  // namespace pc
