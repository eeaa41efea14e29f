// The web host: the intro in a page. Machine time follows the page's sound stream, a
// little ahead of what is heard; where the machine would wait, the host sleeps and the
// browser runs (Asyncify unwinds the intro's stack and winds it back). Frames, text and
// the chip's samples go to the page with their machine times.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/frames.h"
#include "machine/machine.h"
#include "sound/chip_renderer.h"

namespace hosts {

class WebHost : public pc::Host {
  public:
    WebHost();

    void PaceTo(pc::Machine& machine, pc::Nanos t) override;
    void ConsoleWrite(std::string_view text) override;
    void ConsoleClear() override;
    void OnFrame(const pc::FrameView& frame) override;
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override;
    void OnVideoMode(pc::Nanos time, std::uint8_t mode) override;
    // The screen the program left is the page's last frame (its closing text is written
    // after the last frame the machine showed), and a text screen's blinking looks after it.
    void OnFinalScreen(const pc::FrameView& screen) override;
    void OnPowerOff(pc::Nanos time) override;

  private:
    pc::Nanos ClockNow() const;
    void SendSound(pc::Nanos until);  // renders up to until, sent in pieces
    void FlushSound();
    void Sleep(pc::Nanos duration);

    double lastYieldMs_;  // wall clock of the browser's last turn

    sound::ChipRenderer chip_;
    std::vector<std::int16_t> samples_;

    pc::LastFrame shown_;  // the frame the page was last given
    // RGBA pixels of the frame being sent and of the one sent before it (sentWidth_ wide;
    // 0 before the first), which tell the page what changed.
    std::vector<std::uint32_t> rgba_;
    std::vector<std::uint32_t> sent_;
    int sentWidth_ = 0;
};

}  // namespace hosts
