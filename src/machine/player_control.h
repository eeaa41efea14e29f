// What a host's player keys ask of the program's player (app/player.h): where the scenes
// start, and whether a seek may run the machine again. Seeking itself is the machine's
// (Machine::RequestSeek).
#pragma once

#include <string>
#include <vector>

#include "machine/machine.h"

namespace pc {

struct SceneMark {
    Nanos time = 0;
    std::string name;
};

class PlayerControl {
  public:
    virtual ~PlayerControl() = default;
    // Where each scene starts in the run of this machine's input so far and no more, in
    // order.
    virtual std::vector<SceneMark> Scenes(const Machine& machine) = 0;
    // False where a seek would cut what the outputs hold (a recording holds one run).
    virtual bool CanSeek() const = 0;
};

}  // namespace pc
