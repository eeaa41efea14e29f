// A player's seek against a headless run of the same stretch, side by side in each
// iteration: the seek runs the machine from power-on to the moment unpaced, puts back the
// chip's state kept nearest before it and renders the sound from there to the moment
// unheard (at most ChipStates::kDefaultSpacingPairs); the headless run only runs the
// machine there. Moments in seconds, a state's spacing just missed in the "_late" ones.
// Counters: the seek's time (the benchmark's), the headless run's (headless_ms) and their
// ratio (seek_per_headless).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/player.h"
#include "harness/test_machine.h"
#include "sound/chip_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

pc::MachineConfig Config() {
    return app::ForTheIntro({.dataDirectory = tovel::test::DataDirectory()});
}

// Ends the run where the machine reaches the moment.
struct Reached {};

// A host that runs to a moment and stops there, with the chip put back for it where it
// has states to hear from.
class SeekingHost : public pc::Host {
  public:
    SeekingHost(pc::Nanos moment, const sound::ChipStates* states)
        : moment_(moment), states_(states) {}
    void PaceTo(pc::Machine& /*machine*/, pc::Nanos t) override {
        if (t < moment_) return;
        if (renderer_) renderer_->SkipUntil(moment_);
        throw Reached{};
    }
    void ConsoleWrite(std::string_view) override {}
    void ConsoleClear() override {}
    void OnSeek(pc::Nanos moment) override {
        if (!states_) return;
        renderer_.emplace();
        if (!renderer_->SeekTo(moment, *states_)) throw std::runtime_error("no state to seek to");
    }
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
        if (renderer_) renderer_->OnChipWrite(time, reg, value);
    }

  private:
    pc::Nanos moment_;
    const sound::ChipStates* states_;
    std::optional<sound::ChipRenderer> renderer_;
};

// The chip's states of a whole run, as a player keeps them while it plays.
const sound::ChipStates& WholeRunStates() {
    static sound::ChipStates states;
    static const bool kept = [] {
        struct Keeper : pc::MachineObserver {
            Keeper() { renderer.KeepStates(&states); }
            void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
                renderer.OnChipWrite(time, reg, value);
            }
            void OnPowerOff(pc::Nanos time) override {
                std::vector<std::int16_t> heard;
                renderer.RenderUntil(time, heard);
            }
            sound::ChipRenderer renderer;
        } keeper;
        tovel::test::TestMachine tm(Config());
        tm.machine.AddObserver(&keeper);
        tovel::test::RunProgram(tovel::RunIntro);
        return true;
    }();
    (void)kept;
    return states;
}

// From power-on to moment: a seek when states are given, else a headless run.
double SecondsTo(pc::Nanos moment, const sound::ChipStates* states) {
    const auto start = Clock::now();
    SeekingHost host(moment, states);
    pc::Machine machine(host, Config());
    if (states) machine.PlayFrom(moment);
    try {
        app::RunIntroToPowerOff(machine);
    } catch (const Reached&) {
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SeekAgainstHeadlessRun(benchmark::State& state, double seconds) {
    const sound::ChipStates& states = WholeRunStates();
    const pc::Nanos moment = pc::FromSeconds(seconds);
    double seek = 0, headless = 0;
    for (auto _ : state) {
        headless += SecondsTo(moment, nullptr);
        const double once = SecondsTo(moment, &states);
        seek += once;
        state.SetIterationTime(once);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["headless_ms"] = headless / runs * 1000;
    state.counters["seek_per_headless"] = seek / headless;
}

// Each just before a state's spacing, the most sound to render: 0.25 s less a pair.
constexpr double kLate = 0.25 - 1.0 / 49'716;

BENCHMARK_CAPTURE(BM_SeekAgainstHeadlessRun, 5s, 5.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeekAgainstHeadlessRun, 30s_late, 30 + kLate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeekAgainstHeadlessRun, 60s_late, 60 + kLate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeekAgainstHeadlessRun, 100s_late, 100 + kLate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
