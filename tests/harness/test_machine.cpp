// The test machine: a headless machine after the program's start-up, current while it lives.
#include "harness/test_machine.h"

#include <algorithm>

#include "app/intro_machine.h"
#include "intro/intro.h"

namespace tovel::test {

// Sets up a headless machine for tests and keeps copies of the frames it displays. The constructor
// attaches the log before it runs the program's start-up, so the log also receives what start-up
// displays.
TestMachine::TestMachine(pc::MachineConfig config)
    : machine(host, app::ForTheIntro(std::move(config))) {
    machine.AddObserver(&log);
    ProgramStartup();
}

pc::ProgramEnd RunProgram(const std::function<void()>& program) {
    const app::RunEnd end = app::RunProgram(pc::Machine::Current(), program);
    return {end.code, end.message};
}

std::array<std::uint8_t, 3> FrameKeeper::Frame::Rgb(int x, int y) const {
    // A pixel holds a colour index, and each index owns three consecutive table bytes.
    const std::uint8_t index = pixels[static_cast<std::size_t>(y) * pc::kScreenWidth + x];
    return {dac[index * 3], dac[index * 3 + 1], dac[index * 3 + 2]};
}

// The view points into this Frame, so it must not outlive it.
pc::FrameView FrameKeeper::Frame::View(std::int64_t number) const {
    return {
        number, time,
        mode,   std::span<const std::uint8_t, pc::kScreenBytes>(pixels.data(), pc::kScreenBytes),
        &dac,   &text};
}

FrameKeeper::FrameKeeper(std::vector<std::int64_t> wanted) : wanted_(std::move(wanted)) {}

void FrameKeeper::OnFrame(const pc::FrameView& frame) {
    if (!wanted_.empty() &&
        std::find(wanted_.begin(), wanted_.end(), frame.number) == wanted_.end())
        return;
    // Pixels and colours are copied because a view merely refers to them. A frame without a text
    // screen gets an empty one, so View can always pass a pointer.
    frames[frame.number] = {frame.time,
                            {frame.pixels.begin(), frame.pixels.end()},
                            *frame.dac,
                            frame.mode,
                            frame.text ? *frame.text : pc::TextScreen{}};
}

const char* DataDirectory() {
    return TOVEL_TEST_DATA_DIR;
}

}  // namespace tovel::test
