// Plays a module with our player into the chip emulator and writes the sound as a WAV file,
// for listening to the tune and looking at it outside the intro.
//   render_music MODULE OUT.wav [SECONDS [FADE_AT_SECONDS]]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine/machine_time.h"
#include "music/hsc_player.h"
#include "sound/chip_renderer.h"
#include "sound/opl_emulator.h"

namespace {

// Hands the player's writes to the renderer at the time of the tick being played.
class RenderedChip : public tovel::OplChip {
  public:
    explicit RenderedChip(sound::ChipRenderer& renderer) : renderer_(renderer) {}
    // The chip keeps no clock of its own: each write is stamped with whatever `now` holds, so
    // `now` must be set before the player ticks.
    void Write(std::uint8_t reg, std::uint8_t value) override {
        renderer_.OnChipWrite(now, reg, value);
    }
    pc::Nanos now = 0;

  private:
    // Not owned; the renderer must outlive this chip, which Render ensures by declaring it first.
    sound::ChipRenderer& renderer_;
};

// Writes the low byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes comes out as
// 44 AC 00 00. `bytes` may be at most 4.
void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WriteWav(const char* path, const std::vector<std::int16_t>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 2, 2);  // stereo
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second: two channels of two bytes each make 4 per frame.
    PutLe(out, static_cast<std::uint32_t>(rate) * 4, 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    // Samples go out in memory order, left and right interleaved, which matches WAV on a
    // little-endian host.
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

int Render(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_music MODULE OUT.wav [SECONDS [FADE_AT_SECONDS]]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // A file that cannot be opened gives an empty vector, so it too is judged by the size check
    // below.
    const std::vector<std::uint8_t> module{std::istreambuf_iterator<char>(in), {}};
    if (!tovel::HscPlayer::Playable(module.size())) {
        std::fprintf(stderr, "render_music: %s is no module\n", argv[1]);
        return 1;
    }
    const double seconds = argc > 3 ? std::atof(argv[3]) : 110.0;
    // Negative means no fade.
    const double fadeAt = argc > 4 ? std::atof(argv[4]) : -1.0;

    sound::ChipRenderer renderer;
    RenderedChip chip(renderer);
    tovel::HscPlayer player(module, chip);
    player.Start();
    std::vector<std::int16_t> samples;
    for (std::int64_t tick = 1; pc::ToSeconds(pc::TickTime(tick)) < seconds; ++tick) {
        chip.now = pc::TickTime(tick);
        // Testing fade() keeps later ticks from starting the fade again once it is under way.
        if (fadeAt >= 0 && pc::ToSeconds(chip.now) >= fadeAt && player.fade() == 0)
            player.FadeOut();
        player.Tick();
    }
    // Sound is drawn only after the loop has handed over the timed writes.
    renderer.RenderUntil(pc::TickTime(1) + static_cast<pc::Nanos>(seconds * pc::kNanosPerSecond),
                         samples);
    WriteWav(argv[2], samples, renderer.sampleRate());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Render(argc, argv);
    } catch (const sound::ChipUnavailable& missing) {
        std::fprintf(stderr, "render_music: %s\n", missing.what());
        return 1;
    }
}
