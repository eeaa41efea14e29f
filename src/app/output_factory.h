// The output factory: the files a run writes besides what it shows, the recordings chosen
// on the command line, made as the observers that write them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "machine/machine.h"

namespace app {

// Why the outputs asked for cannot be written; empty when they can. Touches nothing.
std::string CheckOutputs(const Options& options, const std::vector<std::filesystem::path>& inputs);

// The observers that write the recordings asked for; empty error on success. Every target
// is checked first, none may be one of inputs (the files the run reads), and a refusal
// leaves nothing on disk.
std::vector<std::unique_ptr<pc::MachineObserver>> CreateOutputs(
    const Options& options, const std::vector<std::filesystem::path>& inputs, std::string& error);

}  // namespace app
