// The files a run writes besides what it shows: recordings chosen on the command line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/machine.h"

namespace pc {

// The observers that write the recordings asked for; empty error on success.
std::vector<std::unique_ptr<MachineObserver>> CreateOutputs(const Options& options,
                                                            std::string& error);

}  // namespace pc
