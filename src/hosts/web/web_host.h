// The web host: the intro in a page. Machine time follows the page's sound stream, a
// little ahead of what is heard; where the machine would wait, the host sleeps and the
// browser runs (Asyncify unwinds the intro's stack and winds it back). Frames, text and
// the chip's samples go to the page with their machine times.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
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
    void OnScene(pc::Nanos time, std::string_view name) override;

    // The player's seek (Machine::RequestSeek, asked for while the machine waits): the pace
    // under way returns at once, and the program's player runs a new machine to the moment.
    // The run's frames before the moment are not sent, the last of them kept for it; at the
    // moment it is sent, the chip's state there put back, and the page told.
    void SeekAsked() { seekAsked_ = true; }
    void OnSeek(pc::Nanos moment) override;
    // The page entered input in the pace under way: a seek before it forgets the chip's
    // states kept after it, which that input may have changed, and the states rendered
    // ahead (of the run without it) hold only up to it.
    void OnEntered() {
        lastEntered_ = std::max(lastEntered_, pacingTo_);
        aheadHoldsUntil_ = std::min(aheadHoldsUntil_, pacingTo_);
    }
    // The chip's states of this run's given input, rendered ahead by the page as they come,
    // so that a seek forward past the sound played finds a state near its moment too.
    void UseAheadStates(const sound::ChipStates* ahead) { ahead_ = ahead; }

  private:
    void ArriveAtMoment(pc::Nanos moment);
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

    sound::ChipStates states_;  // the chip's states along the run, for the seeks
    const sound::ChipStates* ahead_ = nullptr;
    pc::Nanos aheadHoldsUntil_ = std::numeric_limits<pc::Nanos>::max();
    bool seekAsked_ = false;
    std::optional<pc::Nanos> seekTo_;  // the moment of the seek under way
    pc::LastFrame seekFrame_;          // the last frame before it
    pc::Nanos pacingTo_ = 0;
    pc::Nanos lastEntered_ = -1;
};

}  // namespace hosts
