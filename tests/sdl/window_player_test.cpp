// The window's player as the window drives it: its keys taken at a pace, a seek's moment
// reached at the first pace at or after it, the title set there and at every pause. A seek
// lands at the pace that reaches its moment, before the program has marked a scene that
// starts on it: the title must name that scene all the same.
#include "hosts/sdl/window_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/player.h"
#include "harness/test_machine.h"
#include "intro/intro.h"

namespace hosts {
namespace {

SDL_KeyboardEvent KeyDown(SDL_Scancode key) {
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.state = SDL_PRESSED;
    event.keysym.scancode = key;
    return event;
}

bool Unlit(const pc::LastFrame& frame) {
    const pc::FrameView view = frame.view();
    if (view.textMode()) return false;
    return std::ranges::all_of(view.pixels, [&](std::uint8_t colour) {
        return std::all_of(view.dac->begin() + colour * 3, view.dac->begin() + colour * 3 + 3,
                           [](std::uint8_t level) { return level == 0; });
    });
}

// A headless host that plays the window's part (sdl_host.cpp) with its player: paused at its
// first pace, it takes the next key of its list at each pace it stands paused in, and keeps
// the titles it would set, with the moment the player stands at for each.
class WindowLikeHost : public pc::Host {
  public:
    WindowLikeHost(pc::PlayerControl& control, std::vector<SDL_Scancode> keys)
        : player_(&control), keys_(std::move(keys)) {}

    void PaceTo(pc::Machine& machine, pc::Nanos t) override {
        if (player_.seekMoment() && t >= *player_.seekMoment()) {
            const pc::Nanos moment = *player_.seekMoment();
            const pc::LastFrame& frame = player_.ArriveAtMoment();
            arrivals.push_back({moment, frame.empty() ? std::optional<bool>{} : Unlit(frame)});
            SetTitle(machine);
        }
        if (player_.seekAsked()) return;  // the seek's run starts once this pace returns
        if (!started_) {
            started_ = true;
            player_.Key(machine, KeyDown(SDL_SCANCODE_PAUSE), t);
        }
        if (!player_.PausesAt(t)) return;
        SetTitle(machine);
        // The last key plays on, and the run goes to its end.
        const SDL_Scancode key = next_ < keys_.size() ? keys_[next_++] : SDL_SCANCODE_PAUSE;
        player_.Key(machine, KeyDown(key), t);
    }
    void ConsoleWrite(std::string_view /*text*/) override {}
    void ConsoleClear() override {}
    void OnFrame(const pc::FrameView& frame) override {
        if (!player_.KeepsForTheSeek(frame)) player_.OnShown(frame);
    }
    void OnSeek(pc::Nanos moment) override { player_.OnSeek(moment); }

    struct Title {
        pc::Nanos moment;
        std::string text;
    };
    std::vector<Title> titles;  // each title set, in order
    struct Arrival {
        pc::Nanos moment;
        std::optional<bool> unlit;  // whether the frame shown there is all black; none: none
    };
    std::vector<Arrival> arrivals;  // each seek's, in order

  private:
    void SetTitle(const pc::Machine& machine) {
        titles.push_back({player_.StandsAt(machine), player_.Title(machine)});
    }

    WindowPlayer player_;
    std::vector<SDL_Scancode> keys_;
    std::size_t next_ = 0;
    bool started_ = false;
};

app::PlayerSettings IntroSettings() {
    return {.config = app::ForTheIntro({.dataDirectory = tovel::test::DataDirectory()}),
            .given = {},
            .outputs = {},
            .onMachine = {}};
}

std::string PausedTitle(pc::Nanos moment, std::string_view scene) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", pc::ToSeconds(moment));
    return "tovel - paused at " + std::string(time) + ", " + std::string(scene) +
           " (Pause plays on)";
}

// PageDown from the start onto every scene's start, and a frame back from each: every title
// set at a moment names the scene whose start is at or before it.
TEST(WindowPlayer, TheTitleNamesTheSceneOfTheMomentOnAScenesStartAndAFrameBeforeIt) {
    struct Case {
        const char* fault;
        std::string_view scene;  // PageDown from the one before lands on its start
        // What a frame back from there is in; "" for the closing, where the run ends as it
        // starts and no key is taken.
        std::string_view before;
    };
    const std::vector<Case> cases = {
        {"the opening's start named the loading", tovel::kSceneOpening, tovel::kSceneLoading},
        {"the static's start named the opening", tovel::kSceneStatic, tovel::kSceneOpening},
        {"the pictures' start named the static", tovel::kScenePictures, tovel::kSceneStatic},
        {"the scroller's start named the pictures", tovel::kSceneScroller, tovel::kScenePictures},
        {"the finale's start named the scroller", tovel::kSceneFinale, tovel::kSceneScroller},
        {"the closing's start named the finale", tovel::kSceneClosing, ""},
    };
    const std::vector<pc::SceneMark> marks = app::SceneStarts(IntroSettings().config, {});
    ASSERT_EQ(marks.size(), cases.size() + 1);
    // Each scene's start, then a frame back, then PageDown onto the same start again.
    std::vector<SDL_Scancode> keys;
    for (std::size_t i = 0; i < cases.size(); ++i)
        keys.insert(keys.end(), {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_COMMA, SDL_SCANCODE_PAGEDOWN});
    app::Player player(IntroSettings());
    WindowLikeHost host(player, keys);
    ASSERT_EQ(player.Play(host).code, 0);

    // The titles set while the player stood at a moment, by the moment.
    const auto titlesAt = [&](auto standsThere) {
        std::vector<std::string> texts;
        for (const WindowLikeHost::Title& title : host.titles)
            if (standsThere(title.moment)) texts.push_back(title.text);
        return texts;
    };
    for (const Case& c : cases) {
        const auto mark = std::ranges::find(marks, c.scene, &pc::SceneMark::name);
        ASSERT_NE(mark, marks.end()) << c.fault;
        const std::vector<std::string> onStart =
            titlesAt([&](pc::Nanos moment) { return moment == mark->time; });
        ASSERT_FALSE(onStart.empty()) << c.fault << ": never stood at its start";
        for (const std::string& text : onStart)
            EXPECT_EQ(text, PausedTitle(mark->time, c.scene)) << c.fault;
        if (c.before.empty()) continue;
        // A frame back from the start: before it, within a frame or two.
        const pc::Nanos frames = 2 * (pc::VsyncStart(1) - pc::VsyncStart(0));
        const std::vector<std::string> justBefore = titlesAt(
            [&](pc::Nanos moment) { return moment < mark->time && moment >= mark->time - frames; });
        ASSERT_FALSE(justBefore.empty()) << c.fault << ": never stood a frame before its start";
        for (const std::string& text : justBefore)
            EXPECT_NE(text.find(", " + std::string(c.before) + " "), std::string::npos)
                << c.fault << ": " << text;
    }
}

// Home from a picture: the start, where no frame stands yet, shows black, not the picture.
TEST(WindowPlayer, ASeekBeforeTheFirstFrameShowsNoFrameOfTheMomentLeft) {
    app::Player player(IntroSettings());
    WindowLikeHost host(player, {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_HOME});
    ASSERT_EQ(player.Play(host).code, 0);
    ASSERT_EQ(host.arrivals.size(), 3u);
    EXPECT_EQ(host.arrivals[1].unlit, false) << "the static's start, the screen lit";
    EXPECT_EQ(host.arrivals[2].moment, 0);
    EXPECT_EQ(host.arrivals[2].unlit, true) << "the frame of the moment left stays on show";
}

}  // namespace
}  // namespace hosts
