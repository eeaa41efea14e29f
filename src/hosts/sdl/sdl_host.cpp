// The window host: paces the machine to the sound clock, pumps SDL's events and shows frames.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "hosts/sdl/event_wait.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_keyboard.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/sdl/terminal_guard.h"
#include "hosts/sdl/timing_report.h"
#include "hosts/sdl/window_player.h"
#include "machine/frames.h"
#include "machine/program_end.h"
#include "platform/console.h"
#include "platform/run_signals.h"
#include "sound/opl_emulator.h"

namespace hosts {
namespace {

// How often events are still pumped while the machine catches up without waiting.
constexpr pc::Nanos kPollWhileBehind = 2'000'000;
// How often a paused window looks at its display even when no event comes.
constexpr pc::Nanos kPausedWake = 250'000'000;

// SDL from start to end; the last member of the host to go.
struct SdlSession {
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    // Where the shutdown waits on the display, the process's end closes SDL instead.
    ~SdlSession() {
        if (!VideoEndsWithTheProcess()) SDL_Quit();
    }
};

class SdlHost : public pc::Host {
  public:
    SdlHost(const SdlOptions& options, std::unique_ptr<Window> window,
            std::unique_ptr<AudioOutput> audio)
        : settings_{options.scale, options.fullscreen, options.software},
          exitAtEnd_(options.exitAtEnd),
          waiter_(window->sdlWindow()),
          window_(std::move(window)),
          audio_(std::move(audio)),
          player_(options.player),
          options_(options) {
        report_.Ready();
    }

    void PaceTo(pc::Machine& machine, pc::Nanos t) override {
        if (!started_) Start(machine);
        machine_ = &machine;
        pacingTo_ = t;
        if (player_.seekMoment() && t >= *player_.seekMoment())
            ArriveAtMoment(machine, *player_.seekMoment());
        if (LeavesForThePlayer(machine, t)) return;
        const bool tick = machine.TickAt(t);
        // A frame no window shows, or one that looks like the frame on show, is not waited for.
        const pc::LastFrame* onShow = window_ && window_->visible() ? &window_->shown() : nullptr;
        unchangedFrameAt_.reset();
        if (machine.FrameNeedsNoWait(t, onShow)) {
            // Nothing changes the screen before this frame is presented (an event due at t
            // first paces to t again): the window need not compare it again.
            if (onShow) unchangedFrameAt_ = t;
            return;
        }
        pc::Nanos wait = t - RealNow();
        if (wait <= 0 && RealNow() - lastPoll_ >= kPollWhileBehind) {
            PollEvents(machine);  // running behind: input is still taken
            lastPoll_ = RealNow();
            if (LeavesForThePlayer(machine, t)) return;
        }
        // A signal that ends the run at once ends the wait too.
        while (wait > 0 && !quitting_ && !machine.ImmediateBreakRequested()) {
            if (waiter_.Wait(wait)) PollEvents(machine);
            lastPoll_ = RealNow();  // the wait watched for input too
            EndWhereTheDisplayIsLost();
            if (LeavesForThePlayer(machine, t)) return;
            wait = t - RealNow();
        }
        EndWhereTheDisplayIsLost();
        if (tick && !quitting_) report_.Tick();
    }

    void ConsoleWrite(std::string_view text) override { console_.Write(text); }

    void ConsoleClear() override { console_.Clear(); }

    void OnFrame(const pc::FrameView& frame) override {
        if (!window_ || player_.KeepsForTheSeek(frame)) return;
        window_->Show(frame, unchangedFrameAt_ == frame.time);
        player_.OnShown(frame);
        report_.Shown();
    }

    // A seek's run starts: the sound is held where it stood, and the chip's state nearest
    // before the moment put back.
    void OnSeek(pc::Nanos moment) override {
        player_.OnSeek(moment);
        if (!audio_) return;
        audio_->Hold(moment);  // already, unless the run starts at a moment
        // What the host entered after the moment is gone: so is the sound kept after it.
        if (player_.lastEntered() >= moment)
            audio_->states().ForgetAfter(moment, sound::kOplNativeRate);
        audio_->Seek(moment);
    }

    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
        if (audio_) audio_->OnChipWrite(time, reg, value);
    }

    void OnFinalScreen(const pc::FrameView& screen) override { final_.Keep(screen); }

    void OnPowerOff(pc::Nanos time) override {
        report_.Print(time, audio_ && audio_->drivesClock());
        if (window_ && !exitAtEnd_ && !final_.empty() && !EventWait::DisplayLost())
            HoldFinalScreen();
        window_.reset();
    }

  private:
    void Start(pc::Machine& machine) {
        started_ = true;
        machine_ = &machine;
        RenderAhead();
        clock_.Start(machine.now());
        if (audio_) audio_->Start();
        report_.Start();
    }

    // Where it can seek, the sound of the run with the given input is rendered ahead, so
    // that a seek past what has played is as quick as one back.
    void RenderAhead() {
        if (!audio_ || !options_.renderAhead || !options_.player || !options_.player->CanSeek())
            return;
        try {
            audio_->RenderAhead(options_.renderAhead);
        } catch (const sound::ChipUnavailable&) {
        } catch (const std::system_error&) {
            // No thread for it: seeks forward render from the last state played.
        }
    }

    pc::Nanos RealNow() { return audio_ && audio_->drivesClock() ? audio_->Now() : clock_.Now(); }

    // Pauses where the player says; whether the pace to t is left for a seek, the sound
    // then fading out.
    bool LeavesForThePlayer(pc::Machine& machine, pc::Nanos t) {
        if (player_.PausesAt(t)) Pause(machine, t);
        if (!player_.seekAsked()) return false;
        if (audio_) audio_->Hold(t);
        return true;
    }

    // Machine time stands still at t, the sound faded out, until the player plays on or
    // seeks (or the run ends).
    void Pause(pc::Machine& machine, pc::Nanos t) {
        if (audio_) audio_->Hold(t);
        SetTitle(machine);
        while (player_.PausesAt(t) && !player_.seekAsked() && !quitting_ &&
               !machine.ImmediateBreakRequested()) {
            if (waiter_.Wait(kPausedWake)) PollEvents(machine);
            EndWhereTheDisplayIsLost();
            SetTitle(machine);
        }
        if (player_.seekAsked()) return;
        clock_.Start(machine.now());
        if (audio_) audio_->Play();
        SetTitle(machine);
    }

    // The first pace at or after a seek's moment: the frame that stands there is shown, the
    // sound before it rendered unheard, and the player plays on or stays paused.
    void ArriveAtMoment(const pc::Machine& machine, pc::Nanos moment) {
        const pc::LastFrame& frame = player_.ArriveAtMoment();
        if (window_ && !frame.empty()) {
            window_->Show(frame.view());
            player_.OnShown(frame.view());
        }
        clock_.Start(moment);
        if (audio_) {
            audio_->Skip(moment);
            if (!player_.paused()) audio_->Play();
        }
        SetTitle(machine);
    }

    void SetTitle(const pc::Machine& machine) {
        const std::string title = player_.Title(machine);
        if (window_ && title != title_) {
            SDL_SetWindowTitle(window_->sdlWindow(), title.c_str());
            title_ = title;
        }
    }

    // As a PC keeps its screen after a program ends: the last screen, its cursor still
    // blinking, until a key, a click or the window's close (or a signal).
    void HoldFinalScreen() {
        const pc::FrameView screen = final_.view();
        // The frames go on from the screen's own at the VGA's rate: the n-th after it from
        // start + VsyncStart(n) on.
        const pc::Nanos start = clock_.Now() - pc::VsyncStart(0);
        constexpr std::int64_t kLookFrames = pc::kCursorBlinkPeriodFrames / 2;
        bool ended = false;
        while (!ended && !quitting_ && !platform::RunEndRequested() && !EventWait::DisplayLost() &&
               !(machine_ && machine_->BreakRequested())) {
            pc::FrameView frame = screen;
            frame.number = screen.number + pc::FramesStartedAt(clock_.Now() - start) - 1;
            window_->Show(frame);
            // Until the cursor's next change, which the characters' blink keeps time with.
            const std::int64_t next = (frame.number / kLookFrames + 1) * kLookFrames;
            const pc::Nanos due = start + pc::VsyncStart(next - screen.number);
            if (!waiter_.Wait(std::max<pc::Nanos>(due - clock_.Now(), 0))) continue;
            SDL_Event event;
            while (SDL_PollEvent(&event)) ended = EndsHold(event) || ended;
        }
    }

    // Whether an event after the end dismisses the screen; the window's own keys still work.
    bool EndsHold(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
            case SDL_MOUSEBUTTONDOWN:
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    window_->Redraw();
                return false;
            case SDL_KEYDOWN:
                // A key still held from the run repeats: only a new press dismisses.
                if (event.key.repeat) return false;
                if (!IsHostKey(event.key.keysym)) return true;
                HostKey(event.key.keysym);
                return false;
            default:
                return false;
        }
    }

    void HostKey(const SDL_Keysym& key) {
        if (key.scancode == SDL_SCANCODE_F12) {
            SaveScreenshot();
        } else {
            window_->ToggleFullscreen();
            settings_.fullscreen = window_->fullscreen();
        }
    }

    // The run ends at once, as for a closed window, with its outputs complete; the window
    // is gone with its display.
    void EndWhereTheDisplayIsLost() {
        if (!EventWait::DisplayLost() || displayLossReported_) return;
        displayLossReported_ = true;
        std::fputs("tovel: the window's display went away; the recordings are kept\n", stderr);
        throw pc::ProgramEnd{pc::kExitNoDisplay, {}};
    }

    void PollEvents(pc::Machine& machine) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(machine, event);
    }

    void Quit(pc::Machine& machine) {
        if (quitting_) return;
        quitting_ = true;
        machine.RequestImmediateBreak();
    }

    void HandleEvent(pc::Machine& machine, const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                Quit(machine);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    Quit(machine);
                else if (window_ && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                    window_->Redraw();
                break;
            case SDL_KEYDOWN:
                KeyDown(machine, event.key);
                break;
            case SDL_KEYUP:
                KeyUp(machine, event.key);
                break;
            default:
                break;
        }
    }

    // F11 and Alt+Enter (fullscreen) and F12 (screenshot) belong to the host, not the PC.
    static bool IsHostKey(const SDL_Keysym& key) {
        const bool enter =
            key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
        return key.scancode == SDL_SCANCODE_F11 || key.scancode == SDL_SCANCODE_F12 ||
               (enter && (key.mod & KMOD_ALT));
    }

    static bool IsBreakKey(const SDL_Keysym& key) {
        return (key.mod & KMOD_CTRL) &&
               (key.scancode == SDL_SCANCODE_C || key.scancode == SDL_SCANCODE_PAUSE);
    }

    void KeyDown(pc::Machine& machine, const SDL_KeyboardEvent& event) {
        const SDL_Keysym& key = event.keysym;
        if (IsHostKey(key)) {
            if (event.repeat || !window_) return;
            HostKey(key);
            return;
        }
        if (!IsBreakKey(key) && player_.Key(machine, event, pacingTo_)) return;
        // A held key repeats as the PC's keyboard repeats it, in the machine: the host's
        // own repeat differs from one user's settings to another's and is not input.
        if (event.repeat) return;
        const std::optional<PcKey> pcKey = TranslateKey(key.scancode, key.mod);
        if (!pcKey) return;
        held_.insert(pcKey->scanCode);
        if (IsBreakKey(key))
            Enter(machine, pc::InputKind::kBreakDown, pcKey->scanCode);
        else if (pcKey->makesKeystroke)
            Enter(machine, pc::InputKind::kKeyDown, pcKey->scanCode, pcKey->character);
        else
            Enter(machine, pc::InputKind::kModifierDown, pcKey->scanCode);
    }

    // A key the machine has seen pressed is let go there, even while paused: it would stay
    // held otherwise. The player's keys and the host's never reach it.
    void KeyUp(pc::Machine& machine, const SDL_KeyboardEvent& event) {
        const std::optional<PcKey> pcKey = TranslateKey(event.keysym.scancode, event.keysym.mod);
        if (pcKey && held_.erase(pcKey->scanCode) > 0)
            Enter(machine, pc::InputKind::kKeyUp, pcKey->scanCode);
    }

    void Enter(pc::Machine& machine, pc::InputKind kind, std::uint8_t scanCode,
               std::uint8_t character = 0) {
        machine.Enter(kind, scanCode, character);
        player_.OnEntered(pacingTo_);
        // The sound kept after this input came from a run without it.
        if (!audio_) return;
        audio_->states().ForgetAfter(pacingTo_, sound::kOplNativeRate);
        audio_->AheadHoldsUntil(pacingTo_);
    }

    void SaveScreenshot() {
        const std::filesystem::path written = window_->SaveScreenshot(".");
        if (written.empty())
            std::fputs("tovel: cannot write a screenshot\n", stderr);
        else
            std::fprintf(stderr, "tovel: screenshot %s\n", written.filename().c_str());
    }

    SdlSession session_;
    TerminalGuard terminal_;
    platform::ConsoleOutput console_;
    WindowSettings settings_;
    bool exitAtEnd_;
    EventWait waiter_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<AudioOutput> audio_;
    PerformanceClock clock_;
    TimingReport report_;
    pc::LastFrame final_;  // the screen the program left
    pc::Machine* machine_ = nullptr;
    pc::Nanos lastPoll_ = 0;
    pc::Nanos pacingTo_ = 0;  // the pace under way, where input taken now happens
    WindowPlayer player_;
    SdlOptions options_;
    std::set<std::uint8_t> held_;  // the scan codes of the keys down on the machine
    std::string title_ = "tovel";
    std::optional<pc::Nanos> unchangedFrameAt_;  // a frame found to look like the one on show
    bool started_ = false;
    bool quitting_ = false;
    bool displayLossReported_ = false;
};

std::unique_ptr<pc::Host> OpenSdlHost(const SdlOptions& options, std::string& error) {
    // The terminal's Ctrl+C belongs to the program (a break), not to SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a display server SDL's probing only prints noise before it falls back to
    // drivers that show nothing; a user who names a driver gets that driver.
    const bool driverNamed = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverNamed && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "no display found";
        return nullptr;
    }
    // Without a Wayland display named, only X11 is probed: the Wayland probe would print
    // its own complaint about XDG_RUNTIME_DIR before the program's one line.
    const bool x11Only = !driverNamed && !SDL_getenv("WAYLAND_DISPLAY");
    if (x11Only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = x11Only ? std::string("no X display at ") + SDL_getenv("DISPLAY") : SDL_GetError();
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !driverNamed) {
        error = "no display found";
        SDL_Quit();
        return nullptr;
    }
    // Made now, so that a display that cannot show one is found before the intro starts,
    // and shown at once: the window is the PC's monitor, on from the first text.
    std::unique_ptr<Window> window =
        Window::Open({options.scale, options.fullscreen, options.software}, error);
    if (!window) {
        SDL_Quit();
        return nullptr;
    }
    window->SetVisible(true);
    std::unique_ptr<AudioOutput> audio;
    if (!options.mute) {
        std::string why;
        try {
            audio = AudioOutput::Open(why);
        } catch (const sound::ChipUnavailable& missing) {
            why = missing.what();  // the window plays on without sound
        }
        if (!audio) std::fprintf(stderr, "tovel: no sound (%s)\n", why.c_str());
    }
    return std::make_unique<SdlHost>(options, std::move(window), std::move(audio));
}

}  // namespace
}  // namespace hosts

// The module's entry, looked up by name (kCreateSdlHostSymbol) by the program.
extern "C" [[gnu::visibility("default")]] pc::Host* tovel_create_sdl_host(
    const hosts::SdlOptions& options, std::string& error) {
    return hosts::OpenSdlHost(options, error).release();
}
