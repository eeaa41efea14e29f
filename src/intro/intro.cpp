#include "intro/intro.h"

#include "gfx/fade.h"
#include "gfx/screen.h"
#include "intro/scenes.h"
#include "intro/text_screens.h"
#include "music/music.h"
#include "support/hidden_message.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr std::uint16_t kPauseAfterScrollerMs = 2000;
constexpr std::uint8_t kWhite = 63;
constexpr std::uint8_t kFadeToWhiteSteps = 10;

// The run-time and console start-up: program-wide state as a fresh program has it.
void RuntimeStartup() {
    ResetTickWait();
}

}  // namespace

void MusicBegin() {
    MusicLoad(kMusicFile);  // a missing module only leaves the intro silent
    MusicStart();
}

void MusicEnd() {
    MusicStop();
    MusicFree();
}

void RunIntro() {
    RuntimeStartup();
    MusicStartup();
    HiddenMessageStartup();
    LoadingScreen();
    SetGraphicsMode();
    MusicBegin();
    OpeningScene();
    StaticScene();
    PictureScene();
    ScrollerScene();
    MusicFadeOut();
    DelayMs(kPauseAfterScrollerMs);
    FadeToColor(kWhite, kWhite, kWhite, kFadeToWhiteSteps);
    SwitchOff();
    SetTextMode();
    ClosingMessage();
    MusicEnd();
}

}  // namespace tovel
