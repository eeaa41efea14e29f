#include "app/outputs.h"

#include <unistd.h>

#include "app/intro_machine.h"
#include "platform/outputs/recorder.h"
#include "platform/outputs/vgm_writer.h"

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
    if (!options.record.empty()) {
        const record::RecorderSettings settings{
            .path = options.record,
            .scale = options.recordScale,
            .progressBar = options.headless && ::isatty(STDERR_FILENO),
            .expectedRunTime = IntroRunTime(),
        };
        auto recorder = record::Recorder::Create(settings, error);
        if (!recorder) return {};
        outputs.push_back(std::move(recorder));
    }
    return outputs;
}

}  // namespace pc
