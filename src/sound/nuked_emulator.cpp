// libadplug's Nuked OPL3 core as the OplEmulator, and the chip module's entry.
#include <adplug/nemuopl.h>

#include "sound/opl_emulator.h"

namespace sound {
namespace {

class NukedEmulator final : public OplEmulator {
  public:
    explicit NukedEmulator(int sampleRate) : chip_(sampleRate) { chip_.init(); }
    void Write(int reg, int value) override { chip_.write(reg, value); }
    void Render(std::int16_t* pairs, int count) override { chip_.update(pairs, count); }

  private:
    CNemuopl chip_;
};

}  // namespace
}  // namespace sound

// The module's entry, looked up by name (kCreateOplEmulatorSymbol) by the program; the page
// calls it directly (opl_linked.cpp).
extern "C" [[gnu::visibility("default")]] sound::OplEmulator* tovel_create_opl_emulator(
    int sampleRate) {
    return new sound::NukedEmulator(sampleRate);
}
