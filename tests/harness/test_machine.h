// A minimal fixture for unit tests: a headless machine, made current for the test's
// lifetime, with the program-wide state of a fresh run.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "harness/frame_log.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_input.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace tovel::test {

struct TestMachine {
    explicit TestMachine(pc::MachineConfig config = {});
    hosts::HeadlessHost host{hosts::HeadlessHost::Settings{.echoConsole = false}};
    FrameLog log;  // every frame shown, as hashes
    pc::Machine machine;
};

// Runs program on the current machine and powers it off: the end it came to, code 0 when it
// returned (or the code of an output that could not be completed).
pc::ProgramEnd RunProgram(const std::function<void()>& program);

// Keeps whole frames (pixels and colour table, the text screen) for the frame numbers asked for, or
// for every frame when none are named.
class FrameKeeper : public pc::MachineObserver {
  public:
    struct Frame {
        pc::Nanos time = 0;
        std::vector<std::uint8_t> pixels;
        pc::Dac::Table dac{};
        std::uint8_t mode = pc::kModeGraphics;
        pc::TextScreen text;
        // The colour of a pixel as shown, as 6-bit red, green, blue.
        std::array<std::uint8_t, 3> Rgb(int x, int y) const;
        // The frame kept, as frame number number.
        pc::FrameView View(std::int64_t number) const;
    };

    explicit FrameKeeper(std::vector<std::int64_t> wanted = {});
    void OnFrame(const pc::FrameView& frame) override;

    std::map<std::int64_t, Frame> frames;

  private:
    std::vector<std::int64_t> wanted_;
};

// The directory of the project's own data files in the build tree.
const char* DataDirectory();

}  // namespace tovel::test
