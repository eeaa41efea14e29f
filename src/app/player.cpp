// The player's runs: one to the end, or one from power-on to each moment sought.
#include "app/player.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_input.h"

namespace app {
namespace {

// Keeps where each scene starts.
class SceneLog : public pc::MachineObserver {
  public:
    void OnScene(pc::Nanos time, std::string_view name) override {
        marks.push_back({time, std::string(name)});
    }
    std::vector<pc::SceneMark> marks;
};

// A run of a machine of its own while another may be waiting in its pace: on a thread of
// its own, whose globals of the program are its own.
template <typename Result>
Result RunAside(const std::function<Result()>& run) {
    Result result;
    std::exception_ptr failed;
    std::thread([&] {
        try {
            result = run();
        } catch (...) {
            failed = std::current_exception();
        }
    }).join();
    if (failed) std::rethrow_exception(failed);
    return result;
}

class ChipWriteLog : public pc::MachineObserver {
  public:
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
        writes.push_back({time, reg, value});
    }
    std::vector<sound::TimedChipWrite> writes;
};

}  // namespace

void RunQuietly(const pc::MachineConfig& config, const pc::InputLog& input,
                pc::MachineObserver& observer) {
    hosts::HeadlessHost host(hosts::HeadlessHost::Settings{.echoConsole = false});
    pc::Machine machine(host, config);
    machine.AddObserver(&observer);
    hosts::ScheduleInput(machine, input);
    RunIntroToPowerOff(machine);
}

pc::InputLog MergeInput(const pc::InputLog& entered, const pc::InputLog& given) {
    pc::InputLog merged;
    merged.reserve(entered.size() + given.size());
    // The iterator forms: the page's standard library has no ranges algorithms yet.
    std::merge(entered.begin(), entered.end(), given.begin(), given.end(),
               std::back_inserter(merged),
               [](const pc::InputEvent& a, const pc::InputEvent& b) { return a.time < b.time; });
    return merged;
}

pc::InputLog GivenInput(const Options& options, std::string& error) {
    const pc::InputLog commandLine = hosts::CommandLineInput(options.holds, options.breakAt);
    if (options.input.empty()) return commandLine;
    std::ifstream file(options.input, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    pc::InputLog log;
    std::string why;
    if (!file || file.bad()) {
        why = "cannot be read";
    } else if (!pc::ParseInputLog(text.str(), log, why)) {
        why = "is not an input log: " + why;
    }
    if (!why.empty()) {
        error = "the input '" + options.input + "' " + why;
        return {};
    }
    return MergeInput(log, commandLine);
}

std::vector<pc::SceneMark> SceneStarts(const pc::MachineConfig& config, const pc::InputLog& input) {
    return RunAside<std::vector<pc::SceneMark>>([&] {
        SceneLog scenes;
        RunQuietly(config, input, scenes);
        return scenes.marks;
    });
}

std::vector<sound::TimedChipWrite> Player::GivenRunChipWrites() {
    return RunAside<std::vector<sound::TimedChipWrite>>([&] {
        ChipWriteLog log;
        RunQuietly(settings_.config, settings_.given, log);
        return log.writes;
    });
}

pc::InputLog Player::InputOf(const pc::Machine& machine) const {
    pc::InputLog entered = entered_;
    entered.insert(entered.end(), machine.enteredInput().begin(), machine.enteredInput().end());
    return MergeInput(entered, settings_.given);
}

std::vector<pc::SceneMark> Player::Scenes(const pc::Machine& machine) {
    pc::InputLog input = InputOf(machine);
    if (!scenes_ || input != scenesInput_) {
        scenes_ = SceneStarts(settings_.config, input);
        scenesInput_ = std::move(input);
    }
    return *scenes_;
}

RunEnd Player::Play(pc::Host& host) {
    pc::Nanos moment = settings_.startAt;
    bool seeking = moment > 0;
    while (true) {
        pc::Machine machine(host, settings_.config);
        for (pc::MachineObserver* output : settings_.outputs) machine.AddObserver(output);
        // The run signals reach this machine while it runs, and no machine once it is gone.
        struct Announced {
            const PlayerSettings& settings;
            ~Announced() {
                if (settings.onMachine) settings.onMachine(nullptr);
            }
        } announced{settings_};
        if (settings_.onMachine) settings_.onMachine(&machine);
        if (seeking) machine.PlayFrom(moment);
        hosts::ScheduleInput(machine, MergeInput(entered_, settings_.given));
        try {
            return RunIntroToPowerOff(machine);
        } catch (const pc::SeekRequest& seek) {
            // The host's input up to the moment stays; what it entered from there on goes.
            entered_.insert(entered_.end(), machine.enteredInput().begin(),
                            machine.enteredInput().end());
            std::erase_if(entered_, [&](const pc::InputEvent& e) { return e.time >= seek.moment; });
            moment = seek.moment;
            seeking = true;
        }
    }
}

}  // namespace app
