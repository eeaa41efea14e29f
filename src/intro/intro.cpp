// The intro's sequence: start-up, the text screen, the scenes one after another, the closing text.
#include "intro/intro.h"

#include "gfx/fade.h"
#include "gfx/screen.h"
#include "intro/scenes.h"
#include "intro/text_screens.h"
#include "machine/pc.h"
#include "music/music.h"
#include "support/hidden_message.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr std::uint16_t kPauseAfterScrollerMs = 2000;
constexpr std::uint8_t kFadeToWhiteSteps = 10;

}  // namespace

void ProgramStartup() {
    ResetTickWait();
    MusicStartup();
    HiddenMessageStartup();
}

void MusicBegin() {
    MusicLoad(kMusicFile);  // a missing module only leaves the intro silent
    MusicStart();
}

void MusicEnd() {
    MusicStop();
    MusicFree();
}

void RunIntro() {
    ProgramStartup();
    pc::SceneStart(kSceneLoading);
    LoadingScreen();
    pc::SceneStart(kSceneOpening);
    SetGraphicsMode();
    MusicBegin();
    OpeningScene();
    pc::SceneStart(kSceneStatic);
    StaticScene();
    pc::SceneStart(kScenePictures);
    PictureScene();
    pc::SceneStart(kSceneScroller);
    ScrollerScene();
    pc::SceneStart(kSceneFinale);
    MusicFadeOut();
    DelayMs(kPauseAfterScrollerMs);
    FadeToColor(kWhite, kWhite, kWhite, kFadeToWhiteSteps);
    SwitchOff();
    pc::SceneStart(kSceneClosing);
    SetTextMode();
    ClosingMessage();
    MusicEnd();
}

}  // namespace tovel
