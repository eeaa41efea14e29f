// libadplug's Nuked OPL3 core as the OplEmulator, and the chip module's entry. The core is
// driven through its C interface as libadplug's own CNemuopl drives it (a zeroed chip,
// reset at the rate; every write buffered, on the first chip; the stream generated), with
// the chip's state held here, so that it can be kept and put back.
#include <cstddef>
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

// A write waiting in the core's buffer has this bit set in its register until it is made.
constexpr Bit16u kWaitingMark = 0x200;
using BufferPlace = std::uint16_t;
static_assert(OPL_WRITEBUF_SIZE <= 1 << 16);
// A state's bytes: the chip's up to its write buffer, then a place and an entry per write
// still waiting.
constexpr std::size_t kHeadBytes = offsetof(opl3_chip, writebuf);
constexpr std::size_t kEntryBytes = sizeof(BufferPlace) + sizeof(opl3_writebuf);

template <typename Plain>
void AppendPlain(const Plain& value, std::vector<std::uint8_t>& bytes) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), from, from + sizeof value);
}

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

    // The chip's bytes before its write buffer, then only the buffer's entries still
    // waiting (their register marked), each after its place: the rest of the buffer is
    // writes made already, which the core never reads again, and four fifths of the chip.
    // Put back, those places are zero, which the core takes as made as well.
    void SaveState(std::vector<std::uint8_t>& state) const override {
        opl3_chip copy;
        std::memcpy(&copy, &chip_, sizeof copy);
        const auto base = reinterpret_cast<std::uintptr_t>(&chip_);
        ForEachPointer(copy, [base](auto*& pointer) {
            if (!pointer) return;
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
                reinterpret_cast<std::uintptr_t>(pointer) - base + 1);
        });
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&copy);
        state.assign(bytes, bytes + kHeadBytes);
        for (BufferPlace place = 0; place < OPL_WRITEBUF_SIZE; ++place) {
            const opl3_writebuf& entry = copy.writebuf[place];
            if (!(entry.reg & kWaitingMark)) continue;
            AppendPlain(place, state);
            AppendPlain(entry, state);
        }
    }

    bool LoadState(std::span<const std::uint8_t> state) override {
        if (state.size() < kHeadBytes || (state.size() - kHeadBytes) % kEntryBytes != 0)
            return false;
        opl3_chip loaded;
        std::memset(&loaded, 0, sizeof loaded);
        std::memcpy(&loaded, state.data(), kHeadBytes);
        for (std::size_t at = kHeadBytes; at < state.size(); at += kEntryBytes) {
            BufferPlace place = 0;
            std::memcpy(&place, state.data() + at, sizeof place);
            if (place >= OPL_WRITEBUF_SIZE) return false;
            std::memcpy(&loaded.writebuf[place], state.data() + at + sizeof place,
                        sizeof(opl3_writebuf));
        }
        std::memcpy(&chip_, &loaded, sizeof chip_);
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
