// What the native program shows and plays, for the page's end-to-end test: one headless
// run of the whole intro, with
//   - the RGBA pixels of the VGA frames asked for, in the order asked, to FRAMES_FILE;
//   - the chip's sound as one line per block of 4096 frames ("index hash", 32-bit FNV-1a
//     of the block's interleaved samples), as the page's sound worklet reports them;
//   - the text screens (what was written to the console) to stdout.
//
//   web_reference FRAMES_FILE SOUND_FILE [FRAME_NUMBER...]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "intro/intro.h"
#include "platform/headless/headless_host.h"
#include "platform/program_end.h"
#include "platform/sound/chip_renderer.h"

namespace {

constexpr std::size_t kBlockFrames = 4096;
constexpr int kChannels = 2;
constexpr int kRgbaBytes = 4;

std::uint32_t Fnv1a32(const std::int16_t* samples, std::size_t count) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        hash = (hash ^ (value & 0xFFu)) * 16777619u;
        hash = (hash ^ (value >> 8)) * 16777619u;
    }
    return hash;
}

class FrameCapture : public pc::MachineObserver {
  public:
    explicit FrameCapture(const std::vector<std::int64_t>& wanted) {
        for (const std::int64_t number : wanted) frames_[number];
    }
    void OnFrame(const pc::FrameView& frame) override {
        const auto found = frames_.find(frame.number);
        if (found == frames_.end()) return;
        std::vector<std::uint8_t>& rgba = found->second;
        rgba.reserve(pc::kScreenBytes * kRgbaBytes);
        for (const std::uint8_t index : frame.pixels) {
            for (int c = 0; c < 3; ++c) rgba.push_back(pc::Expand6To8((*frame.dac)[index * 3 + c]));
            rgba.push_back(0xFF);
        }
    }
    // A frame never shown (text mode, or past the end) is all zero.
    const std::vector<std::uint8_t>& Rgba(std::int64_t number) {
        std::vector<std::uint8_t>& rgba = frames_[number];
        rgba.resize(pc::kScreenBytes * kRgbaBytes);
        return rgba;
    }

  private:
    std::map<std::int64_t, std::vector<std::uint8_t>> frames_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: web_reference FRAMES_FILE SOUND_FILE [FRAME_NUMBER...]\n", stderr);
        return 64;
    }
    std::vector<std::int64_t> wanted;
    for (int i = 3; i < argc; ++i) wanted.push_back(std::stoll(argv[i]));

    pc::HeadlessHost host(pc::HeadlessHost::Settings{.echoConsole = false});
    pc::MachineConfig config;
    config.dataDirectory = TOVEL_TEST_DATA_DIR;
    pc::Machine machine(host, config);
    FrameCapture frames(wanted);
    pc::ChipRenderer chip;
    machine.AddObserver(&frames);
    machine.AddObserver(&chip);
    int code = 0;
    try {
        tovel::RunIntro();
    } catch (const pc::ProgramEnd& end) {
        code = end.code;
    }
    machine.PowerOff();

    std::ofstream frameFile(argv[1], std::ios::binary);
    for (const std::int64_t number : wanted) {
        const std::vector<std::uint8_t>& rgba = frames.Rgba(number);
        frameFile.write(reinterpret_cast<const char*>(rgba.data()),
                        static_cast<std::streamsize>(rgba.size()));
    }
    std::vector<std::int16_t> samples;
    chip.RenderUntil(machine.now(), samples);
    std::ofstream soundFile(argv[2]);
    const std::size_t perBlock = kBlockFrames * kChannels;
    for (std::size_t at = 0; at + perBlock <= samples.size(); at += perBlock)
        soundFile << at / perBlock << ' ' << Fnv1a32(samples.data() + at, perBlock) << '\n';
    std::fputs(host.console().c_str(), stdout);
    if (!frameFile || !soundFile) {
        std::fputs("web_reference: cannot write the references\n", stderr);
        return 73;
    }
    return code;
}
