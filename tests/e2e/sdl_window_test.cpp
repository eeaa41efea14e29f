// The real tovel binary in a window under Xvfb, with SDL's disk audio driver: the window
// must show the loading screen at once and keep the last screen after the end until a key;
// screenshots taken with F12 during two held pictures must be the headless host's frames of
// the same number, the sound it wrote must not be silent while the music plays, Ctrl+C in
// the window must end the run with "^C" and 255, as SIGTERM, SIGHUP and a second SIGINT
// must, with a complete recording; a lost display must end the run with its recordings
// kept, also as a signal comes, and a signal given again must end a program whose display
// answers nobody; a stop and fg must leave the terminal as the run set it; --break-at must
// act on machine time as headless; and without a display the program must say so in one
// line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/player.h"
#include "display/display_image.h"
#include "e2e/child_process.h"
#include "harness/command.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "music/vgm_reader.h"
#include "recording/decoded_recording.h"
#include "sound/chip_renderer.h"

// Last: its macros (None, Status, True) would rename the program's own words.
#include <X11/Xlib.h>

namespace tovel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The longest what a test waits for may take on a loaded machine; the waits end as soon
// as it comes, so only a fault costs the time.
constexpr auto kLoaded = 30s;
constexpr double kLoadingLineSeconds = 3.0;  // the loading line, before the first picture
const auto kLoadingLineShown = [](const std::string& out) {
    return out.find("Loading") != std::string::npos;
};
const auto kBreakTaken = [](const std::string& out) { return out.ends_with("^C\n"); };

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A stretch of identical frames in the headless run: a picture held on screen.
struct Hold {
    std::int64_t firstFrame = 0;
    std::int64_t lastFrame = 0;
    pc::Nanos from = 0;
    pc::Nanos to = 0;
    std::uint64_t hash = 0;
    pc::Nanos length() const { return to - from; }
    pc::Nanos middle() const { return from + length() / 2; }
};

struct HeadlessRun {
    std::vector<Hold> holds;  // the two longest, in time order
    pc::Nanos graphicsFrom = 0;
    std::int64_t chipWrites = 0;
    std::map<std::int64_t, std::uint64_t> hashes;
};

struct ChipWriteCounter : pc::MachineObserver {
    void OnChipWrite(pc::Nanos, std::uint8_t, std::uint8_t) override { ++writes; }
    std::int64_t writes = 0;
};

HeadlessRun RunHeadless() {
    TestMachine test({.dataDirectory = DataDirectory()});
    ChipWriteCounter counter;
    test.machine.AddObserver(&counter);
    RunProgram(RunIntro);
    HeadlessRun run;
    run.chipWrites = counter.writes;
    for (const auto& [time, mode] : test.log.modeChanges())
        if (mode == pc::kModeGraphics) run.graphicsFrom = time;
    std::vector<Hold> holds;
    for (const auto& frame : test.log.frames()) {
        run.hashes[frame.number] = frame.hash;
        if (!holds.empty() && holds.back().hash == frame.hash &&
            holds.back().lastFrame + 1 == frame.number) {
            holds.back().lastFrame = frame.number;
            holds.back().to = frame.time;
        } else {
            holds.push_back({frame.number, frame.number, frame.time, frame.time, frame.hash});
        }
    }
    std::sort(holds.begin(), holds.end(),
              [](const Hold& a, const Hold& b) { return a.length() > b.length(); });
    holds.resize(std::min<std::size_t>(holds.size(), 2));
    std::sort(holds.begin(), holds.end(),
              [](const Hold& a, const Hold& b) { return a.from < b.from; });
    run.holds = holds;
    return run;
}

std::map<std::int64_t, FrameKeeper::Frame> HeadlessFrames(std::vector<std::int64_t> numbers) {
    TestMachine test({.dataDirectory = DataDirectory()});
    FrameKeeper keeper(std::move(numbers));
    test.machine.AddObserver(&keeper);
    RunProgram(RunIntro);
    return keeper.frames;
}

// A PNG's size (IHDR) and its pixels per unit across and down (pHYs, 0 without one).
struct PngGeometry {
    std::uint32_t width = 0, height = 0, across = 0, down = 0;
    bool operator==(const PngGeometry&) const = default;
};
PngGeometry GeometryOf(const std::string& png) {
    const auto word = [&](std::size_t i) {
        const auto byte = [&](std::size_t k) {
            return std::uint32_t{static_cast<unsigned char>(png[i + k])};
        };
        return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    };
    constexpr std::size_t kWidthAt = 16, kHeightAt = 20;
    PngGeometry geometry{word(kWidthAt), word(kHeightAt)};
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + word(at))
        if (png.compare(at + 4, 4, "pHYs") == 0) {
            geometry.across = word(at + 8);
            geometry.down = word(at + 12);
        }
    return geometry;
}

// The text of a PNG's tEXt chunk with this keyword; empty when there is none.
std::string PngText(const std::string& png, const std::string& keyword) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
        const std::size_t length =
            byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (png.compare(at + 4, 4, "tEXt") == 0) {
            const std::string body = png.substr(at + 8, length);
            const std::size_t nul = body.find('\0');
            if (nul != std::string::npos && body.substr(0, nul) == keyword)
                return body.substr(nul + 1);
        }
        at += 12 + length;
    }
    return {};
}

// The image as another decoder (FFmpeg's) reads it: RGB bytes, row by row.
std::string DecodePng(const fs::path& png, const fs::path& raw) {
    const std::string command = "ffmpeg -v error -y -i '" + png.string() +
                                "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return ReadFile(raw);
}

// A frame as the window's screenshot holds it: a picture at its 320 x 200 pixels, a text
// screen as scanned.
std::string ShownRgb(const FrameKeeper::Frame& frame, std::int64_t number) {
    if (frame.mode != pc::kModeGraphics) {
        std::string scanned(display::kLargestDisplayRgbBytes, '\0');
        const int width = display::RenderDisplay(
            frame.View(number),
            std::span(reinterpret_cast<std::uint8_t*>(scanned.data()), scanned.size()));
        scanned.resize(static_cast<std::size_t>(width) * display::kDisplayHeight *
                       display::kDisplayDotBytes);
        return scanned;
    }
    std::string rgb;
    for (int y = 0; y < pc::kScreenHeight; ++y)
        for (int x = 0; x < pc::kScreenWidth; ++x)
            for (const std::uint8_t c : frame.Rgb(x, y))
                rgb.push_back(static_cast<char>(pc::Expand6To8(c)));
    return rgb;
}

// Root mean square of 16-bit stereo samples in a stretch of machine time.
double SoundLevel(const std::string& raw, pc::Nanos from, pc::Nanos to) {
    constexpr std::size_t kFrameBytes = 4;
    const auto frameAt = [](pc::Nanos t) {
        return static_cast<std::size_t>(pc::ToSeconds(t) * sound::kOplNativeRate);
    };
    const std::size_t first = frameAt(from) * kFrameBytes;
    const std::size_t last = std::min(frameAt(to) * kFrameBytes, raw.size());
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = first; i + 1 < last; i += 2, ++count) {
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(raw[i]) |
                                                      static_cast<unsigned char>(raw[i + 1]) << 8);
        sum += static_cast<double>(sample) * sample;
    }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

class SdlWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(fs::path(DataDirectory()) / "kzo-mupt.001"))
            GTEST_SKIP() << "the data files are not built";
        for (const char* program : {"Xvfb", "xdotool", "ffmpeg"})
            if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
        work_ = fs::temp_directory_path() / ("tovel-e2e-" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!work_.empty()) fs::remove_all(work_);
    }

    // xdotool against our display (also in what the arguments run); true when it worked.
    bool XdoTool(const std::string& display, const std::string& arguments) {
        const std::string command =
            "export DISPLAY=" + display + "; xdotool " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Whether tovel still runs, or how it ended.
    static std::string RunState(ChildProcess& tovel) {
        const std::optional<int> status = tovel.Wait(0ms);
        if (!status) return "tovel still runs";
        return *status < 0 ? "tovel was killed by signal " + std::to_string(-*status)
                           : "tovel exited with " + std::to_string(*status);
    }

    // What a failed step against the window finds: the program's state, the windows of
    // that name and which of them are mapped, and what the program said.
    std::string WindowReport(const std::string& display, ChildProcess& tovel) {
        const auto windows = [&](const std::string& search) {
            return RunCommand("export DISPLAY=" + display + "; for w in $(xdotool search " +
                              search + " --name '^tovel'); do echo \"$w $(xdotool getwindowname " +
                              "$w)\"; done")
                .output;
        };
        return RunState(tovel) + "; its windows:\n" + windows("") + "mapped:\n" +
               windows("--onlyvisible") + "its errors:\n" + ReadFile(work_ / "stderr.txt");
    }

    // Waits until the window of tovel shows on its display; fails with what became of the
    // child and what it said when it never did.
    ::testing::AssertionResult WindowShows(const VirtualDisplay& display, ChildProcess& tovel) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!XdoTool(display.name(), "search --onlyvisible --name '^tovel$'")) {
            if (tovel.Wait(0ms) || std::chrono::steady_clock::now() >= deadline)
                return ::testing::AssertionFailure()
                       << (tovel.Wait(0ms) ? RunState(tovel)
                                           : "tovel still runs, its window not shown after 20 s")
                       << "; its errors: " << ReadFile(work_ / "stderr.txt");
            std::this_thread::sleep_for(10ms);
        }
        return ::testing::AssertionSuccess();
    }

    // The id of tovel's window, shown on display; empty when there is none. Taken once the
    // window shows and used for every step: a lookup by name at each step could miss it.
    static std::string WindowId(const std::string& display) {
        std::string id = RunCommand("export DISPLAY=" + display +
                                    "; xdotool search --onlyvisible --name '^tovel$' | head -1")
                             .output;
        std::erase_if(id, [](char c) { return c < '0' || c > '9'; });
        return id;
    }

    // Waits until what is wanted holds, while tovel runs; false when it ended or a loaded
    // machine's time went by first.
    static bool WaitUntil(ChildProcess& tovel, const std::function<bool()>& holds) {
        const auto deadline = std::chrono::steady_clock::now() + kLoaded;
        while (!holds()) {
            if (tovel.Wait(0ms) || std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Waits until the standard output that tovel writes to stdout.txt is as wanted.
    bool WaitForOutput(ChildProcess& tovel, const std::function<bool(const std::string&)>& wanted) {
        return WaitUntil(tovel, [&] { return wanted(ReadFile(work_ / "stdout.txt")); });
    }

    // A run that starts at a moment runs the machine there before it takes its first event:
    // waits until it has, by a screenshot (a key of the window's, no input to the run) that
    // only the run at the moment takes, saved as the test folder's first.
    bool WaitForTheMoment(const std::string& display, const std::string& window,
                          ChildProcess& tovel) {
        return XdoTool(display, "key --window " + window + " F12") &&
               WaitUntil(tovel, [&] { return fs::exists(work_ / "tovel-0001.png"); });
    }

    // A run of tovel in a window on display, in the test's folder, with these arguments
    // after the program's name and its standard error in stderr.txt.
    ChildProcess::Setup WindowRun(const VirtualDisplay& display, std::vector<std::string> args) {
        ChildProcess::Setup setup;
        setup.args = {TOVEL_BINARY};
        setup.args.insert(setup.args.end(), args.begin(), args.end());
        setup.env = {{"DISPLAY", display.name()}};
        setup.directory = work_;
        setup.errors = work_ / "stderr.txt";
        return setup;
    }

    // The names in the test's folder, sorted.
    std::vector<std::string> LeftInWork() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(work_))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    }

    fs::path work_;
};

TEST_F(SdlWindowTest, ScreenshotsMatchTheHeadlessFramesAndCtrlCEndsTheRun) {
    const HeadlessRun reference = RunHeadless();
    ASSERT_EQ(reference.holds.size(), 2u);
    for (const Hold& hold : reference.holds)
        ASSERT_GT(hold.length(), pc::FromSeconds(2.0)) << "no long held picture";

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess::Setup setup;
    setup.args = {TOVEL_BINARY, "--data", DataDirectory(), "--scale", "1", "--exit-at-end"};
    setup.env = {{"DISPLAY", display.name()},
                 {"SDL_AUDIODRIVER", "disk"},
                 {"SDL_DISKAUDIOFILE", (work_ / "sound.raw").string()}};
    setup.directory = work_;
    setup.output = work_ / "stdout.txt";
    setup.errors = work_ / "stderr.txt";
    ChildProcess tovel(setup);

    // The window shows at the start: from then on wall time follows machine time.
    ASSERT_TRUE(WindowShows(display, tovel));
    const auto shown = std::chrono::steady_clock::now();
    const std::string window = WindowId(display.name());
    ASSERT_FALSE(window.empty()) << WindowReport(display.name(), tovel);
    for (const Hold& hold : reference.holds) {
        std::this_thread::sleep_until(shown + std::chrono::nanoseconds(hold.middle()));
        ASSERT_TRUE(XdoTool(display.name(), "key --window " + window + " F12"));
    }
    ASSERT_TRUE(XdoTool(display.name(), "key --window " + window + " ctrl+c"));
    const std::optional<int> code = tovel.Wait(120s);
    ASSERT_TRUE(code.has_value()) << "Ctrl+C did not end the run";
    EXPECT_EQ(*code, pc::kExitCtrlBreak) << ReadFile(work_ / "stderr.txt");
    const std::string out = ReadFile(work_ / "stdout.txt");
    EXPECT_TRUE(out.ends_with("^C\n")) << out;

    // Each screenshot is a frame of its hold, pixel for pixel as the headless host showed it.
    std::vector<std::int64_t> numbers;
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < reference.holds.size(); ++i) {
        const fs::path png = work_ / ("tovel-000" + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(fs::exists(png)) << ReadFile(work_ / "stderr.txt");
        const std::string frame = PngText(ReadFile(png), "Frame");
        ASSERT_FALSE(frame.empty());
        numbers.push_back(std::stoll(frame));
        const Hold& hold = reference.holds[i];
        EXPECT_GE(numbers.back(), hold.firstFrame) << "screenshot " << i + 1 << " too early";
        EXPECT_LE(numbers.back(), hold.lastFrame) << "screenshot " << i + 1 << " too late";
        pictures.push_back(DecodePng(png, work_ / "decoded.rgb"));
        const PngGeometry picture{320, 200, 6, 5};
        EXPECT_EQ(GeometryOf(ReadFile(png)), picture) << "screenshot " << i + 1 << "'s aspect";
    }
    const auto frames = HeadlessFrames(numbers);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_TRUE(frames.count(numbers[i])) << "no headless frame " << numbers[i];
        EXPECT_TRUE(pictures[i] == ShownRgb(frames.at(numbers[i]), numbers[i]))
            << "screenshot " << i + 1 << " differs from headless frame " << numbers[i];
    }

    // The music plays from the first scene on; the held pictures have it under them.
    if (reference.chipWrites == 0) GTEST_SKIP() << "this build plays no music";
    const std::string sound = ReadFile(work_ / "sound.raw");
    for (const Hold& hold : reference.holds)
        EXPECT_GT(SoundLevel(sound, hold.from, hold.to), 50.0) << "silence under a held picture";
}

TEST_F(SdlWindowTest, ShowsTheLoadingScreenAtOnceAndKeepsTheLastScreenUntilAKey) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess::Setup setup;
    setup.args = {TOVEL_BINARY, "--data", DataDirectory(), "--scale", "1", "--mute"};
    setup.env = {{"DISPLAY", display.name()}};
    setup.directory = work_;
    setup.output = work_ / "stdout.txt";
    setup.errors = work_ / "stderr.txt";
    const auto started = std::chrono::steady_clock::now();
    ChildProcess tovel(setup);
    ASSERT_TRUE(WindowShows(display, tovel));
    const auto windowAfter = std::chrono::steady_clock::now() - started;
    const std::string window = WindowId(display.name());
    ASSERT_FALSE(window.empty()) << WindowReport(display.name(), tovel);
    // The frame that shows the loading line follows its text within a frame.
    ASSERT_TRUE(WaitForOutput(tovel, kLoadingLineShown)) << ReadFile(work_ / "stderr.txt");
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(XdoTool(display.name(), "key --window " + window + " F12"));
    // Ctrl-Break on the loading screen ends the intro; the window stays with "^C" on it.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(XdoTool(display.name(), "key --window " + window + " ctrl+c"));
    ASSERT_TRUE(WaitForOutput(tovel, kBreakTaken)) << "the window closed at the end";
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(tovel.Wait(0ms).has_value()) << "the window closed at the end";
    ASSERT_TRUE(XdoTool(display.name(), "key --window " + window + " F12"));
    std::this_thread::sleep_for(300ms);
    // The window goes with the key's press: xdotool's release then finds no window.
    XdoTool(display.name(), "key --window " + window + " space");
    const std::optional<int> code = tovel.Wait(kLoaded);
    ASSERT_TRUE(code.has_value()) << "a key did not close the window";
    EXPECT_EQ(*code, pc::kExitCtrlBreak) << "the exit code is the intro's";
    // About a tenth of a second alone; a loaded machine's bound, which OpenGL's loading or
    // a wait on the display would still pass, catches only a window that waits for good.
    EXPECT_LT(windowAfter, 10s) << "the window took long to show";
    std::fprintf(stderr, "window shown %.3f s after the start\n",
                 std::chrono::duration<double>(windowAfter).count());

    // The first screenshot: the loading screen before its first picture (3.2 s), as the
    // headless run showed that frame; the second: the screen the program left, "^C" after the dots.
    const fs::path loading = work_ / "tovel-0001.png";
    const fs::path last = work_ / "tovel-0002.png";
    ASSERT_TRUE(fs::exists(loading) && fs::exists(last)) << ReadFile(work_ / "stderr.txt");
    EXPECT_LT(std::stod(PngText(ReadFile(loading), "Machine time")), kLoadingLineSeconds);
    const std::int64_t number = std::stoll(PngText(ReadFile(loading), "Frame"));
    const auto frames = HeadlessFrames({number});
    ASSERT_TRUE(frames.count(number));
    ASSERT_EQ(frames.at(number).mode, pc::kModeText);
    EXPECT_TRUE(DecodePng(loading, work_ / "decoded.rgb") == ShownRgb(frames.at(number), number))
        << "the window's loading screen differs from the headless frame " << number;
    // A text screen at 720 x 400, 9 dots a cell, each dot 20:27 (27 a unit across, 20 down).
    const PngGeometry text{720, 400, 27, 20};
    EXPECT_EQ(GeometryOf(ReadFile(loading)), text) << "the loading screen's size or aspect";
    EXPECT_EQ(GeometryOf(ReadFile(last)), text) << "the closing screen's size or aspect";
    EXPECT_TRUE(ReadFile(work_ / "stdout.txt").ends_with("^C\n"));
}

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW);
// false where the display or the window cannot be reached.
bool CloseWindow(const std::string& displayName, const std::string& windowId) {
    Display* x = XOpenDisplay(displayName.c_str());
    if (!x) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::stoul(windowId));
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
    XCloseDisplay(x);
    return sent;
}

// A key held as the run ends (the scroller's Space) repeats on the last screen: only a new
// press dismisses it (the key's own test above), a click and the window's close button too.
// A screenshot of it is made under the user's umask.
TEST_F(SdlWindowTest, TheLastScreenOutlastsAHeldKeysRepeatsAndGoesWithAClickOrTheCloseButton) {
    struct Case {
        const char* fault;
        std::function<bool(const std::string& display, const std::string& window)> dismiss;
    };
    const std::vector<Case> cases = {
        {"a click leaves the last screen up",
         [this](const std::string& display, const std::string& window) {
             return XdoTool(display, "mousemove --window " + window + " 100 100 click 1");
         }},
        {"the window's close button leaves the last screen up", CloseWindow},
    };
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ChildProcess::Setup setup = WindowRun(
            display, {"--data", DataDirectory(), "--scale", "1", "--mute", "--break-at=1.5"});
        setup.output = work_ / "stdout.txt";
        setup.umask = 0027;
        ChildProcess tovel(setup);
        ASSERT_TRUE(WindowShows(display, tovel));
        const std::string id =
            RunCommand("export DISPLAY=" + display.name() +
                       "; xdotool search --onlyvisible --name '^tovel$' | head -1")
                .output;
        ASSERT_FALSE(id.empty());
        const std::string window = id.substr(0, id.find('\n'));
        ASSERT_TRUE(XdoTool(display.name(), "keydown --window " + window + " space"));
        ASSERT_FALSE(kBreakTaken(ReadFile(work_ / "stdout.txt")))
            << "the run ended before the key went down";
        // The run ends on its break on the loading line, after the key went down and with it
        // still down; the X server repeats it from 660 ms on, 25 times a second.
        ASSERT_TRUE(WaitForOutput(tovel, [](const std::string& out) {
            return out.ends_with(".^C\n");
        })) << "the run did not end on the loading line";
        std::this_thread::sleep_for(1500ms);
        EXPECT_FALSE(tovel.Wait(0ms).has_value())
            << "the held key's repeats closed the last screen";
        ASSERT_TRUE(XdoTool(display.name(), "keyup --window " + window + " space"));
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(tovel.Wait(0ms).has_value())
            << "the held key's release closed the last screen";
        ASSERT_TRUE(XdoTool(display.name(), "key --window " + window + " F12"));
        const fs::path screenshot = work_ / "tovel-0001.png";
        const auto taken = std::chrono::steady_clock::now() + kLoaded;
        while (!fs::exists(screenshot) && std::chrono::steady_clock::now() < taken)
            std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(tovel.Wait(0ms).has_value()) << "F12 closed the last screen";
        ASSERT_TRUE(fs::exists(screenshot)) << ReadFile(work_ / "stderr.txt");
        EXPECT_EQ(fs::status(screenshot).permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << "the screenshot not made under the user's umask 027";
        fs::remove(screenshot);
        c.dismiss(display.name(), window);
        const std::optional<int> code = tovel.Wait(kLoaded);
        ASSERT_TRUE(code.has_value()) << "the window stayed";
        EXPECT_EQ(*code, pc::kExitCtrlBreak) << "the exit code is the intro's";
    }
}

// A window made larger than the picture (resized, or fullscreen) shows it at the largest
// whole multiple of 320 x 240 that fits, in the middle: the last screen's first lit row and
// column move by half of what the window grew, read back from the X server.
TEST_F(SdlWindowTest, ThePictureStaysInTheMiddleOfAWindowLargerThanIt) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess::Setup setup =
        WindowRun(display, {"--data", DataDirectory(), "--scale", "2", "--mute", "--break-at=0.5"});
    setup.output = work_ / "stdout.txt";
    ChildProcess tovel(setup);
    ASSERT_TRUE(WindowShows(display, tovel));
    ASSERT_TRUE(WaitForOutput(tovel, kBreakTaken)) << "the run did not end";
    const std::string window = "$(xdotool search --onlyvisible --name '^tovel$' | head -1)";
    struct Lit {
        int row = -1, column = -1;
        bool operator==(const Lit&) const = default;
    };
    // The window as the screen shows it, read back in grey: its first lit row and column.
    const auto firstLit = [&](int width, int height) {
        Lit lit;
        const CommandResult geometry = RunCommand("export DISPLAY=" + display.name() +
                                                  "; xdotool getwindowgeometry --shell " + window);
        const auto value = [&](const std::string& name) {
            const std::size_t at = geometry.output.find(name + "=");
            return at == std::string::npos
                       ? 0
                       : std::stoi(geometry.output.substr(at + name.size() + 1));
        };
        const fs::path grey = work_ / "window.grey";
        const std::string grab = "ffmpeg -v error -y -f x11grab -video_size " +
                                 std::to_string(width) + "x" + std::to_string(height) + " -i " +
                                 display.name() + "+" + std::to_string(value("X")) + "," +
                                 std::to_string(value("Y")) +
                                 " -frames:v 1 -f rawvideo -pix_fmt gray '" + grey.string() + "'";
        if (std::system(grab.c_str()) != 0) return lit;
        const std::string pixels = ReadFile(grey);
        if (pixels.size() != static_cast<std::size_t>(width) * height) return lit;
        for (int y = 0; y < height && lit.row < 0; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[static_cast<std::size_t>(y) * width + x] != 0) lit.row = y;
        for (int x = 0; x < width && lit.column < 0; ++x)
            for (int y = 0; y < height; ++y)
                if (pixels[static_cast<std::size_t>(y) * width + x] != 0) lit.column = x;
        return lit;
    };
    // The window resized, read back until it shows what is wanted (it is drawn again after
    // the resize) or a loaded machine's time has gone by: what it showed last.
    const auto resizedShows = [&](int width, int height, const std::function<bool(Lit)>& wanted) {
        XdoTool(display.name(), "windowsize " + window + " " + std::to_string(width) + " " +
                                    std::to_string(height));
        const auto deadline = std::chrono::steady_clock::now() + kLoaded;
        Lit lit = firstLit(width, height);
        while (!wanted(lit) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            lit = firstLit(width, height);
        }
        return lit;
    };
    // At twice 320 x 240 the picture fills the window.
    const Lit fitting = resizedShows(640, 480, [](Lit lit) { return lit.row >= 0; });
    ASSERT_GE(fitting.row, 0) << "nothing lit on the last screen";
    const Lit taller = resizedShows(640, 600, [&](Lit lit) {
        return lit == Lit{fitting.row + 60, fitting.column};
    });
    EXPECT_EQ(taller.row - fitting.row, 60) << "not in the middle of a taller window";
    EXPECT_EQ(taller.column, fitting.column);
    const Lit wider = resizedShows(800, 480, [&](Lit lit) {
        return lit == Lit{fitting.row, fitting.column + 80};
    });
    EXPECT_EQ(wider.column - fitting.column, 80) << "not in the middle of a wider window";
    EXPECT_EQ(wider.row, fitting.row);
    XdoTool(display.name(), "key --window " + window + " space");
    EXPECT_EQ(tovel.Wait(kLoaded), pc::kExitCtrlBreak);
}

TEST_F(SdlWindowTest, SignalsEndTheRunAtOnceWithACompleteRecording) {
    struct Case {
        const char* fault;
        std::vector<int> signals;
    };
    const std::vector<Case> cases = {
        {"SIGTERM without the window's clean end", {SIGTERM}},
        {"SIGHUP without the window's clean end", {SIGHUP}},
        {"a second SIGINT that waits for the intro's next keystroke", {SIGINT, SIGINT}},
    };
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ChildProcess::Setup setup = WindowRun(
            display, {"--data", DataDirectory(), "--scale", "1", "--mute", "--record", "run.mkv"});
        setup.output = work_ / "stdout.txt";
        ChildProcess tovel(setup);
        ASSERT_TRUE(WindowShows(display, tovel));
        // The window shows while it is made, before the run and its recording.
        ASSERT_TRUE(WaitForOutput(tovel, kLoadingLineShown)) << ReadFile(work_ / "stderr.txt");
        std::this_thread::sleep_for(500ms);  // a few pictures recorded
        const auto sent = std::chrono::steady_clock::now();
        for (const int signal : c.signals) {
            tovel.SignalAndWaitTaken(signal);
        }
        const std::optional<int> code = tovel.Wait(30s);
        ASSERT_TRUE(code.has_value()) << "the signal did not end the run";
        EXPECT_EQ(*code, pc::kExitCtrlBreak) << ReadFile(work_ / "stderr.txt");
        // Not at the intro's end, a minute and more later.
        constexpr auto kAtOnce = 20s;
        EXPECT_LT(std::chrono::steady_clock::now() - sent, kAtOnce) << "not at once";
        const DecodedRecording decoded = DecodeRecording(work_ / "run.mkv");
        EXPECT_TRUE(decoded.ok && !decoded.frameSeconds.empty()) << "a complete recording";
        EXPECT_EQ(LeftInWork(), (std::vector<std::string>{"run.mkv", "stderr.txt", "stdout.txt"}))
            << "no temporary";
        fs::remove(work_ / "run.mkv");
    }
}

// The X server gone during the run: Xlib would exit with 1 there and then, losing the
// recordings and leaving their temporary files.
TEST_F(SdlWindowTest, ALostDisplayEndsTheRunWithTheRecordingsKept) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess::Setup setup =
        WindowRun(display, {"--data", DataDirectory(), "--scale", "1", "--mute", "--record",
                            "run.mkv", "--record-opl", "run.vgm"});
    setup.output = work_ / "stdout.txt";
    ChildProcess tovel(setup);
    ASSERT_TRUE(WindowShows(display, tovel));
    // The window shows while it is made, before the run and its recordings.
    ASSERT_TRUE(WaitForOutput(tovel, kLoadingLineShown)) << ReadFile(work_ / "stderr.txt");
    std::this_thread::sleep_for(500ms);  // a few pictures recorded
    display.SignalServer(SIGKILL);
    const std::optional<int> code = tovel.Wait(30s);
    ASSERT_TRUE(code.has_value()) << "the run went on without its display";
    const std::string errors = ReadFile(work_ / "stderr.txt");
    EXPECT_EQ(*code, pc::kExitNoDisplay) << errors;
    EXPECT_NE(errors.find("the window's display went away"), std::string::npos) << errors;
    const DecodedRecording decoded = DecodeRecording(work_ / "run.mkv");
    EXPECT_TRUE(decoded.ok && !decoded.frameSeconds.empty()) << "the shorter recording kept";
    EXPECT_TRUE(ReadFile(work_ / "run.vgm").starts_with("Vgm ")) << "the VGM kept";
    EXPECT_EQ(LeftInWork(),
              (std::vector<std::string>{"run.mkv", "run.vgm", "stderr.txt", "stdout.txt"}))
        << "no temporary";
}

// A session's end: SIGTERM while the X server goes, just before or just after it, at
// moments all through the run and its last screen. SDL's teardown of the window waited on
// the dead connection (spinning for good in Xlib's wait for the window's unmap, deaf to
// further signals), or Xlib ended the program with 1 as SDL closed its connections.
TEST_F(SdlWindowTest, ASignalAsTheDisplayGoesEndsTheProgramWithItsFiles) {
    enum From { kWindowShown, kLastScreen };
    struct Case {
        const char* fault;
        From from;
        std::chrono::milliseconds after;  // the moment, from then
        std::chrono::milliseconds gap;    // between the signal and the server's end
    };
    const Case cases[] = {
        {"the end waits on the display as the run starts", kWindowShown, 0ms, 0ms},
        {"the end waits on the display during the loading line", kWindowShown, 200ms, 2ms},
        {"the end waits on the display between the loading line's dots", kWindowShown, 600ms, 0ms},
        {"the end waits on the display late in the loading line", kWindowShown, 1500ms, 5ms},
        {"the end waits on the display during a picture's fade", kWindowShown, 3500ms, 1ms},
        {"the last screen's end waits on the display as it shows", kLastScreen, 0ms, 0ms},
        {"the last screen's end waits on the display after a blink", kLastScreen, 300ms, 2ms},
    };
    for (const Case& c : cases) {
        for (const bool serverFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.fault) + (serverFirst ? ", the server gone first" : ""));
            VirtualDisplay display;
            ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
            std::vector<std::string> args = {"--data",  DataDirectory(), "--scale",
                                             "1",       "--mute",        "--record",
                                             "run.mkv", "--record-opl",  "run.vgm"};
            if (c.from == kLastScreen) args.push_back("--break-at=0.2");
            ChildProcess::Setup setup = WindowRun(display, args);
            setup.output = work_ / "stdout.txt";
            ChildProcess tovel(setup);
            ASSERT_TRUE(WindowShows(display, tovel));
            if (c.from == kLastScreen) {
                ASSERT_TRUE(WaitForOutput(tovel, kBreakTaken)) << "the last screen not kept";
            }
            std::this_thread::sleep_for(c.after);
            if (serverFirst) display.SignalServer(SIGKILL);
            std::this_thread::sleep_for(c.gap);
            tovel.Signal(SIGTERM);
            if (!serverFirst) {
                std::this_thread::sleep_for(c.gap);
                display.SignalServer(SIGKILL);
            }
            const std::optional<int> code = tovel.Wait(kLoaded);  // a hang is for good
            ASSERT_TRUE(code.has_value()) << "the program did not end";
            const std::string errors = ReadFile(work_ / "stderr.txt");
            // The window shows while it is being made, before the outputs are, and on a
            // loaded machine the moment can come before the run: the signal then ends the
            // program as it ends any other, and a display gone then leaves it no window;
            // either way nothing is on disk.
            if (c.from == kWindowShown &&
                (*code == -SIGTERM || errors.find("cannot open a window") != std::string::npos)) {
                EXPECT_EQ(LeftInWork(), (std::vector<std::string>{"stderr.txt", "stdout.txt"}))
                    << "a file left by a run that had not begun";
                continue;
            }
            EXPECT_TRUE(*code == pc::kExitCtrlBreak || *code == pc::kExitNoDisplay)
                << *code << ": " << errors;
            // A run ended before its first frame records no pictures, and says so.
            std::vector<std::string> expected = {"run.vgm", "stderr.txt", "stdout.txt"};
            if (errors.find("nothing recorded") == std::string::npos) {
                const DecodedRecording decoded = DecodeRecording(work_ / "run.mkv");
                EXPECT_TRUE(decoded.ok && !decoded.frameSeconds.empty()) << "a torn recording";
                expected.insert(expected.begin(), "run.mkv");
            }
            EXPECT_EQ(ReadVgm(work_ / "run.vgm").error, "") << "a torn VGM";
            EXPECT_EQ(LeftInWork(), expected) << "no temporary";
            for (const char* name : {"run.mkv", "run.vgm"}) fs::remove(work_ / name);
        }
    }
}

// A display that stops answering (a frozen server) holds the program in a request that
// waits for its answer: the SIGTERM taken there cannot end the run, and one given again
// later must end the program all the same.
TEST_F(SdlWindowTest, ASignalGivenAgainEndsTheProgramThatWaitsOnItsDisplay) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess tovel(WindowRun(display, {"--data", DataDirectory(), "--scale", "1", "--mute",
                                           "--record", "run.mkv", "--record-opl", "run.vgm"}));
    ASSERT_TRUE(WindowShows(display, tovel));
    display.SignalServer(SIGSTOP);
    std::this_thread::sleep_for(500ms);  // the loading line's next dot asks the server
    tovel.SignalAndWaitTaken(SIGTERM);
    // Signals that come together count as one; a second later they are asked again.
    std::this_thread::sleep_for(1500ms);
    tovel.SignalAndWaitTaken(SIGTERM);
    const std::optional<int> code = tovel.Wait(kLoaded);
    display.SignalServer(SIGCONT);
    ASSERT_TRUE(code.has_value()) << "deaf to a further SIGTERM";
    // Ended by the signal, or the run's own end where the first came before the wait.
    EXPECT_TRUE(*code == -SIGTERM || *code == pc::kExitCtrlBreak) << *code;
    const std::vector<std::string> left = LeftInWork();
    for (const std::string& name : left) {
        if (name == "run.mkv") {
            EXPECT_TRUE(DecodeRecording(work_ / name).ok) << "a torn recording";
        } else if (name == "run.vgm") {
            EXPECT_EQ(ReadVgm(work_ / name).error, "") << "a torn VGM";
        } else {
            EXPECT_EQ(name, "stderr.txt") << "no temporary";
        }
    }
}

// A display that never answers: the program waits in the window's making, before the
// run; the signals still end it there, and nothing is on disk.
TEST_F(SdlWindowTest, SignalsEndTheProgramWhileTheWindowCannotBeMade) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        VirtualDisplay display;
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        display.SignalServer(SIGSTOP);
        ChildProcess tovel(WindowRun(display, {"--data", DataDirectory(), "--mute", "--record",
                                               "run.mkv", "--record-opl", "run.vgm"}));
        EXPECT_FALSE(tovel.Wait(1s).has_value()) << ReadFile(work_ / "stderr.txt");
        tovel.Signal(signal);
        const std::optional<int> code = tovel.Wait(kLoaded);
        display.SignalServer(SIGCONT);
        ASSERT_TRUE(code.has_value()) << "only SIGKILL ends a program that waits for its window";
        EXPECT_EQ(*code, -signal);
        EXPECT_EQ(LeftInWork(), std::vector<std::string>{"stderr.txt"}) << "nothing left behind";
    }
}

// The run in a terminal of its own (a pty, tovel in its foreground): after a stop and a
// shell's own settings (Ctrl+Z), the run's settings come back when it continues (fg).
TEST_F(SdlWindowTest, TheTerminalStopsEchoingAgainWhenTheRunContinues) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::execl(TOVEL_BINARY, TOVEL_BINARY, "--data", DataDirectory(), "--mute", "--scale", "1",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    // What the terminal's echo is once the run has had up to 10 s to set it; the run's text
    // is read away meanwhile, so that it never waits on a full terminal.
    const auto echoSettles = [&](bool wanted) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        termios settings{};
        char text[256];
        while (std::chrono::steady_clock::now() < deadline) {
            while (::read(terminal, text, sizeof text) > 0) {
            }
            if (::tcgetattr(terminal, &settings) == 0 && ((settings.c_lflag & ECHO) != 0) == wanted)
                return wanted;
            std::this_thread::sleep_for(10ms);
        }
        return !wanted;
    };
    EXPECT_FALSE(echoSettles(false)) << "the run echoes what is typed";
    // The run under way, its signals its own: the window shows.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    char text[256];
    while (!XdoTool(display.name(), "search --onlyvisible --name '^tovel$'") &&
           std::chrono::steady_clock::now() < deadline)
        while (::read(terminal, text, sizeof text) > 0) {
        }
    ::kill(child, SIGSTOP);  // Ctrl+Z, and the shell's own settings
    termios shells{};
    ::tcgetattr(terminal, &shells);
    shells.c_lflag |= ECHO;
    ::tcsetattr(terminal, TCSANOW, &shells);
    ::kill(child, SIGCONT);  // fg
    EXPECT_FALSE(echoSettles(false)) << "after fg the terminal echoes again";
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == pc::kExitCtrlBreak) << status;
    EXPECT_TRUE(echoSettles(true)) << "the shell's settings not given back at the end";
    ::close(terminal);
}

// A break during the loading line: the window's run ends at the same dot as the headless
// one, at once, and not at the end of the intro.
TEST_F(SdlWindowTest, CommandLineInputActsOnMachineTimeAsHeadless) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const auto run = [&](const std::string& host, const std::string& out) {
        ChildProcess::Setup setup = WindowRun(
            display,
            {host, "--break-at=0.5", "--mute", "--exit-at-end", "--data", DataDirectory()});
        setup.output = work_ / out;
        ChildProcess tovel(setup);
        return tovel.Wait(30s);
    };
    EXPECT_EQ(run("--headless", "headless.txt"), pc::kExitCtrlBreak);
    EXPECT_EQ(run("--scale=1", "window.txt"), pc::kExitCtrlBreak)
        << "--break-at ignored in the window: " << ReadFile(work_ / "stderr.txt");
    const std::string headless = ReadFile(work_ / "headless.txt");
    EXPECT_TRUE(headless.ends_with("^C\n")) << headless;
    EXPECT_EQ(ReadFile(work_ / "window.txt"), headless) << "the break at another moment";
}

// The machine time of the first line of an input log with this kind of input; -1 if none.
double InputTime(const std::string& log, const std::string& kind) {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" " + kind + " ") != std::string::npos) return std::stod(line);
    return -1;
}

// Keys held in the window, a pause between, and Ctrl+C: the run's input log, played back
// headless, gives the same recording and VGM byte for byte. The window's own repeat of a
// held key (the X server's, SDL's) is no input; the machine repeats it.
TEST_F(SdlWindowTest, TheWindowsInputPlayedBackHeadlessGivesTheSameRun) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess::Setup setup =
        WindowRun(display, {"--data", DataDirectory(), "--scale", "1", "--exit-at-end",
                            "--start-at", "scroller", "--input-log", "window.txt", "--record",
                            "window.mkv", "--record-opl", "window.vgm"});
    setup.env.push_back({"SDL_AUDIODRIVER", "disk"});
    setup.env.push_back({"SDL_DISKAUDIOFILE", (work_ / "sound.raw").string()});
    ChildProcess tovel(setup);
    ASSERT_TRUE(WindowShows(display, tovel));
    const std::string window = WindowId(display.name());
    ASSERT_FALSE(window.empty()) << WindowReport(display.name(), tovel);
    // Keys sent before then would all come at once, at the moment.
    ASSERT_TRUE(WaitForTheMoment(display.name(), window, tovel))
        << WindowReport(display.name(), tovel);
    for (const char* step :
         {"keydown --window W space", "sleep 1.2", "keyup --window W space", "sleep 0.3",
          "key --window W Pause", "sleep 0.5", "key --window W Pause", "sleep 0.3",
          "keydown --window W a", "sleep 0.7", "keyup --window W a", "sleep 0.3",
          "key --window W ctrl+c"}) {
        std::string command = step;
        if (command.starts_with("sleep")) {
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::stod(command.substr(6))));
            continue;
        }
        command.replace(command.find(" W "), 3, " " + window + " ");
        ASSERT_TRUE(XdoTool(display.name(), command)) << command << "\n"
                                                      << WindowReport(display.name(), tovel);
    }
    const std::optional<int> code = tovel.Wait(120s);
    ASSERT_TRUE(code.has_value()) << "Ctrl+C did not end the run";
    ASSERT_EQ(*code, pc::kExitCtrlBreak) << ReadFile(work_ / "stderr.txt");
    const std::string log = ReadFile(work_ / "window.txt");
    for (const char* kind : {"down", "up", "ctrl-break"})
        EXPECT_GE(InputTime(log, kind), 0) << "no " << kind << " in the log:\n" << log;

    const CommandResult played = RunCommand(
        std::string(TOVEL_BINARY) + " --headless --data " + DataDirectory() + " --input " +
        (work_ / "window.txt").string() + " --record " + (work_ / "headless.mkv").string() +
        " --record-opl " + (work_ / "headless.vgm").string() + " > /dev/null");
    EXPECT_EQ(played.code, pc::kExitCtrlBreak) << played.output;
    EXPECT_TRUE(ReadFile(work_ / "window.vgm") == ReadFile(work_ / "headless.vgm"))
        << "the chip's writes differ";
    EXPECT_TRUE(ReadFile(work_ / "window.mkv") == ReadFile(work_ / "headless.mkv"))
        << "the frames or the sound differ";
}

// Pause stops machine time; while paused, frame steps forward and back show the headless
// run's frames of those numbers; the run plays on after.
TEST_F(SdlWindowTest, PauseStopsMachineTimeAndStepsShowTheFramesOfARun) {
    const std::vector<pc::SceneMark> scenes =
        app::SceneStarts(app::ForTheIntro({.dataDirectory = DataDirectory()}), {});
    ASSERT_GT(scenes.size(), 2u);
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess tovel(
        WindowRun(display, {"--data", DataDirectory(), "--scale", "1", "--mute", "--exit-at-end",
                            "--start-at", "static", "--input-log", "window.txt"}));
    ASSERT_TRUE(WindowShows(display, tovel));
    const std::string window = WindowId(display.name());
    ASSERT_FALSE(window.empty()) << WindowReport(display.name(), tovel);
    ASSERT_TRUE(WaitForTheMoment(display.name(), window, tovel))
        << WindowReport(display.name(), tovel);
    const auto shown = std::chrono::steady_clock::now();
    const auto key = [&](const char* name) {
        ASSERT_TRUE(XdoTool(display.name(), "key --window " + window + " " + name))
            << name << "\n"
            << WindowReport(display.name(), tovel);
        std::this_thread::sleep_for(300ms);
    };
    std::this_thread::sleep_for(500ms);
    key("Pause");
    EXPECT_TRUE(WaitUntil(tovel, [&] {
        return XdoTool(display.name(), "search --name '^tovel - paused at'");
    })) << "the title does not say it is paused";
    std::this_thread::sleep_for(1500ms);
    for (const char* name : {"F12", "period", "period", "period", "F12", "comma", "F12", "Pause"})
        key(name);
    key("ctrl+c");
    const auto ended = std::chrono::steady_clock::now();
    const std::optional<int> code = tovel.Wait(60s);
    ASSERT_TRUE(code.has_value()) << "Ctrl+C did not end the run";
    ASSERT_EQ(*code, pc::kExitCtrlBreak) << ReadFile(work_ / "stderr.txt");

    // The pause's 1.8 s and more at least are not in machine time.
    const double breakAt = InputTime(ReadFile(work_ / "window.txt"), "ctrl-break");
    ASSERT_GT(breakAt, 0) << ReadFile(work_ / "window.txt");
    const double wall = std::chrono::duration<double>(ended - shown).count();
    EXPECT_LT(breakAt - pc::ToSeconds(scenes[2].time), wall - 1.8) << "machine time ran on";

    std::vector<std::int64_t> numbers;
    std::vector<std::string> pictures;
    for (int i = 2; i <= 4; ++i) {  // after the one taken at the moment
        const fs::path png = work_ / ("tovel-000" + std::to_string(i) + ".png");
        ASSERT_TRUE(fs::exists(png)) << ReadFile(work_ / "stderr.txt");
        numbers.push_back(std::stoll(PngText(ReadFile(png), "Frame")));
        pictures.push_back(DecodePng(png, work_ / "decoded.rgb"));
    }
    EXPECT_EQ(numbers[1], numbers[0] + 3) << "three steps forward";
    EXPECT_EQ(numbers[2], numbers[0] + 2) << "and one back";
    const auto frames = HeadlessFrames(numbers);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_TRUE(frames.count(numbers[i])) << "no headless frame " << numbers[i];
        EXPECT_TRUE(pictures[i] == ShownRgb(frames.at(numbers[i]), numbers[i]))
            << "screenshot " << i + 1 << " differs from headless frame " << numbers[i];
    }
}

TEST_F(SdlWindowTest, WithoutADisplayItSaysSoInOneLineAndSuggestsARecording) {
    struct Case {
        const char* fault;
        std::vector<std::pair<std::string, std::string>> env;
    };
    const Case cases[] = {
        // SDL falls back to an offscreen driver where no display is found.
        {"no display taken for one that shows nothing", {}},
        // SDL's Wayland probe prints its own line about XDG_RUNTIME_DIR.
        {"a display that is not there lets the window library speak", {{"DISPLAY", ":4711"}}},
    };
    for (const Case& c : cases) {
        ChildProcess::Setup setup;
        setup.args = {TOVEL_BINARY, "--data", DataDirectory()};
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"})
            if (std::ranges::find(c.env, name, [](const auto& set) { return set.first; }) ==
                c.env.end())
                setup.unsetEnv.push_back(name);
        setup.env = c.env;
        setup.directory = work_;
        setup.errors = work_ / "stderr.txt";
        ChildProcess tovel(setup);
        EXPECT_EQ(tovel.Wait(30s), pc::kExitNoDisplay) << c.fault;
        const std::string errors = ReadFile(work_ / "stderr.txt");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.fault << ": " << errors;
        EXPECT_NE(errors.find("--headless --record"), std::string::npos) << c.fault << errors;
    }
}

}  // namespace
}  // namespace tovel::test
