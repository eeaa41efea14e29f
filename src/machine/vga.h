// The VGA colour table (DAC) with its port protocol: a write index, a read index and a
// component counter that advances the index after every third value. Values are 6 bits.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class Dac {
  public:
    static constexpr int kEntries = 256;
    using Table = std::array<std::uint8_t, kEntries * 3>;

    void SetWriteIndex(std::uint8_t index);
    void SetReadIndex(std::uint8_t index);
    void WriteData(std::uint8_t value);
    std::uint8_t ReadData();

    const Table& table() const { return table_; }
    void Reset();  // a mode set loads the default table; ours is all black

  private:
    Table table_{};
    std::uint8_t writeIndex_ = 0;
    std::uint8_t writeComponent_ = 0;
    std::uint8_t readIndex_ = 0;
    std::uint8_t readComponent_ = 0;
};

// A 6-bit DAC value as an 8-bit colour channel.
constexpr std::uint8_t Expand6To8(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

}  // namespace pc
