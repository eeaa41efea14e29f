// The window's player: pause, frame steps, seeks to a time or a scene, and the title that
// says where it stands. It decides; the window host (sdl_host.cpp) does: it stops machine
// time while paused, holds and plays the sound, and shows the frame a seek lands on.
//
// A seek is the machine's (Machine::RequestSeek): the program's player runs a new machine
// from power-on to the moment unpaced, and the host resumes at the first pace that reaches
// it. A seek made while paused stays paused there, the moment's own frame on show.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "machine/frames.h"
#include "machine/machine.h"
#include "machine/player_control.h"

namespace hosts {

class WindowPlayer {
  public:
    explicit WindowPlayer(pc::PlayerControl* control) : control_(control) {}

    // A key of the player's, acted on, at machine time t (the pace under way); false for
    // any other key. A seek is asked of the machine; seekAsked() says so until it starts.
    bool Key(pc::Machine& machine, const SDL_KeyboardEvent& event, pc::Nanos t);

    bool paused() const { return paused_; }
    // Whether the pace to t stops for the pause: at once after the Pause key, after the
    // moment's own frame after a seek made while paused.
    bool PausesAt(pc::Nanos t) const { return paused_ && t > pausedAfter_; }
    bool seekAsked() const { return seekAsked_; }

    // The run of a seek starts; until the moment is reached nothing is shown, and the frame
    // shown last before it is kept for it.
    void OnSeek(pc::Nanos moment);
    std::optional<pc::Nanos> seekMoment() const { return seekTo_; }
    // Whether a frame is the seek's alone (before its moment), kept where it is the last.
    bool KeepsForTheSeek(const pc::FrameView& frame);
    // The moment reached: the frame that stands at it (black before the run's first), and
    // the pause it keeps.
    const pc::LastFrame& ArriveAtMoment();
    void OnShown(const pc::FrameView& frame) { shownNumber_ = frame.number; }
    // The host entered input at t: a seek back before it runs without it.
    void OnEntered(pc::Nanos t) { lastEntered_ = std::max(lastEntered_, t); }
    pc::Nanos lastEntered() const { return lastEntered_; }

    // The moment the player stands at: the machine's time, or the moment a seek arrived at
    // while the machine has not passed it (its pace may have started before it).
    pc::Nanos StandsAt(const pc::Machine& machine) const {
        return std::max(machine.now(), arrivedAt_);
    }
    // The window's title for where the player stands: the moment and the scene it is in.
    std::string Title(const pc::Machine& machine) const;

  private:
    void TogglePause(pc::Nanos t);
    void SeekTo(pc::Machine& machine, pc::Nanos moment, bool stayPaused);
    // The next scene's start after now, or the start of this one (the one before within
    // kSceneRestartGrace of its start).
    std::optional<pc::Nanos> SceneFrom(const pc::Machine& machine, bool next) const;

    pc::PlayerControl* control_;
    bool paused_ = false;
    pc::Nanos pausedAfter_ = -1;
    bool seekAsked_ = false;
    bool stayPausedAfterSeek_ = false;
    bool refusalSaid_ = false;
    std::optional<pc::Nanos> seekTo_;
    pc::LastFrame seekFrame_;
    std::int64_t shownNumber_ = 0;
    pc::Nanos arrivedAt_ = 0;
    pc::Nanos lastEntered_ = -1;
};

}  // namespace hosts
