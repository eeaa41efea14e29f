// The intro as a player runs it: from power-on to its end, and wherever the host seeks,
// on a new machine from power-on again to the moment (Machine::PlayFrom), with the input up
// to it. The machine is deterministic, so a moment, its machine time and the input before
// it, is reached exactly; a whole run takes a few milliseconds natively.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/intro_machine.h"
#include "app/options.h"
#include "machine/input.h"
#include "machine/machine.h"
#include "machine/player_control.h"
#include "sound/chip_indexer.h"

namespace app {

struct PlayerSettings {
    pc::MachineConfig config;
    // The input played on every run: an input log and the command line's held keys. The
    // host's own input is kept up to each moment sought and dropped after it.
    pc::InputLog given;
    std::vector<pc::MachineObserver*> outputs;  // every run's observers besides the host
    pc::Nanos startAt = 0;
    // False when the outputs hold one run (a recording): then the host cannot seek.
    bool canSeek = true;
    // Each machine made, before its run, and nullptr before it goes (the run signals'
    // machine).
    std::function<void(pc::Machine*)> onMachine;
};

class Player : public pc::PlayerControl {
  public:
    explicit Player(PlayerSettings settings) : settings_(std::move(settings)) {}

    void AddOutput(pc::MachineObserver* output) { settings_.outputs.push_back(output); }
    // Runs the intro on host to power-off, again from power-on at each seek.
    RunEnd Play(pc::Host& host);

    // A run of its own for each input not asked for before (the title asks at every pause).
    std::vector<pc::SceneMark> Scenes(const pc::Machine& machine) override;
    bool CanSeek() const override { return settings_.canSeek; }
    // Every chip write of the run with the given input alone (none of the host's), in
    // order: the sound a host may render ahead for its seeks (sound::ChipIndexer). A run
    // of a machine of its own, as SceneStarts.
    std::vector<sound::TimedChipWrite> GivenRunChipWrites();

    // The input of the run on machine: the given input and the host's, in the order the
    // machine takes them (the host's first where both fall on one time).
    pc::InputLog InputOf(const pc::Machine& machine) const;

  private:
    PlayerSettings settings_;
    pc::InputLog entered_;  // the host's input kept from the runs before this one
    // The scenes of the latest input asked about.
    pc::InputLog scenesInput_;
    std::optional<std::vector<pc::SceneMark>> scenes_;
};

// The input the command line gives: the --input log's and the held keys and break; empty
// with the reason in error where the log cannot be read or is not one.
pc::InputLog GivenInput(const Options& options, std::string& error);

// The machine time where each scene starts in a run of input, from the program itself: a
// run of a machine of its own on a thread of its own, which another machine's pace may
// ask for.
std::vector<pc::SceneMark> SceneStarts(const pc::MachineConfig& config, const pc::InputLog& input);

// A headless run of the intro to its end with input and an observer, on this thread, nothing
// shown or paced.
void RunQuietly(const pc::MachineConfig& config, const pc::InputLog& input,
                pc::MachineObserver& observer);

// Input in the order a machine takes it when entered is the host's (taken while it paces)
// and given was scheduled: by time, the host's first at one time.
pc::InputLog MergeInput(const pc::InputLog& entered, const pc::InputLog& given);

}  // namespace app
