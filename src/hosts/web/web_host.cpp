// The web host: paces the machine to the page's sound clock and sleeps through Asyncify.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "hosts/web/page.h"
#include "machine/display_image.h"

namespace hosts {
namespace {

// How far the machine runs ahead of the sound being heard: the samples it renders must
// reach the audio thread before they are due, through the browser's timers and pauses.
constexpr pc::Nanos kRunAhead = 80'000'000;
// A wait sleeps this much longer than it must, so that the machine then runs a while
// without the cost of another sleep.
constexpr pc::Nanos kWakeSlack = 10'000'000;
// While the machine catches up without waiting, the browser still gets a turn this often.
constexpr double kYieldWhileBehindMs = 20.0;
// Sound goes to the page in pieces of at least this many sample pairs (about 20 ms), and before
// every sleep.
constexpr std::size_t kSoundPiecePairs = 1024;
constexpr int kRgbaBytes = 4;
constexpr std::uint8_t kOpaque = 0xFF;
constexpr std::uint32_t kOpaqueAlpha = std::uint32_t{kOpaque} << 24;
constexpr pc::Nanos kNanosPerMilli = 1'000'000;

double WallMillis() {
    return emscripten_get_now();
}

}  // namespace

WebHost::WebHost()
    : lastYieldMs_(WallMillis()),
      chip_(sound::kOplNativeRate),
      scanned_(pc::kDisplayRgbBytes),
      rgba_(static_cast<std::size_t>(pc::kDisplayWidth) * pc::kDisplayHeight * kRgbaBytes) {}

// The page's clock starts with the machine, at time 0.
pc::Nanos WebHost::ClockNow() const {
    return page::HeardTime() + kRunAhead;
}

void WebHost::PaceTo(pc::Machine& machine, pc::Nanos t) {
    SendSound(machine.now());
    if (machine.FrameNeedsNoWait(t, &shown_)) return;  // as in the window
    bool slept = false;
    for (pc::Nanos wait = t - ClockNow(); wait > 0; wait = t - ClockNow()) {
        Sleep(wait + kWakeSlack);
        slept = true;
    }
    // Behind time: input and drawing still get their turn.
    if (!slept && WallMillis() - lastYieldMs_ >= kYieldWhileBehindMs) Sleep(0);
}

void WebHost::Sleep(pc::Nanos duration) {
    FlushSound();
    emscripten_sleep(static_cast<unsigned>((duration + kNanosPerMilli - 1) / kNanosPerMilli));
    lastYieldMs_ = WallMillis();
}

void WebHost::SendSound(pc::Nanos until) {
    // Writes at exactly `until` may still come: they fall on sample pairs not yet rendered.
    chip_.RenderUntil(until, samples_);
    if (samples_.size() >= kSoundPiecePairs * sound::kSamplesPerPair) FlushSound();
}

void WebHost::FlushSound() {
    if (samples_.empty()) return;
    const auto pairs = static_cast<std::int64_t>(samples_.size() / sound::kSamplesPerPair);
    page::Sound(chip_.pairsRendered() - pairs, samples_);
    samples_.clear();
}

void WebHost::ConsoleWrite(std::string_view text) {
    page::ConsoleWrite(pc::Machine::Current().now(), text);
}

void WebHost::ConsoleClear() {
    page::ConsoleClear(pc::Machine::Current().now());
}

// A picture goes to the page at its own 320 x 200 pixels, a text screen as the VGA scans it,
// 640 x 400: the page tells them by their size. A frame that looks like the one before is
// not sent: the page goes on showing that one.
void WebHost::OnFrame(const pc::FrameView& frame) {
    if (!shown_.Keep(frame)) return;
    if (frame.textMode()) {
        pc::RenderDisplay(frame, scanned_);
        for (int i = 0; i < pc::kDisplayWidth * pc::kDisplayHeight; ++i) {
            std::memcpy(&rgba_[i * kRgbaBytes], &scanned_[i * pc::kDisplayDotBytes],
                        pc::kDisplayDotBytes);
            rgba_[i * kRgbaBytes + pc::kDisplayDotBytes] = kOpaque;
        }
        page::Frame(frame.time, frame.number,
                    std::span(rgba_).first(static_cast<std::size_t>(pc::kDisplayWidth) *
                                           pc::kDisplayHeight * kRgbaBytes));
        return;
    }
    const pc::RgbTable rgb = pc::ExpandDac(shown_.dac());
    std::array<std::uint32_t, pc::Dac::kEntries> colours;  // RGBA in memory order
    for (int i = 0; i < pc::Dac::kEntries; ++i)
        colours[i] = std::uint32_t{rgb[i][0]} | std::uint32_t{rgb[i][1]} << 8 |
                     std::uint32_t{rgb[i][2]} << 16 | kOpaqueAlpha;
    const std::vector<std::uint8_t>& pixels = shown_.pixels();
    for (int i = 0; i < pc::kScreenBytes; ++i)
        std::memcpy(&rgba_[i * kRgbaBytes], &colours[pixels[i]], kRgbaBytes);
    page::Frame(frame.time, frame.number, std::span(rgba_).first(pc::kScreenBytes * kRgbaBytes));
}

void WebHost::OnFinalScreen(const pc::FrameView& screen) {
    OnFrame(screen);
}

void WebHost::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    chip_.OnChipWrite(time, reg, value);
}

void WebHost::OnVideoMode(pc::Nanos time, std::uint8_t mode) {
    shown_ = pc::LastFrame{};  // a mode set clears the screen: the next frame is drawn anew
    page::VideoMode(time, mode);
}

void WebHost::OnPowerOff(pc::Nanos time) {
    chip_.RenderUntil(time, samples_);
    FlushSound();
}

}  // namespace hosts
