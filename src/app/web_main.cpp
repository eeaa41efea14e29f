// The intro in a page: the machine on the web host as the program's player runs it, with
// the data files built into the module, the keys and seeks the page's script hands in;
// the title picture for the page's poster before the start, and a quiet run ahead of it
// for the scenes' starts, a moment's frame and the chip's states along the run (rendered
// in a worker of their own and handed to the machine's as plain bytes, for its seeks).
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/intro_machine.h"
#include "app/player.h"
#include "display/frame_pixels.h"
#include "gfx/pcx.h"
#include "gfx/types.h"
#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "intro/data_files.h"
#include "machine/frames.h"
#include "machine/input.h"
#include "machine/machine.h"
#include "sound/chip_indexer.h"
#include "sound/chip_renderer.h"

namespace {

// Where the build puts the six data files (intro/data_files.h) in the module's file system.
constexpr const char* kDataDirectory = TOVEL_WEB_DATA_DIR;

pc::Machine* running = nullptr;
hosts::WebHost* host = nullptr;
app::Player* player = nullptr;
std::string runInput;  // tovel_input_log's

constexpr int kRgbaBytes = 4;
constexpr int kAlphaByte = 3;
constexpr std::uint8_t kOpaque = 0xFF;

// A host for a machine that only reads a file: nothing of it is shown or paced.
class StillHost : public pc::Host {
  public:
    void PaceTo(pc::Machine& /*machine*/, pc::Nanos /*t*/) override {}
    void ConsoleWrite(std::string_view /*text*/) override {}
    void ConsoleClear() override {}
};

// A host that runs a machine unpaced to a moment and ends its run there, as a seek's run
// gets there (the seek asked of it leaves the program).
class UntilHost : public StillHost {
  public:
    explicit UntilHost(pc::Nanos moment) : moment_(moment) {}
    void PaceTo(pc::Machine& machine, pc::Nanos t) override {
        if (t >= moment_) machine.RequestSeek(moment_);
    }

  private:
    pc::Nanos moment_;
};

std::vector<std::uint8_t> poster;  // RGBA, 320 x 200

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

pc::MachineConfig PageConfig() {
    // The page has no --scroll-speed: the intro's own.
    return app::ForTheIntro({.dataDirectory = kDataDirectory});
}

void Enter(pc::InputKind kind, int scanCode, int character = 0) {
    if (!running) return;
    running->Enter(kind, Byte(scanCode), Byte(character));
    host->OnEntered();
}

// What a quiet run ahead of the real one finds: where each scene starts, and the frame that
// stands at a moment.
class LookAhead : public pc::MachineObserver {
  public:
    explicit LookAhead(pc::Nanos moment) : moment_(moment) {}
    void OnScene(pc::Nanos time, std::string_view name) override {
        scenes += std::to_string(time) + ' ' + std::string(name) + '\n';
    }
    void OnFrame(const pc::FrameView& frame) override {
        if (frame.time <= moment_) atMoment.Keep(frame);
    }
    void OnFinalScreen(const pc::FrameView& screen) override { OnFrame(screen); }
    void OnPowerOff(pc::Nanos time) override { scenes += std::to_string(time) + " end\n"; }
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
        chipWrites.push_back({time, reg, value});
    }

    std::string scenes;  // "time name" lines
    pc::LastFrame atMoment;
    std::vector<sound::TimedChipWrite> chipWrites;

  private:
    pc::Nanos moment_;
};

std::string sceneList;
std::vector<std::uint32_t> momentFrame;  // RGBA at the frame's own size
int momentWidth = 0;

// The input a page's address or the start hands over as an input log's text; none where
// it is not one.
pc::InputLog InputOfText(const char* text) {
    pc::InputLog input;
    std::string why;
    if (!text || !*text || !pc::ParseInputLog(text, input, why)) return {};
    return input;
}

// The chip's states of the run ahead, rendered a stretch at a time between the worker's
// other messages; the bytes of those not yet handed on.
struct RenderAhead {
    std::vector<sound::TimedChipWrite> writes;
    std::size_t nextWrite = 0;
    pc::Nanos renderedTo = 0;
    sound::ChipStates states;
    std::optional<sound::ChipRenderer> renderer;
    std::int64_t handedFrom = 0;  // the pair of the first state not handed on
    std::vector<std::uint8_t> bytes;
};
std::optional<RenderAhead> ahead;

// The states the machine's worker was handed, for its seeks; what the page hands over.
sound::ChipStates aheadStates;
std::vector<std::uint8_t> handedOver;
std::string inputText;

}  // namespace

// Input from the page, taken while the machine waits on the page's sound (at the machine
// time it waits for); a held key repeats as the PC's keyboard repeats it, in the machine.
// Nothing happens once the intro ended.
extern "C" {

// A key that makes a keystroke.
EMSCRIPTEN_KEEPALIVE void tovel_key_press(int scanCode, int character) {
    Enter(pc::InputKind::kKeyDown, scanCode, character);
}

// Shift, Ctrl, Alt and the lock keys: only port 60h sees them.
EMSCRIPTEN_KEEPALIVE void tovel_key_shift(int scanCode) {
    Enter(pc::InputKind::kModifierDown, scanCode);
}

EMSCRIPTEN_KEEPALIVE void tovel_key_release(int scanCode) {
    Enter(pc::InputKind::kKeyUp, scanCode);
}

// Ctrl-Break: a second one ends at once.
EMSCRIPTEN_KEEPALIVE void tovel_break(int scanCode) {
    Enter(pc::InputKind::kBreakDown, scanCode);
}

// The player's seek to a machine time, exact: the machine runs again from power-on to it
// with the input before it.
EMSCRIPTEN_KEEPALIVE void tovel_seek(double moment) {
    if (!running) return;
    running->RequestSeek(std::max<pc::Nanos>(static_cast<pc::Nanos>(moment), 0));
    host->SeekAsked();
}

// A frame step from the frame that stands at a machine time: to the start of the frame so
// many after it (before it where negative).
EMSCRIPTEN_KEEPALIVE void tovel_step(double from, int frames) {
    const std::int64_t standing = pc::FramesStartedAt(static_cast<pc::Nanos>(from)) - 1;
    tovel_seek(static_cast<double>(pc::VsyncStart(std::max<std::int64_t>(standing + frames, 0))));
}

// The VGA frame that stands at a machine time (the last whose sync began by then).
EMSCRIPTEN_KEEPALIVE double tovel_frame_at(double moment) {
    return static_cast<double>(pc::FramesStartedAt(static_cast<pc::Nanos>(moment)) - 1);
}

// A quiet run of the whole intro before the real one (the page has no thread for it while
// a run waits): the scenes' starts, as "nanoseconds name" lines (the last "end", its power
// off), and the frame that stands
// at moment (tovel_moment_frame).
EMSCRIPTEN_KEEPALIVE const char* tovel_look_ahead(double moment, const char* input) {
    LookAhead run(static_cast<pc::Nanos>(moment));
    app::RunQuietly(PageConfig(), InputOfText(input), run);
    sceneList = run.scenes;
    ahead.emplace();
    ahead->writes = std::move(run.chipWrites);
    momentWidth = 0;
    if (!run.atMoment.empty()) {
        momentFrame.resize(static_cast<std::size_t>(display::kLargestScanWidth) *
                           display::kDisplayHeight);
        const display::Extent size =
            display::Render(run.atMoment.view(), display::ImageSize::kFrame, display::kRgbaLayout,
                            std::span(reinterpret_cast<std::uint8_t*>(momentFrame.data()),
                                      momentFrame.size() * sizeof(std::uint32_t)));
        momentWidth = size.width;
        momentFrame.resize(static_cast<std::size_t>(size.width) * size.height);
    }
    return sceneList.c_str();
}

// The chip's sound of the run ahead rendered on by stretch, unheard, its states kept; the
// states not yet handed on then wait as bytes (tovel_ahead_bytes). The machine time rendered
// to, or -1 once the run's last write is rendered.
EMSCRIPTEN_KEEPALIVE double tovel_render_ahead(double stretch) {
    if (!ahead) return -1;
    RenderAhead& run = *ahead;
    if (!run.renderer) {
        run.renderer.emplace();
        run.renderer->KeepStates(&run.states);
    }
    const pc::Nanos end = run.writes.empty() ? 0 : run.writes.back().time;
    run.renderedTo = std::min(run.renderedTo + static_cast<pc::Nanos>(stretch), end);
    for (; run.nextWrite < run.writes.size() && run.writes[run.nextWrite].time <= run.renderedTo;
         ++run.nextWrite) {
        const sound::TimedChipWrite& write = run.writes[run.nextWrite];
        run.renderer->OnChipWrite(write.time, write.reg, write.value);
    }
    run.renderer->SkipUntil(run.renderedTo);
    run.bytes.clear();
    run.states.AppendBytes(run.handedFrom, run.bytes);
    run.handedFrom = run.renderer->pairsRendered() + 1;
    return run.renderedTo < end ? static_cast<double>(run.renderedTo) : -1;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tovel_ahead_bytes() {
    return ahead ? ahead->bytes.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int tovel_ahead_byte_count() {
    return ahead ? static_cast<int>(ahead->bytes.size()) : 0;
}

// Where the page writes what it hands over before a call: a string, or the states of the
// run ahead for the machine's worker, which its seeks then find (0 where they are not).
EMSCRIPTEN_KEEPALIVE std::uint8_t* tovel_buffer(int bytes) {
    handedOver.resize(static_cast<std::size_t>(bytes));
    return handedOver.data();
}
EMSCRIPTEN_KEEPALIVE int tovel_keep_states() {
    return aheadStates.KeepBytes(handedOver) ? 1 : 0;
}

// The input of the run on show up to a moment, as an input log's text (for a link to the
// moment): a key still held there is let go at the moment, as whoever opens the link holds
// none.
EMSCRIPTEN_KEEPALIVE const char* tovel_input_until(double moment) {
    const auto until = static_cast<pc::Nanos>(moment);
    pc::InputLog input;
    if (running && player) input = player->InputOf(*running);
    std::erase_if(input, [&](const pc::InputEvent& e) { return e.time >= until; });
    std::vector<std::uint8_t> held;
    for (const pc::InputEvent& e : input) {
        std::erase(held, e.scanCode);
        if (e.kind != pc::InputKind::kKeyUp && e.kind != pc::InputKind::kBreak)
            held.push_back(e.scanCode);
    }
    for (const std::uint8_t scanCode : held)
        input.push_back({until, pc::InputKind::kKeyUp, scanCode, 0});
    inputText = input.empty() ? std::string() : pc::FormatInputLog(input);
    return inputText.c_str();
}

// The frame tovel_look_ahead found, RGBA, and its width (0: none).
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tovel_moment_frame() {
    return momentFrame.data();
}
EMSCRIPTEN_KEEPALIVE int tovel_moment_width() {
    return momentWidth;
}
EMSCRIPTEN_KEEPALIVE int tovel_moment_pixels() {
    return momentWidth ? static_cast<int>(momentFrame.size()) : 0;
}

// The input of the run on show, up to the moment it stands at, as an input log's text
// (machine/input.h): what a clip of it is run with.
EMSCRIPTEN_KEEPALIVE const char* tovel_input_log() {
    runInput = running && player ? pc::FormatInputLog(player->InputOf(*running)) : "";
    return runInput.c_str();
}

// A quiet run from power-on to a moment, nothing kept: the machine's part of a seek there,
// which bench/web_seek.mjs measures the page's seeks against.
EMSCRIPTEN_KEEPALIVE void tovel_run_until(double moment) {
    UntilHost until(static_cast<pc::Nanos>(moment));
    pc::Machine machine(until, PageConfig());
    try {
        app::RunIntroToPowerOff(machine);
    } catch (const pc::SeekRequest&) {
        // reached
    }
}

// The title picture in RGBA, as the intro shows it, read by the intro's own loader on a
// machine of its own; null where it cannot be read. Called before the intro runs.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tovel_poster() {
    StillHost host;
    pc::Machine machine(host, PageConfig());
    pc::Dac::Table colours{};
    std::vector<std::uint8_t> pixels(pc::kScreenBytes);
    const app::RunEnd end = app::RunProgram(machine, [&] {
        const tovel::PictureBuffer picture = tovel::TakePictureBuffer();
        const tovel::Palette palette = tovel::TakePalette();
        tovel::LoadPcx(tovel::kTitlePicture, palette, picture);
        std::copy(picture.begin(), picture.end(), pixels.begin());
        std::copy(palette.begin(), palette.end(), colours.begin());
    });
    if (end.how != app::RunEnding::kCompleted) return nullptr;
    const pc::RgbTable rgb = pc::ExpandDac(colours);
    poster.resize(pc::kScreenBytes * kRgbaBytes);
    for (int i = 0; i < pc::kScreenBytes; ++i) {
        std::memcpy(&poster[i * kRgbaBytes], rgb[pixels[i]].data(), rgb[pixels[i]].size());
        poster[i * kRgbaBytes + kAlphaByte] = kOpaque;
    }
    return poster.data();
}

}  // extern "C"

// The page starts the run at the moment given in nanoseconds (its address's), else at 0,
// with the input given as an input log's text (its address's keys), else none.
int main(int argc, char** argv) {
    hosts::WebHost page;
    host = &page;
    page.UseAheadStates(&aheadStates);
    constexpr int kDecimal = 10;
    const pc::Nanos startAt = argc > 1 ? std::strtoll(argv[1], nullptr, kDecimal) : 0;
    app::Player run({.config = PageConfig(),
                     .given = InputOfText(argc > 2 ? argv[2] : nullptr),
                     .startAt = std::max<pc::Nanos>(startAt, 0),
                     .onMachine = [](pc::Machine* machine) { running = machine; }});
    player = &run;
    const app::RunEnd end = run.Play(page);
    running = nullptr;
    player = nullptr;
    hosts::page::Ended(end.code, end.errorLine);
    return end.code;
}
