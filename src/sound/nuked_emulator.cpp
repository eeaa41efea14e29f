// libadplug's Nuked OPL3 core as the OplEmulator, and the chip module's entry. The core is
// driven through its C interface as libadplug's own CNemuopl drives it (a zeroed chip,
// reset at the rate; every write buffered, on the first chip; the stream generated), with
// the chip's state held here, so that it can be kept and put back.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sound/opl_emulator.h"

// The core is C, and its header says nothing of it.
extern "C" {
#include <adplug/nukedopl.h>
}

namespace sound {
namespace {

static_assert(std::is_trivially_copyable_v<opl3_chip>);

constexpr int kRegisterMask = 0xFFFF;
constexpr int kValueMask = 0xFF;

// The chip's pointers all point into the chip itself (its slots, channels and constant
// zero) or nowhere (a channel without a 4-operator pair): as offsets from its start, one
// more than the offset for a pointer that points, its state is plain bytes that fit any
// chip.
template <typename Visit>
void ForEachPointer(opl3_chip& chip, Visit visit) {
    for (opl3_slot& slot : chip.slot) {
        visit(slot.channel);
        visit(slot.chip);
        visit(slot.mod);
        visit(slot.trem);
    }
    for (opl3_channel& channel : chip.channel) {
        for (opl3_slot*& slot : channel.slots) visit(slot);
        visit(channel.pair);
        visit(channel.chip);
        for (Bit16s*& out : channel.out) visit(out);
    }
}

class NukedEmulator final : public OplEmulator {
  public:
    explicit NukedEmulator(int sampleRate) : rate_(sampleRate) {
        std::memset(&chip_, 0, sizeof chip_);
        OPL3_Reset(&chip_, static_cast<Bit32u>(rate_));
        OPL3_Reset(&chip_, static_cast<Bit32u>(rate_));  // CNemuopl's init() after its making
    }
    void Write(int reg, int value) override {
        OPL3_WriteRegBuffered(&chip_, static_cast<Bit16u>(reg & kRegisterMask),
                              static_cast<Bit8u>(value & kValueMask));
    }
    void Render(std::int16_t* pairs, int count) override {
        OPL3_GenerateStream(&chip_, pairs, static_cast<Bit32u>(count));
    }

    void SaveState(std::vector<std::uint8_t>& state) const override {
        opl3_chip copy;
        std::memcpy(&copy, &chip_, sizeof copy);
        const auto base = reinterpret_cast<std::uintptr_t>(&chip_);
        ForEachPointer(copy, [base](auto*& pointer) {
            if (!pointer) return;
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
                reinterpret_cast<std::uintptr_t>(pointer) - base + 1);
        });
        state.resize(sizeof copy);
        std::memcpy(state.data(), &copy, sizeof copy);
    }

    bool LoadState(std::span<const std::uint8_t> state) override {
        if (state.size() != sizeof chip_) return false;
        std::memcpy(&chip_, state.data(), sizeof chip_);
        const auto base = reinterpret_cast<std::uintptr_t>(&chip_);
        ForEachPointer(chip_, [base](auto*& pointer) {
            if (!pointer) return;
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
                reinterpret_cast<std::uintptr_t>(pointer) + base - 1);
        });
        return true;
    }

  private:
    int rate_;
    opl3_chip chip_;
};

}  // namespace
}  // namespace sound

// The module's entry, looked up by name (kCreateOplEmulatorSymbol) by the program; the page
// calls it directly (opl_linked.cpp).
extern "C" [[gnu::visibility("default")]] sound::OplEmulator* tovel_create_opl_emulator(
    int sampleRate) {
    return new sound::NukedEmulator(sampleRate);
}
