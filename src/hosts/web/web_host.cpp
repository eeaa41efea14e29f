// The web host: paces the machine to the page's sound clock and sleeps through Asyncify.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

#include "display/frame_pixels.h"
#include "hosts/web/page.h"

namespace hosts {
namespace {

// How far the machine runs ahead of the sound being heard: the samples it renders must
// reach the audio thread before they are due, through the browser's timers and pauses.
constexpr pc::Nanos kRunAhead = 80'000'000;
// A wait sleeps this much longer than it must, so that the machine then runs a while
// without the cost of another sleep: a wake of the worker costs about 0.2 ms of CPU, what
// the chip takes for 6 ms of sound (docs/speed.md).
constexpr pc::Nanos kWakeSlack = 25'000'000;
// No sleep is longer: a paused clock may be told to jump (a seek, its moment reached), and a
// seek asked for is taken at the wake.
constexpr pc::Nanos kLongestSleep = 50'000'000;
// While the machine catches up without waiting, the browser still gets a turn this often.
constexpr double kYieldWhileBehindMs = 20.0;
// Sound goes to the page in pieces of at least this many sample pairs (about 40 ms, well
// within kRunAhead), and before every sleep: each piece is a message that wakes the
// worklet's thread.
constexpr std::size_t kSoundPiecePairs = 2048;
constexpr pc::Nanos kNanosPerMilli = 1'000'000;
constexpr std::size_t kMostPixels =
    static_cast<std::size_t>(display::kLargestScanWidth) * display::kDisplayHeight;

double WallMillis() {
    return emscripten_get_now();
}

// The box around every pixel where two frames of width x height pixels differ; empty
// where none does.
page::Changed ChangedPart(const std::uint32_t* before, const std::uint32_t* after, int width,
                          int height) {
    int top = height;
    int bottom = 0;
    int left = width;
    int right = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* was = before + static_cast<std::ptrdiff_t>(y) * width;
        const std::uint32_t* is = after + static_cast<std::ptrdiff_t>(y) * width;
        int first = 0;
        while (first < width && was[first] == is[first]) ++first;
        if (first == width) continue;
        int end = width;
        while (was[end - 1] == is[end - 1]) --end;
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, first);
        right = std::max(right, end);
    }
    if (bottom == 0) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

WebHost::WebHost()
    : lastYieldMs_(WallMillis()),
      chip_(sound::kOplNativeRate),
      rgba_(kMostPixels),
      sent_(kMostPixels) {
    chip_.KeepStates(&states_);
}

// The page's clock starts with the machine, at time 0.
pc::Nanos WebHost::ClockNow() const {
    return page::HeardTime() + kRunAhead;
}

void WebHost::PaceTo(pc::Machine& machine, pc::Nanos t) {
    pacingTo_ = t;
    if (seekTo_ && t >= *seekTo_) ArriveAtMoment(*seekTo_);
    SendSound(machine.now());
    if (seekAsked_ || machine.FrameNeedsNoWait(t, &shown_)) return;  // as in the window
    bool slept = false;
    for (pc::Nanos wait = t - ClockNow(); wait > 0 && !seekAsked_; wait = t - ClockNow()) {
        Sleep(std::min(wait + kWakeSlack, kLongestSleep));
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

// The page's text is for screen readers: it keeps the last text screen through the
// pictures, to be read while they play, and a text mode set clears it.
void WebHost::ConsoleClear() {
    const pc::Machine& machine = pc::Machine::Current();
    if (machine.videoMode() != pc::kModeGraphics) page::ConsoleClear(machine.now());
}

// A frame goes to the page as the stage draws it at its own size, RGBA: a picture at its
// 320 x 200 pixels, a text screen as the VGA scans it, 720 x 400; the page tells them by
// their size. A frame that looks like the one before is not sent: the page goes on showing
// that one.
void WebHost::OnFrame(const pc::FrameView& frame) {
    if (seekTo_ && frame.time < *seekTo_) {
        // Only a frame that can be the last before the moment is worth keeping.
        if (frame.number + 1 >= pc::FramesStartedAt(*seekTo_)) seekFrame_.Keep(frame);
        return;
    }
    if (!shown_.Keep(frame)) return;
    const display::Extent size =
        display::Render(frame, display::ImageSize::kFrame, display::kRgbaLayout,
                        std::span(reinterpret_cast<std::uint8_t*>(rgba_.data()),
                                  rgba_.size() * sizeof(std::uint32_t)));
    const int width = size.width;
    const int height = size.height;
    const int pixels = width * height;
    const page::Changed changed = width == sentWidth_
                                      ? ChangedPart(sent_.data(), rgba_.data(), width, height)
                                      : page::Changed{0, 0, width, height};
    page::Frame(frame.time, frame.number,
                std::span(reinterpret_cast<const std::uint8_t*>(rgba_.data()),
                          static_cast<std::size_t>(pixels) * sizeof(std::uint32_t)),
                changed);
    std::swap(rgba_, sent_);
    sentWidth_ = width;
}

// As a PC's monitor goes on showing a text screen after the program ends, its cursor
// blinking: the page is given the screen's looks over one blink cycle, which it shows in
// turn from the end on. A picture stands still.
void WebHost::OnFinalScreen(const pc::FrameView& screen) {
    OnFrame(screen);
    if (!screen.textMode()) return;
    pc::LastFrame look;
    pc::FrameView frame = screen;
    const std::span bytes(reinterpret_cast<std::uint8_t*>(rgba_.data()),
                          rgba_.size() * sizeof(std::uint32_t));
    for (std::int64_t k = 0; k < pc::kTextBlinkCycleFrames; ++k) {
        frame.number = screen.number + k;
        if (!look.Keep(frame)) continue;
        const display::Extent size =
            display::Render(frame, display::ImageSize::kFrame, display::kRgbaLayout, bytes);
        page::FinalLook(frame.number, bytes.first(static_cast<std::size_t>(size.width) *
                                                  size.height * sizeof(std::uint32_t)));
    }
}

void WebHost::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    chip_.OnChipWrite(time, reg, value);
}

void WebHost::OnVideoMode(pc::Nanos time, std::uint8_t mode) {
    shown_ = pc::LastFrame{};  // a mode set clears the screen: the next frame is drawn anew
    page::VideoMode(time, mode);
}

void WebHost::OnScene(pc::Nanos time, std::string_view name) {
    page::Scene(time, name);
}

void WebHost::OnSeek(pc::Nanos moment) {
    seekAsked_ = false;
    seekTo_ = moment;
    seekFrame_ = {};
    // The page forgets what it was sent of the run before: the moment's frame goes whole.
    shown_ = {};
    sentWidth_ = 0;
    samples_.clear();
    if (lastEntered_ >= moment) states_.ForgetAfter(moment, sound::kOplNativeRate);
    lastEntered_ = -1;
    // The latest state before the moment, of the sound played or of the run rendered ahead.
    const std::int64_t pair = pc::CountAt(moment, sound::kOplNativeRate);
    std::optional<sound::ChipState> state = states_.AtOrBefore(pair);
    if (ahead_) {
        const std::optional<sound::ChipState> early = ahead_->AtOrBefore(
            std::min(pair, pc::CountAt(aheadHoldsUntil_, sound::kOplNativeRate)));
        if (early && (!state || early->pairs > state->pairs)) state = early;
    }
    if (state) chip_.Restore(*state);
    page::Seeking(moment);
}

void WebHost::ArriveAtMoment(pc::Nanos moment) {
    seekTo_.reset();
    chip_.SkipUntil(moment);
    if (!seekFrame_.empty()) OnFrame(seekFrame_.view());
    page::Arrived(moment);
}

void WebHost::OnPowerOff(pc::Nanos time) {
    chip_.RenderUntil(time, samples_);
    FlushSound();
}

}  // namespace hosts
