// Fixture pictures for scene tests: five small, recognisable pictures in a temporary data
// directory, and a machine that reads from it.
#pragma once

#include <memory>

#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "machine/machine_time.h"

namespace tovel::test {

// Picture n (1..5): pixel (x, y) = PicturePixel(n, x, y); palette entry i = 4 * (i % 64).
inline std::uint8_t PicturePixel(int n, int x, int y) {
    switch (n) {
        // Runs of four to eight pixels keep the files within the loader's limits.
        case 1:
            return static_cast<std::uint8_t>((x / 10 + y / 10) % 4 == 0 ? 0 : (x / 4 + y) % 3);
        case 2:
            return static_cast<std::uint8_t>(x < 100 ? 0 : (y % 2 ? 2 : 30 + x / 4 % 12));
        default:
            return static_cast<std::uint8_t>(n * 40 + (x / 8 * 3 + y * 5) % 37 + 1);
    }
}

inline void WriteScenePictures(const std::filesystem::path& dir, int leaveOut = 0) {
    Palette8 palette{};
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(4 * ((i / 3) % 64));
    for (int n = 1; n <= 5; ++n) {
        if (n == leaveOut) continue;
        PixelImage pixels(64000);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = PicturePixel(n, x, y);
        WritePcx(dir / ("kzo-mupt.00" + std::to_string(n)), pixels, palette);
    }
}

struct SceneMachine {
    explicit SceneMachine(int leaveOut = 0, pc::DiskTiming disk = pc::kPeriodHardDisk) {
        WriteScenePictures(dir.path(), leaveOut);
        tm = std::make_unique<TestMachine>(
            pc::MachineConfig{.dataDirectory = dir.path(), .disk = disk});
    }
    TempDirectory dir;
    std::unique_ptr<TestMachine> tm;
    pc::Machine& machine() { return tm->machine; }
};

// Lets the frames after the last step of a scene be shown.
inline void ShowFramesAfter(pc::Machine& machine) {
    machine.AdvanceTo(machine.now() + pc::FromSeconds(0.1));
}

// The first VGA frame shown at or after machine time t.
inline std::int64_t FirstFrameFrom(pc::Nanos t) {
    return pc::FramesStartedAt(t - 1);
}

}  // namespace tovel::test
