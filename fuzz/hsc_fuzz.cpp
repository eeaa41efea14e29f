// libFuzzer target: the module player on arbitrary module bytes. The bytes sit in a block
// of exactly their length, so that AddressSanitizer sees any read outside the module, and
// every register written must be one the player has reason to write.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/hsc_player.h"
#include "music/music.h"

namespace {

// Long enough to leave the first pattern at the slowest speed and to fade out fully.
constexpr int kTicks = 3000;
constexpr int kFadeAt = 2900;

class CheckingChip : public tovel::OplChip {
  public:
    void Write(std::uint8_t reg, std::uint8_t value) override {
        const bool known = reg == 0x01 || reg == 0x04 || reg == 0x08 || reg == 0xBD ||
                           (reg >= 0x20 && reg <= 0xF5);
        if (!known) __builtin_trap();
        sum += reg ^ value;
    }
    std::uint32_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!tovel::HscPlayer::Playable(size) || size > tovel::kLargestModuleBytes) return 0;
    const std::vector<std::uint8_t> module(data, data + size);
    CheckingChip chip;
    tovel::HscPlayer player(module, chip);
    player.Start();
    for (int tick = 0; tick < kTicks; ++tick) {
        if (tick == kFadeAt) player.FadeOut();
        player.Tick();
    }
    player.Stop();
    return static_cast<int>(chip.sum & 0);
}
