// The window host: the intro in real time, in a window with sound.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/options.h"

namespace pc {

// nullptr, with the reason in error, when no window can be opened.
std::unique_ptr<Host> CreateSdlHost(const Options& options, std::string& error);

}  // namespace pc
