// The page's "save this scene": a quiet run of the intro, in a worker of the page's own,
// with the input of the run on show, recorded as the .gif that
// `tovel --headless --input LOG --record scene.gif --from SCENE --to NEXT` makes, byte for
// byte (recording/gif_clip.h); its progress told to the page as it goes.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/intro_machine.h"
#include "app/player.h"
#include "machine/input.h"
#include "recording/gif_clip.h"

namespace {

// clang-format off
EM_JS(void, PageClipProgress, (double fraction), {
    Module.page.clipProgress(fraction);
});
// clang-format on

// The scene's name, a line, then the input log's text (machine/input.h), as the page hands
// them in.
std::string clipText;
std::vector<std::uint8_t> clipBytes;

// The start of the scene named, and of the one after it (the run's end after the last).
struct Stretch {
    std::optional<pc::Nanos> from;
    std::optional<pc::Nanos> to;
    pc::Nanos end = 0;
};

class SceneFinder : public pc::MachineObserver {
  public:
    explicit SceneFinder(std::string_view scene) : scene_(scene) {}
    void OnScene(pc::Nanos time, std::string_view name) override {
        if (stretch.from && !stretch.to) stretch.to = time;
        if (name == scene_) stretch.from = time;
    }
    void OnPowerOff(pc::Nanos time) override { stretch.end = time; }
    Stretch stretch;

  private:
    std::string_view scene_;
};

}  // namespace

extern "C" {

// Room for the clip's text, length bytes, which the page writes before tovel_clip_scene.
EMSCRIPTEN_KEEPALIVE char* tovel_clip_text(int length) {
    clipText.assign(static_cast<std::size_t>(std::max(length, 0)), '\0');
    return clipText.data();
}

// The clip of the scene named from its start to the next one's (or the run's end and its
// final screen), with the input handed in; its size in bytes (tovel_clip_bytes), 0 where
// the run shows nothing of it or the input is not a log.
EMSCRIPTEN_KEEPALIVE int tovel_clip_scene() {
    clipBytes.clear();
    const std::size_t line = clipText.find('\n');
    if (line == std::string::npos) return 0;
    const std::string scene = clipText.substr(0, line);
    const std::string_view log = std::string_view(clipText).substr(line + 1);
    pc::InputLog input;
    std::string why;
    if (!log.empty() && !pc::ParseInputLog(log, input, why)) return 0;
    const pc::MachineConfig config = app::ForTheIntro({.dataDirectory = TOVEL_WEB_DATA_DIR});
    SceneFinder finder(scene);
    app::RunQuietly(config, input, finder);
    const Stretch stretch = finder.stretch;
    if (!stretch.from) return 0;
    const pc::Nanos length = stretch.to.value_or(stretch.end) - *stretch.from;
    recording::GifClip clip(*stretch.from, stretch.to, [&](pc::Nanos time) {
        if (length > 0)
            PageClipProgress(std::min(1.0, static_cast<double>(time - *stretch.from) / length));
    });
    app::RunQuietly(config, input, clip);
    clipBytes = clip.bytes();
    return static_cast<int>(clipBytes.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* tovel_clip_bytes() {
    return clipBytes.data();
}

}  // extern "C"
