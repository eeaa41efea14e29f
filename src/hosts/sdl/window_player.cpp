// The window player's keys, its seeks and its title.
#include "hosts/sdl/window_player.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "hosts/sdl/player_keys.h"
#include "machine/machine_time.h"

namespace hosts {
namespace {

bool TogglesPause(SDL_Scancode key) {
    return key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_AUDIOPLAY;
}

}  // namespace

bool WindowPlayer::Key(pc::Machine& machine, const SDL_KeyboardEvent& event, pc::Nanos t) {
    const SDL_Scancode key = event.keysym.scancode;
    if (TogglesPause(key)) {
        if (!event.repeat) TogglePause(t);
        return true;
    }
    const bool media = key == SDL_SCANCODE_AUDIONEXT || key == SDL_SCANCODE_AUDIOPREV;
    if (!paused_ && !media) return false;
    const pc::Nanos now = StandsAt(machine);
    std::optional<pc::Nanos> moment;
    switch (key) {
        case SDL_SCANCODE_PERIOD:
            moment = pc::VsyncStart(shownNumber_ + 1);
            break;
        case SDL_SCANCODE_COMMA:
            moment = pc::VsyncStart(std::max<std::int64_t>(shownNumber_ - 1, 0));
            break;
        case SDL_SCANCODE_RIGHT:
            moment = now + kSeekStep;
            break;
        case SDL_SCANCODE_LEFT:
            moment = std::max<pc::Nanos>(now - kSeekStep, 0);
            break;
        case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_AUDIONEXT:
            moment = SceneFrom(machine, true);
            break;
        case SDL_SCANCODE_PAGEUP:
        case SDL_SCANCODE_AUDIOPREV:
            moment = SceneFrom(machine, false);
            break;
        case SDL_SCANCODE_HOME:
            moment = 0;
            break;
        default:
            return paused_;  // a paused machine takes no key
    }
    if (moment && !seekAsked_) SeekTo(machine, *moment, paused_);
    return true;
}

void WindowPlayer::TogglePause(pc::Nanos t) {
    paused_ = !paused_;
    pausedAfter_ = t - 1;  // at once, in the pace under way
}

void WindowPlayer::SeekTo(pc::Machine& machine, pc::Nanos moment, bool stayPaused) {
    if (!control_ || !control_->CanSeek()) {
        if (!refusalSaid_)
            std::fputs("tovel: no seeking while recording: a recording holds one run\n", stderr);
        refusalSaid_ = true;
        return;
    }
    seekAsked_ = true;
    stayPausedAfterSeek_ = stayPaused;
    machine.RequestSeek(moment);
}

std::optional<pc::Nanos> WindowPlayer::SceneFrom(const pc::Machine& machine, bool next) const {
    if (!control_) return std::nullopt;
    const std::vector<pc::SceneMark> marks = control_->Scenes(machine);
    const pc::Nanos now = StandsAt(machine);
    if (next) {
        for (const pc::SceneMark& mark : marks)
            if (mark.time > now) return mark.time;
        return std::nullopt;
    }
    pc::Nanos start = 0;
    for (const pc::SceneMark& mark : marks)
        if (mark.time + kSceneRestartGrace <= now) start = mark.time;
    return start;
}

void WindowPlayer::OnSeek(pc::Nanos moment) {
    seekAsked_ = false;
    seekTo_ = moment;
    arrivedAt_ = 0;  // the new machine starts from power-on
    seekFrame_ = {};
}

bool WindowPlayer::KeepsForTheSeek(const pc::FrameView& frame) {
    if (!seekTo_ || frame.time >= *seekTo_) return false;
    // Only a frame that can be the last before the moment is worth keeping.
    if (frame.number + 1 >= pc::FramesStartedAt(*seekTo_)) seekFrame_.Keep(frame);
    return true;
}

const pc::LastFrame& WindowPlayer::ArriveAtMoment() {
    paused_ = stayPausedAfterSeek_;
    pausedAfter_ = seekTo_.value_or(0);
    arrivedAt_ = pausedAfter_;
    seekTo_.reset();
    if (seekFrame_.empty()) {
        // Before the run's first frame the monitor shows nothing: black, not the frame left.
        static const std::vector<std::uint8_t> kUnlit(pc::kScreenBytes);
        static const pc::Dac::Table kBlack{};
        seekFrame_.Keep({.number = pc::FramesStartedAt(pausedAfter_) - 1,
                         .time = pausedAfter_,
                         .mode = pc::kModeGraphics,
                         .pixels = std::span<const std::uint8_t, pc::kScreenBytes>(kUnlit),
                         .dac = &kBlack});
    }
    shownNumber_ = seekFrame_.view().number;
    return seekFrame_;
}

std::string WindowPlayer::Title(const pc::Machine& machine) const {
    if (!paused_) return "tovel";
    const pc::Nanos moment = StandsAt(machine);
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", pc::ToSeconds(moment));
    const std::string scene = control_ ? control_->SceneOf(machine, moment) : "";
    return "tovel - paused at " + std::string(time) + (scene.empty() ? "" : ", " + scene) +
           " (Pause plays on)";
}

}  // namespace hosts
