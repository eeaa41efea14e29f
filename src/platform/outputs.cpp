/*
 * Turns the recording options into observers of the machine. An empty recordOpl and a failed
 * VgmWriter both give an empty list, so error, cleared first, is what can tell the two apart.
 */
#include "platform/outputs.h"

#include "platform/sound/vgm_writer.h"

namespace pc {

std::vector<std::unique_ptr<MachineObserver>> CreateOutputs(const Options& options,
                                                            std::string& error) {
    error.clear();
    std::vector<std::unique_ptr<MachineObserver>> outputs;
    if (!options.recordOpl.empty()) {
        auto vgm = VgmWriter::Create(options.recordOpl, error);
        if (!vgm) return {};
        outputs.push_back(std::move(vgm));
    }
    return outputs;
}

}  // namespace pc
