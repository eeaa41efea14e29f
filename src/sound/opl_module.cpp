// OpenOplEmulator in the native program: loads the chip's emulator, the module
// tovel-chip.so, with the first renderer (platform/module_loader.h).
#include <string>

#include "platform/module_loader.h"
#include "sound/opl_emulator.h"

#ifndef TOVEL_CHIP_MODULE
#define TOVEL_CHIP_MODULE "tovel-chip.so"
#endif

namespace sound {

std::unique_ptr<OplEmulator> OpenOplEmulator(int sampleRate) {
    static constexpr platform::Module kChipModule{TOVEL_CHIP_MODULE, "chip",
                                                  kCreateOplEmulatorSymbol};
    std::string error;
    auto* create = platform::LoadEntry<CreateOplEmulatorFunction>(kChipModule, error);
    if (!create) throw ChipUnavailable(error);
    return std::unique_ptr<OplEmulator>(create(sampleRate));
}

}  // namespace sound
