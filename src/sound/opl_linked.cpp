// OpenOplEmulator in the page, whose build links the emulator in (nuked_emulator.cpp).
#include "sound/opl_emulator.h"

extern "C" sound::OplEmulator* tovel_create_opl_emulator(int sampleRate);

namespace sound {

std::unique_ptr<OplEmulator> OpenOplEmulator(int sampleRate) {
    return std::unique_ptr<OplEmulator>(tovel_create_opl_emulator(sampleRate));
}

}  // namespace sound
