#include "platform/outputs.h"

namespace pc {

std::vector<std::unique_ptr<MachineObserver>> CreateOutputs(const Options& /*options*/,
                                                            std::string& error) {
    error.clear();
    std::vector<std::unique_ptr<MachineObserver>> outputs;
    return outputs;
}

}  // namespace pc
