// The DAC's port protocol: index, component counter and 6-bit values.
#include "machine/vga.h"

namespace pc {
namespace {
constexpr std::uint8_t kSixBits = 0x3F;
constexpr std::uint8_t kComponents = 3;
}  // namespace

void Dac::SetWriteIndex(std::uint8_t index) {
    writeIndex_ = index;
    writeComponent_ = 0;
}

void Dac::SetReadIndex(std::uint8_t index) {
    readIndex_ = index;
    readComponent_ = 0;
}

void Dac::WriteData(std::uint8_t value) {
    table_[writeIndex_ * kComponents + writeComponent_] = value & kSixBits;
    if (++writeComponent_ == kComponents) {
        writeComponent_ = 0;
        ++writeIndex_;  // wraps from 255 to 0 as the hardware does
    }
}

std::uint8_t Dac::ReadData() {
    const std::uint8_t value = table_[readIndex_ * kComponents + readComponent_];
    if (++readComponent_ == kComponents) {
        readComponent_ = 0;
        ++readIndex_;
    }
    return value;
}

void Dac::Reset() {
    table_.fill(0);
    writeIndex_ = writeComponent_ = readIndex_ = readComponent_ = 0;
}

}  // namespace pc
