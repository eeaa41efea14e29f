// The graphics library's work without its waits: a fade frame's 768 additions and
// truncations, a picture load (read and decode), a reveal and a wipe. The machine stays in
// text mode, so retrace waits only move its virtual time and no frame is shown.
//
//   build/bench/gfx_bench   (or build-<name>/bench/gfx_bench)
//
// Goals on the development machine: a fade frame under 50 microseconds, a decode under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/pcx.h"
#include "gfx/real40.h"
#include "gfx/transitions.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"

namespace {

using tovel::Real40;

void BM_FadeFrameArithmetic(benchmark::State& state) {
    constexpr int kSteps = 20;
    std::array<Real40, pc::kDacBytes> value, increment;
    for (int k = 0; k < pc::kDacBytes; ++k) {
        value[k] = Real40::FromInt(63);
        increment[k] = Real40::FromInt(k % 64 - 63) / Real40::FromInt(kSteps);
    }
    std::array<std::uint8_t, pc::kDacBytes> frame;
    for (auto _ : state) {
        for (int k = 0; k < pc::kDacBytes; ++k) {
            value[k] += increment[k];
            frame[k] = static_cast<std::uint8_t>(value[k].Truncate());
        }
        benchmark::DoNotOptimize(frame);
        // Start over before the values leave the colour range.
        if (frame[0] == 0) value.fill(Real40::FromInt(63));
    }
}
BENCHMARK(BM_FadeFrameArithmetic)->Unit(benchmark::kMicrosecond);

// A picture like the intro's: stretches of single pixels between runs.
std::vector<std::uint8_t> EncodedPicture() {
    constexpr int kStretchWidth = 40, kStretchHeight = 20;
    tovel::test::PixelImage pixels(pc::kScreenBytes);
    std::uint32_t noise = 12345;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
        for (int x = 0; x < pc::kScreenWidth; ++x) {
            std::uint8_t& pixel = pixels[y * pc::kScreenWidth + x];
            if ((x / kStretchWidth + y / kStretchHeight) % 2 == 0) {
                noise = noise * 1103515245 + 12345;
                pixel = static_cast<std::uint8_t>((noise >> 16) % 192);
            } else {
                pixel = static_cast<std::uint8_t>(200 + y % 50);
            }
        }
    }
    tovel::test::Palette8 palette;
    for (int k = 0; k < pc::kDacBytes; ++k) palette[k] = static_cast<std::uint8_t>(k);
    return tovel::test::EncodePcx(pixels, palette);
}

void BM_LoadPcx(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path() / "tovel-bench-XXXXXX";
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::vector<std::uint8_t> file = EncodedPicture();
    tovel::test::WriteFile(std::filesystem::path(dir) / "pic.pcx", file);
    {
        tovel::test::TestMachine tm(pc::MachineConfig{.dataDirectory = dir});
        const tovel::PictureBuffer picture = tovel::TakePictureBuffer();
        const tovel::Palette palette = tovel::TakePalette();
        for (auto _ : state) {
            tovel::LoadPcx("pic.pcx", palette, picture);
            benchmark::DoNotOptimize(picture.data());
        }
        state.counters["file_bytes"] = static_cast<double>(file.size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadPcx)->Unit(benchmark::kMicrosecond);

template <void (*Transition)(std::span<const std::uint8_t, pc::kScreenBytes>)>
void BM_Transition(benchmark::State& state) {
    tovel::test::TestMachine tm;
    std::vector<std::uint8_t> picture(pc::kScreenBytes, 7);
    const std::span<const std::uint8_t, pc::kScreenBytes> view(picture.data(), pc::kScreenBytes);
    for (auto _ : state) {
        Transition(view);
        benchmark::DoNotOptimize(pc::Screen().data());
    }
}
BENCHMARK(BM_Transition<tovel::InterlaceReveal>)
    ->Name("BM_InterlaceReveal")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transition<tovel::BlockWipe>)->Name("BM_BlockWipe")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
