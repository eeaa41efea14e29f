// What a host's player keys ask of the program's player (app/player.h): where the scenes
// start, and whether a seek may run the machine again. Seeking itself is the machine's
// (Machine::RequestSeek).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace pc {

struct SceneMark {
    Nanos time = 0;
    std::string name;
};

// The scene a moment is in: the last whose start is at or before it, so that a moment on a
// scene's very start is that scene's ("" before the first).
inline std::string_view SceneAt(const std::vector<SceneMark>& marks, Nanos moment) {
    std::string_view name;
    for (const SceneMark& mark : marks)
        if (mark.time <= moment) name = mark.name;
    return name;
}

class PlayerControl {
  public:
    virtual ~PlayerControl() = default;
    // Where each scene starts in the run of this machine's input so far and no more, in
    // order.
    virtual std::vector<SceneMark> Scenes(const Machine& machine) = 0;
    // The scene of that run a moment is in (SceneAt).
    std::string SceneOf(const Machine& machine, Nanos moment) {
        return std::string(SceneAt(Scenes(machine), moment));
    }
    // False where a seek would cut what the outputs hold (a recording holds one run).
    virtual bool CanSeek() const = 0;
};

}  // namespace pc
