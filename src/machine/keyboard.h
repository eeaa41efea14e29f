// The keyboard as the program sees it: the controller's data port 60h holding the last scan
// code received, and the BIOS keystroke queue of 16 entries (a full queue drops the key).
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

// PC scan code set 1: a release is the make code with bit 7 set.
inline constexpr std::uint8_t kScanReleaseBit = 0x80;
inline constexpr std::uint8_t kScanSpace = 0x39;
inline constexpr std::uint8_t kAsciiSpace = 0x20;

class Keyboard {
  public:
    static constexpr std::size_t kQueueSize = 16;

    // A make code from the keyboard; a keystroke enters the queue (presses and repeats).
    void Press(std::uint8_t scanCode, std::uint8_t character);
    void Release(std::uint8_t scanCode);

    void WriteDataPort(std::uint8_t value) { dataPort_ = value; }
    std::uint8_t ReadDataPort() const { return dataPort_; }

    bool KeyWaiting() const { return !queue_.empty(); }
    std::uint16_t TakeKey();  // 0 when none waits
    void DiscardKeys() { queue_.clear(); }
    std::size_t Waiting() const { return queue_.size(); }

  private:
    std::uint8_t dataPort_ = 0;
    std::deque<std::uint16_t> queue_;
};

}  // namespace pc
