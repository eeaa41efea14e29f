// What the native program shows and plays, for the page's end-to-end test: one headless
// run of the whole intro, with
//   - the RGBA pixels of the VGA frames asked for, in the order asked, to FRAMES_FILE: a
//     picture at 320 x 200, a text screen at the scanned 720 x 400; FN names the final
//     screen (the one the program left) as shown as frame N, whose number a page that
//     held a key reaches earlier;
//   - the chip's sound as one line per block of kSoundBlockPairs ("index hash", 32-bit FNV-1a
//     of the block's interleaved samples), as the page's sound worklet reports them;
//   - the text screens (what was written to the console) to stdout.
//
//   web_reference FRAMES_FILE SOUND_FILE [FRAME_NUMBER | FFRAME_NUMBER ...]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display/display_image.h"
#include "harness/test_machine.h"
#include "hosts/web/page.h"
#include "intro/intro.h"
#include "machine/frames.h"
#include "machine/vga.h"
#include "sound/chip_renderer.h"

namespace {

constexpr std::size_t kBlockFrames = hosts::page::kSoundBlockPairs;
constexpr int kChannels = sound::kSamplesPerPair;
constexpr int kRgbaBytes = 4;
constexpr int kRgbChannels = 3;
constexpr std::uint8_t kOpaque = 0xFF;

std::uint32_t Fnv1a32(const std::int16_t* samples, std::size_t count) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        hash = (hash ^ (value & 0xFFu)) * 16777619u;
        hash = (hash ^ (value >> 8)) * 16777619u;
    }
    return hash;
}

// The screen the program left.
struct FinalScreen : pc::MachineObserver {
    void OnFinalScreen(const pc::FrameView& screen) override { kept.Keep(screen); }
    pc::LastFrame kept;
};

std::vector<std::uint8_t> ScannedRgba(const pc::FrameView& frame) {
    std::vector<std::uint8_t> rgb(display::kLargestDisplayRgbBytes);
    const int width = display::RenderDisplay(frame, rgb);
    rgb.resize(static_cast<std::size_t>(width) * display::kDisplayHeight * kRgbChannels);
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < rgb.size(); i += kRgbChannels)
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], kOpaque});
    return rgba;
}

// A kept frame as the page's canvas holds it; a frame never shown (past the end) is a
// picture all zero.
std::vector<std::uint8_t> Rgba(const tovel::test::FrameKeeper& keeper, std::int64_t number) {
    std::vector<std::uint8_t> rgba(pc::kScreenBytes * kRgbaBytes);
    const auto found = keeper.frames.find(number);
    if (found == keeper.frames.end()) return rgba;
    const tovel::test::FrameKeeper::Frame& frame = found->second;
    if (frame.mode != pc::kModeGraphics) return ScannedRgba(frame.View(number));
    for (int i = 0; i < pc::kScreenBytes; ++i) {
        for (int c = 0; c < kRgbChannels; ++c)
            rgba[i * kRgbaBytes + c] =
                pc::Expand6To8(frame.dac[frame.pixels[i] * kRgbChannels + c]);
        rgba[i * kRgbaBytes + kRgbChannels] = kOpaque;
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: web_reference FRAMES_FILE SOUND_FILE [[F]FRAME_NUMBER...]\n", stderr);
        return 64;
    }
    constexpr char kFinalMark = 'F';
    std::vector<std::int64_t> wanted;
    std::vector<bool> final;  // of each wanted frame: the final screen
    for (int i = 3; i < argc; ++i) {
        final.push_back(argv[i][0] == kFinalMark);
        wanted.push_back(std::stoll(argv[i] + (final.back() ? 1 : 0)));
    }

    // The test machine has the intro's settings, as the program and the page have them.
    tovel::test::TestMachine tm(pc::MachineConfig{.dataDirectory = tovel::test::DataDirectory()});
    tovel::test::FrameKeeper frames(wanted);
    sound::ChipRenderer chip;
    FinalScreen finalScreen;
    if (!wanted.empty()) tm.machine.AddObserver(&frames);  // none named would keep them all
    tm.machine.AddObserver(&finalScreen);
    tm.machine.AddObserver(&chip);
    const pc::ProgramEnd end = tovel::test::RunProgram(tovel::RunIntro);

    std::ofstream frameFile(argv[1], std::ios::binary);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        pc::FrameView last = finalScreen.kept.view();
        last.number = wanted[i];
        const std::vector<std::uint8_t> rgba =
            final[i] ? ScannedRgba(last) : Rgba(frames, wanted[i]);
        frameFile.write(reinterpret_cast<const char*>(rgba.data()),
                        static_cast<std::streamsize>(rgba.size()));
    }
    std::vector<std::int16_t> samples;
    chip.RenderUntil(tm.machine.now(), samples);
    std::ofstream soundFile(argv[2]);
    const std::size_t perBlock = kBlockFrames * kChannels;
    for (std::size_t at = 0; at + perBlock <= samples.size(); at += perBlock)
        soundFile << at / perBlock << ' ' << Fnv1a32(samples.data() + at, perBlock) << '\n';
    std::fputs(tm.host.console().c_str(), stdout);
    if (!frameFile || !soundFile) {
        std::fputs("web_reference: cannot write the references\n", stderr);
        return 73;
    }
    return end.code;
}
