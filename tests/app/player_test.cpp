// The player: a seek runs the machine again from power-on to the moment, with the input up
// to it, and puts the chip's state kept nearest before it back; what is shown and heard
// from the moment on must be a whole run's, frame for frame and sample for sample.
#include "app/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "harness/frame_log.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "machine/frames.h"
#include "machine/keyboard.h"
#include "sound/chip_renderer.h"

namespace app {
namespace {

using pc::FromSeconds;
using pc::Nanos;

struct FrameSeen {
    Nanos time = 0;
    std::uint64_t hash = 0;
    bool operator==(const FrameSeen&) const = default;
};

// What was shown and heard from one moment on, up to the next seek or the end.
struct Stretch {
    Nanos from = 0;
    std::vector<FrameSeen> frames;
    std::int64_t firstPair = 0;
    std::vector<std::int16_t> sound;  // at most soundPairs pairs from firstPair on
};

struct Seek {
    Nanos at;  // the host asks for it when it first paces to this machine time or later
    Nanos to;
};

// A headless host that plays as a player's host does: it shows and hears only what comes
// from each moment on, seeks where its plan says, and enters input of its own.
class PlayingHost : public pc::Host {
  public:
    PlayingHost(sound::ChipStates& states, std::vector<Seek> seeks, pc::InputLog own,
                std::int64_t soundPairs)
        : states_(states), seeks_(std::move(seeks)), own_(std::move(own)), soundPairs_(soundPairs) {
        renderer_.KeepStates(&states_);
        stretches.push_back({});
    }

    void PaceTo(pc::Machine& machine, Nanos t) override {
        if (skipPending_) {
            renderer_.SkipUntil(stretches.back().from);
            skipPending_ = false;
        }
        // Its own input, once, the first time the run passes it.
        while (nextOwn_ < own_.size() && own_[nextOwn_].time <= t) {
            const pc::InputEvent& e = own_[nextOwn_++];
            machine.Enter(e.kind, e.scanCode, e.character);
        }
        if (nextSeek_ < seeks_.size() && seeks_[nextSeek_].at <= t)
            machine.RequestSeek(seeks_[nextSeek_++].to);
        // The player's runs of machines of their own, as a host's scene keys ask for them.
        if (control && t >= askAt && !asked) {
            asked = true;
            scenesAsked = control->Scenes(machine).size();
            chipWritesAsked = control->GivenRunChipWrites().size();
        }
    }
    Player* control = nullptr;
    Nanos askAt = 0;
    bool asked = false;
    std::size_t scenesAsked = 0;
    std::size_t chipWritesAsked = 0;
    void ConsoleWrite(std::string_view) override {}
    void ConsoleClear() override {}

    void OnSeek(Nanos moment) override {
        stretches.push_back({moment, {}, pc::CountAt(moment, sound::kOplNativeRate), {}});
        ASSERT_TRUE(renderer_.SeekTo(moment, states_));
        skipPending_ = true;
    }
    void OnFrame(const pc::FrameView& frame) override {
        if (frame.time < stretches.back().from) return;
        if (last_.Keep(frame)) lastHash_ = tovel::test::HashFrame(frame);
        stretches.back().frames.push_back({frame.time, lastHash_});
        Hear(frame.time);
    }
    void OnChipWrite(Nanos time, std::uint8_t reg, std::uint8_t value) override {
        renderer_.OnChipWrite(time, reg, value);
    }
    void OnPowerOff(Nanos time) override { Hear(time); }

    std::vector<Stretch> stretches;

  private:
    void Hear(Nanos until) {
        Stretch& stretch = stretches.back();
        const std::int64_t heard =
            static_cast<std::int64_t>(stretch.sound.size()) / sound::kSamplesPerPair;
        if (heard >= soundPairs_) return;
        const std::int64_t end =
            std::min(pc::CountAt(until, sound::kOplNativeRate), stretch.firstPair + soundPairs_);
        if (end > renderer_.pairsRendered())
            renderer_.RenderUntil(pc::CountStart(end, sound::kOplNativeRate), stretch.sound);
    }

    sound::ChipStates& states_;
    sound::ChipRenderer renderer_;
    std::vector<Seek> seeks_;
    std::size_t nextSeek_ = 0;
    pc::InputLog own_;
    std::size_t nextOwn_ = 0;
    std::int64_t soundPairs_;
    bool skipPending_ = false;
    pc::LastFrame last_;
    std::uint64_t lastHash_ = 0;
};

PlayerSettings IntroSettings(pc::InputLog given = {}) {
    return {.config = ForTheIntro({.dataDirectory = tovel::test::DataDirectory()}),
            .given = std::move(given),
            .outputs = {},
            .onMachine = {}};
}

// A whole run, every frame and all of its sound, and the chip's states along it.
struct WholeRun {
    explicit WholeRun(pc::InputLog given = {}, pc::InputLog own = {})
        : host(states, {}, std::move(own), std::numeric_limits<std::int64_t>::max()) {
        Player player(IntroSettings(std::move(given)));
        end = player.Play(host).code;
    }
    sound::ChipStates states;
    PlayingHost host;
    int end = -1;
    const Stretch& all() const { return host.stretches.front(); }
};

// Whether stretch is what the whole run showed and played from its moment on.
::testing::AssertionResult SameAsWholeRun(const Stretch& stretch, const Stretch& whole) {
    std::vector<FrameSeen> expected;
    for (const FrameSeen& frame : whole.frames)
        if (frame.time >= stretch.from) expected.push_back(frame);
    // The closing text ends the run where it starts: nothing is shown or heard after it.
    const bool atTheEnd = expected.empty();
    expected.resize(std::min(expected.size(), stretch.frames.size()));
    if ((stretch.frames.empty() && !atTheEnd) || stretch.frames != expected)
        return ::testing::AssertionFailure()
               << "the frames from " << pc::ToSeconds(stretch.from) << " s differ";
    const auto at = static_cast<std::size_t>(stretch.firstPair) * sound::kSamplesPerPair;
    if ((stretch.sound.empty() && !atTheEnd) || at + stretch.sound.size() > whole.sound.size() ||
        !std::equal(stretch.sound.begin(), stretch.sound.end(), whole.sound.begin() + at))
        return ::testing::AssertionFailure()
               << "the sound from " << pc::ToSeconds(stretch.from) << " s differs";
    return ::testing::AssertionSuccess();
}

WholeRun& PlainRun() {
    static WholeRun run;
    return run;
}

TEST(Player, ScenesStartWhereTheProgramSaysInTheirOrder) {
    tovel::test::TestMachine tm(pc::MachineConfig{.dataDirectory = tovel::test::DataDirectory()});
    ASSERT_EQ(tovel::test::RunProgram(tovel::RunIntro).code, 0);
    const auto& modes = tm.log.modeChanges();
    ASSERT_EQ(modes.size(), 2u);
    const std::vector<pc::SceneMark> marks = SceneStarts(IntroSettings().config, {});
    ASSERT_EQ(marks.size(), tovel::kSceneNames.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].name, tovel::kSceneNames[i]) << "the scenes out of order";
        if (i > 0) {
            EXPECT_GT(marks[i].time, marks[i - 1].time) << marks[i].name;
        }
    }
    EXPECT_EQ(marks.front().time, 0) << "the loading screen starts at power-on";
    EXPECT_EQ(marks[1].time, modes[0].first) << "the opening starts with the graphics mode";
    EXPECT_EQ(marks.back().time, modes[1].first) << "the closing starts with the text mode";
    EXPECT_LE(marks.back().time, tm.machine.now());
}

// The scene a moment is in, as the window's title and the page name it: a moment on a
// scene's very start is that scene's, a frame before it the one before.
TEST(Player, NamesTheSceneWhoseStartIsAtOrBeforeTheMoment) {
    struct Case {
        const char* fault;
        std::string_view scene;
        std::string_view before;  // a frame before its start ("" for none)
    };
    const std::vector<Case> cases = {
        {"power-on is in no scene", tovel::kSceneLoading, ""},
        {"the opening's start named the loading", tovel::kSceneOpening, tovel::kSceneLoading},
        {"the static's start named the opening", tovel::kSceneStatic, tovel::kSceneOpening},
        {"the pictures' start named the static", tovel::kScenePictures, tovel::kSceneStatic},
        {"the scroller's start named the pictures", tovel::kSceneScroller, tovel::kScenePictures},
        {"the finale's start named the scroller", tovel::kSceneFinale, tovel::kSceneScroller},
        {"the closing's start named the finale", tovel::kSceneClosing, tovel::kSceneFinale},
    };
    const Nanos frame = pc::VsyncStart(1) - pc::VsyncStart(0);
    tovel::test::TestMachine tm(IntroSettings().config);
    Player player(IntroSettings());
    const std::vector<pc::SceneMark> marks = player.Scenes(tm.machine);
    ASSERT_EQ(marks.size(), cases.size());
    for (const Case& c : cases) {
        const auto mark = std::ranges::find(marks, c.scene, &pc::SceneMark::name);
        ASSERT_NE(mark, marks.end()) << c.fault;
        EXPECT_EQ(player.SceneOf(tm.machine, mark->time), c.scene) << c.fault;
        if (!c.before.empty()) {
            EXPECT_EQ(player.SceneOf(tm.machine, mark->time - frame), c.before) << c.fault;
        }
    }
}

// Every scene's start and fifty moments anywhere: each sought from power-on.
TEST(Player, ASeekToAnySceneOrMomentShowsAndSoundsAsTheWholeRun) {
    WholeRun& whole = PlainRun();
    ASSERT_EQ(whole.end, 0);
    std::vector<Nanos> moments;
    for (const pc::SceneMark& mark : SceneStarts(IntroSettings().config, {}))
        moments.push_back(mark.time);
    std::mt19937 random(32);
    const Nanos end = whole.all().frames.back().time;
    std::uniform_int_distribution<Nanos> anywhere(0, end - 1);
    for (int i = 0; i < 50; ++i) moments.push_back(anywhere(random));
    constexpr std::int64_t kHeardPairs = sound::kOplNativeRate / 20;
    for (const Nanos moment : moments) {
        PlayingHost host(whole.states, {{0, moment}}, {}, kHeardPairs);
        Player player(IntroSettings());
        ASSERT_EQ(player.Play(host).code, 0);
        ASSERT_EQ(host.stretches.size(), 2u);
        EXPECT_TRUE(SameAsWholeRun(host.stretches.back(), whole.all()));
    }
}

TEST(Player, SeeksBackAndForthLeaveEveryStretchExact) {
    const Nanos second = FromSeconds(1);
    constexpr std::uint8_t kScanA = 0x1E;
    const Nanos scroller = SceneStarts(IntroSettings().config, {})[4].time;
    // The host's own key held in the scroller, and the same key as given input.
    const pc::InputLog held = {{scroller + 2 * second, pc::InputKind::kKeyDown, kScanA, 'a'},
                               {scroller + 4 * second, pc::InputKind::kKeyUp, kScanA, 0}};
    struct Case {
        const char* fault;
        std::vector<Seek> seeks;
        pc::InputLog own;
        std::vector<bool> keyHeld;  // for each stretch: its run has the key held
    };
    const std::vector<Case> cases = {
        {"a seek back replays otherwise", {{30 * second, 10 * second}}, {}, {false, false}},
        {"a seek forward lands otherwise", {{10 * second, 40 * second}}, {}, {false, false}},
        {"a seek to the moment it stands at (a frame step) moves",
         {{20 * second, 20 * second}},
         {},
         {false, false}},
        {"seeks one after another pile up",
         {{5 * second, 60 * second}, {61 * second, 3 * second}, {4 * second, 90 * second}},
         {},
         {false, false, false, false}},
        {"the host's input is lost, or differs from the same input given", {}, held, {true}},
        {"the host's input before the moment sought is dropped",
         {{scroller + 6 * second, scroller + 5 * second}},
         held,
         {true, true}},
        {"the host's input after the moment sought is kept",
         {{scroller + 6 * second, scroller + second}},
         held,
         {true, false}},
    };
    WholeRun& plain = PlainRun();
    WholeRun withKey(held);
    for (const Case& c : cases) {
        PlayingHost host(plain.states, c.seeks, c.own, sound::kOplNativeRate / 10);
        Player player(IntroSettings());
        ASSERT_EQ(player.Play(host).code, 0) << c.fault;
        ASSERT_EQ(host.stretches.size(), c.keyHeld.size()) << c.fault;
        for (std::size_t i = 0; i < c.keyHeld.size(); ++i)
            EXPECT_TRUE(SameAsWholeRun(host.stretches[i], (c.keyHeld[i] ? withKey : plain).all()))
                << c.fault << ", stretch " << i;
    }
    EXPECT_NE(withKey.all().frames.size(), plain.all().frames.size())
        << "the key held does not change the run: the cases prove nothing";
}

// The scene keys' runs happen while the program waits in the host's pace: they must leave
// its run, and the program's globals, as they were.
TEST(Player, RunsAskedForInTheMiddleOfARunLeaveItExact) {
    WholeRun& plain = PlainRun();
    // Asked for while the music plays, and heard for two seconds after.
    const Nanos askAt = SceneStarts(IntroSettings().config, {})[1].time + FromSeconds(2);
    PlayingHost host(plain.states, {}, {},
                     pc::CountAt(askAt + FromSeconds(2), sound::kOplNativeRate));
    Player player(IntroSettings());
    host.control = &player;
    host.askAt = askAt;
    ASSERT_EQ(player.Play(host).code, 0);
    EXPECT_EQ(host.scenesAsked, tovel::kSceneNames.size());
    EXPECT_GT(host.chipWritesAsked, 1000u);
    ASSERT_EQ(host.stretches.size(), 1u);
    EXPECT_TRUE(SameAsWholeRun(host.stretches.front(), plain.all()));
}

TEST(Player, GivenInputIsTheLogsAndTheCommandLinesOrRefused) {
    tovel::test::TempDirectory folder;
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder.path() / name) << text;
        return (folder.path() / name).string();
    };
    const std::string log =
        write("keys.txt", std::string(pc::kInputLogHeader) + "\n2.5 down 1e 61\n3 up 1e\n");
    struct Case {
        const char* fault;
        std::string input;
        std::string error;
        std::size_t events;
    };
    const std::vector<Case> cases = {
        {"the log and the held key not merged", log, "", 5},
        {"a missing log taken for no input", (folder.path() / "none.txt").string(),
         "the input '" + (folder.path() / "none.txt").string() + "' cannot be read", 0},
        {"another file taken for a log", write("other.txt", "hello\n"),
         "the input '" + (folder.path() / "other.txt").string() +
             "' is not an input log: line 1: not a tovel input log (it starts with 'tovel-input "
             "1')",
         0},
    };
    for (const Case& c : cases) {
        Options options;
        options.input = c.input;
        options.holds = {{FromSeconds(1), FromSeconds(2)}};
        options.breakAt = FromSeconds(4);
        std::string error;
        const pc::InputLog input = GivenInput(options, error);
        EXPECT_EQ(error, c.error) << c.fault;
        EXPECT_EQ(input.size(), c.events) << c.fault;
        EXPECT_TRUE(std::ranges::is_sorted(input, {}, &pc::InputEvent::time)) << c.fault;
    }
}

TEST(Player, MergesTheHostsInputFirstAtOneTime) {
    const pc::InputEvent entered{5, pc::InputKind::kKeyDown, pc::kScanSpace, pc::kAsciiSpace};
    const pc::InputEvent given{5, pc::InputKind::kKeyUp, pc::kScanSpace, 0};
    const pc::InputEvent earlier{1, pc::InputKind::kBreak, 0, 0};
    EXPECT_EQ(MergeInput({entered}, {earlier, given}), (pc::InputLog{earlier, entered, given}));
}

}  // namespace
}  // namespace app
