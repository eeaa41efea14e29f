// The command line, read by getopt_long from one table of options that Usage lists as
// well: `--opt VALUE` and `--opt=VALUE`, unique prefixes of a name, `--` ending the options.
#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "hosts/sdl/player_keys.h"
#include "recording/recording_format.h"

namespace app {
namespace {

constexpr double kLongestRunSeconds = 24.0 * 60 * 60;
constexpr int kLargestWindowScale = 16;
constexpr int kFastestScrollStepsPerFrame = 1000;

// True when all of the text is one number.
template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
    const char* const last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    return ec == std::errc() && end == last;
}

bool ParseSeconds(std::string_view text, pc::Nanos& out) {
    double value = 0;
    if (!ParseWhole(text, value)) return false;
    if (!std::isfinite(value) || value < 0 || value > kLongestRunSeconds) return false;
    out = pc::FromSeconds(value);
    return true;
}

// Each reader stores its option's value and returns false, storing nothing, when the value
// is bad; a flag ignores the value it is given, which is empty.
using Reader = bool (*)(std::string_view value, Options& options);

template <auto kFlag>
bool SetFlag(std::string_view, Options& options) {
    options.*kFlag = true;
    return true;
}

template <auto kPath>
bool ReadPath(std::string_view text, Options& options) {
    if (text.empty()) return false;
    options.*kPath = std::string(text);
    return true;
}

template <auto kCount, int kLargest>
bool ReadOneTo(std::string_view text, Options& options) {
    int value = 0;
    if (!ParseWhole(text, value) || value < 1 || value > kLargest) return false;
    options.*kCount = value;
    return true;
}

// One of the values listed in kChoices.
template <auto kValue, const auto& kChoices>
bool ReadChoice(std::string_view text, Options& options) {
    int value = 0;
    if (!ParseWhole(text, value) || std::ranges::find(kChoices, value) == std::end(kChoices))
        return false;
    options.*kValue = value;
    return true;
}

// The name of a site in recording::kSharingSites.
bool ReadSite(std::string_view text, Options& options) {
    if (std::ranges::none_of(recording::kSharingSites,
                             [&](const recording::SharingSite& site) { return text == site.name; }))
        return false;
    options.recordFor = std::string(text);
    return true;
}

template <auto kTime>
bool ReadTime(std::string_view text, Options& options) {
    pc::Nanos at = 0;
    if (!ParseSeconds(text, at)) return false;
    options.*kTime = at;
    return true;
}

// SECONDS, or the name of one of the intro's scenes.
template <auto kTime, auto kScene>
bool ReadTimeOrScene(std::string_view text, Options& options) {
    if (std::ranges::find(tovel::kSceneNames, text) != std::end(tovel::kSceneNames)) {
        options.*kScene = std::string(text);
        options.*kTime = std::nullopt;
        return true;
    }
    return ReadTime<kTime>(text, options);
}

// FROM:TO with TO at or after FROM; FROM:FROM is a single keystroke.
bool ReadHoldKey(std::string_view text, Options& options) {
    const auto colon = text.find(':');
    hosts::KeyHold hold;
    if (colon == std::string_view::npos || !ParseSeconds(text.substr(0, colon), hold.from) ||
        !ParseSeconds(text.substr(colon + 1), hold.to) || hold.to < hold.from)
        return false;
    options.holds.push_back(hold);
    return true;
}

enum class Takes { kNothing, kValue };
// A value given twice is refused unless the option adds up (several held keys); a flag
// given twice is still the same flag.
enum class Given { kOnce, kRepeatable };

struct Option {
    std::string_view name;  // the long name, without its dashes
    Takes takes;
    Given given;
    Reader read;
    std::string_view usageLabel;  // empty: not listed on a line of its own
    std::string_view usageSummary;
};

// In the order Usage lists them.
constexpr Option kOptions[] = {
    {"headless", Takes::kNothing, Given::kRepeatable, SetFlag<&Options::headless>, "--headless",
     "run on virtual time, without window or audio device"},
    {"data", Takes::kValue, Given::kOnce, ReadPath<&Options::dataDirectory>, "--data DIR",
     "read the six data files from DIR"},
    {"record", Takes::kValue, Given::kOnce, ReadPath<&Options::record>, "--record FILE",
     "write a video of the run: .mkv lossless, .mp4 to share, .gif"},
    {"record-scale", Takes::kValue, Given::kOnce,
     ReadOneTo<&Options::recordScale, recording::kLargestRecordScale>, "--record-scale N",
     ".mkv: each pixel N x N, .gif: N x 1.2N (1..8)"},
    {"record-height", Takes::kValue, Given::kOnce,
     ReadChoice<&Options::recordHeight, recording::kSharingHeights>, "--record-height H",
     ".mp4: 480, 960, 1080, 1200 (default), 1440, 2160, 2400 lines"},
    {"record-fps", Takes::kValue, Given::kOnce,
     ReadChoice<&Options::recordFps, recording::kRecordFrameRates>, "--record-fps N",
     "30, 50 or 60 frames per second (default: the VGA's 70.086)"},
    {"record-for", Takes::kValue, Given::kOnce, ReadSite, "--record-for SITE",
     ".mp4 for x, discord or whatsapp: 960 lines, 60 fps, their size"},
    {"record-opl", Takes::kValue, Given::kOnce, ReadPath<&Options::recordOpl>, "--record-opl FILE",
     "write the sound chip's register writes as a VGM file"},
    {"from", Takes::kValue, Given::kOnce, ReadTimeOrScene<&Options::from, &Options::fromScene>,
     "--from SECONDS|SCENE", "the recording and VGM start at that machine time or scene"},
    {"to", Takes::kValue, Given::kOnce, ReadTimeOrScene<&Options::to, &Options::toScene>,
     "--to SECONDS|SCENE", "the recording and VGM end at that machine time or scene"},
    {"hold-key", Takes::kValue, Given::kRepeatable, ReadHoldKey, "--hold-key FROM:TO",
     "hold a key between two machine times (seconds)"},
    {"break-at", Takes::kValue, Given::kOnce, ReadTime<&Options::breakAt>, "--break-at SECONDS",
     "press Ctrl-Break at that machine time"},
    {"input", Takes::kValue, Given::kOnce, ReadPath<&Options::input>, "--input FILE",
     "play the input of an input log (keys at machine times)"},
    {"input-log", Takes::kValue, Given::kOnce, ReadPath<&Options::inputLog>, "--input-log FILE",
     "write the run's input (keys at machine times) to FILE"},
    {"start-at", Takes::kValue, Given::kOnce,
     ReadTimeOrScene<&Options::startAt, &Options::startAtScene>, "--start-at SECONDS|SCENE",
     "the window starts playing there (scenes: see below)"},
    {"scroll-speed", Takes::kValue, Given::kOnce,
     ReadOneTo<&Options::scrollStepsPerFrame, kFastestScrollStepsPerFrame>, "--scroll-speed N",
     "scroller steps per frame while a key is held (1..1000)"},
    {"fullscreen", Takes::kNothing, Given::kRepeatable, SetFlag<&Options::fullscreen>,
     "--fullscreen", "start in fullscreen"},
    {"scale", Takes::kValue, Given::kOnce, ReadOneTo<&Options::scale, kLargestWindowScale>,
     "--scale N", "window size as a multiple of 320x240 (1..16)"},
    {"mute", Takes::kNothing, Given::kRepeatable, SetFlag<&Options::mute>, "--mute", "no sound"},
    {"exit-at-end", Takes::kNothing, Given::kRepeatable, SetFlag<&Options::exitAtEnd>,
     "--exit-at-end", "close the window when the intro ends, not at a key"},
    // One line names both; -h is accepted as well, but not listed.
    {"help", Takes::kNothing, Given::kRepeatable, SetFlag<&Options::help>, "--help, --version",
     "print this help, or the version, and exit"},
    {"version", Takes::kNothing, Given::kRepeatable, SetFlag<&Options::version>, "", ""},
};
constexpr std::size_t kOptionCount = std::size(kOptions);

// What getopt_long returns for the table's row i; above every character, so that no short
// option collides with a row.
constexpr int kFirstRowCode = 0x100;
constexpr char kShortHelp = 'h';
// '+': the options end at the first operand, whatever POSIXLY_CORRECT says; ':' tells a
// missing value from an unknown option.
constexpr char kShortOptions[] = {'+', ':', kShortHelp, '\0'};

const Option* RowOf(int code) {
    const int row = code - kFirstRowCode;
    return row >= 0 && row < static_cast<int>(kOptionCount) ? &kOptions[row] : nullptr;
}

std::array<option, kOptionCount + 1> LongOptions() {
    std::array<option, kOptionCount + 1> table{};  // the last one all zero, as getopt wants
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        table[i].name = kOptions[i].name.data();
        table[i].has_arg = kOptions[i].takes == Takes::kValue ? required_argument : no_argument;
        table[i].val = kFirstRowCode + static_cast<int>(i);
    }
    return table;
}

std::string Dashed(const Option& option) {
    return "--" + std::string(option.name);
}

// The options that arg, "--PREFIX" or "--PREFIX=VALUE", could be ("--record, --record-opl"),
// where it could be more than one; else empty.
std::string OptionsStartingSo(std::string_view arg) {
    constexpr std::string_view kDashes = "--";
    if (!arg.starts_with(kDashes)) return "";
    const std::string_view prefix = arg.substr(kDashes.size(), arg.find('=') - kDashes.size());
    std::string could;
    int count = 0;
    for (const Option& option : kOptions) {
        if (!option.name.starts_with(prefix)) continue;
        could += (count++ > 0 ? ", " : "") + Dashed(option);
    }
    return count > 1 ? could : "";
}

// The refusals that take the whole command line into account.
std::string CheckTogether(const std::array<int, kOptionCount>& timesGiven, const Options& options) {
    const auto given = [&](std::string_view name) {
        return timesGiven[std::ranges::find(kOptions, name, &Option::name) - kOptions] > 0;
    };
    for (const char* recordingOption :
         {"record-scale", "record-height", "record-fps", "record-for"})
        if (given(recordingOption) && !given("record"))
            return "--" + std::string(recordingOption) + " needs --record FILE";
    if ((given("from") || given("to")) && !given("record") && !given("record-opl"))
        return "--from and --to clip --record and --record-opl; neither is given";
    if (options.from && options.to && *options.to <= *options.from)
        return "--to must come after --from";
    if (given("start-at") && options.headless)
        return "--start-at plays the window from there; a headless run clips with --from";
    return "";
}

std::string SceneList() {
    std::string list;
    for (const std::string_view name : tovel::kSceneNames)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

constexpr std::string_view kUsageIndent = "  ";
constexpr std::size_t kUsageLabelWidth = 26;  // the summaries start in one column
static_assert(std::ranges::all_of(kOptions, [](const Option& option) {
    return option.usageLabel.size() < kUsageLabelWidth;
}));

std::string UsageLine(std::string_view label, std::string_view summary) {
    return std::string(kUsageIndent) + std::string(label) +
           std::string(kUsageLabelWidth - label.size(), ' ') + std::string(summary) + "\n";
}

}  // namespace

std::string Usage() {
    std::string usage = "usage: tovel [options]\n" +
                        UsageLine("(no options)", "play the intro in a window with sound");
    for (const Option& option : kOptions)
        if (!option.usageLabel.empty()) usage += UsageLine(option.usageLabel, option.usageSummary);
    usage += "scenes, in order: " + SceneList() + "\n";
    usage += "keys in the window:\n";
    for (const hosts::WindowKey& key : hosts::kWindowKeys)
        usage += UsageLine(key.keys, key.summary);
    return usage;
}

bool NamesScenes(const Options& options) {
    return !options.fromScene.empty() || !options.toScene.empty() || !options.startAtScene.empty();
}

std::string ResolveScenes(Options& options, const std::vector<SceneTime>& marks) {
    struct Named {
        const std::string& scene;
        std::optional<pc::Nanos>& time;
    };
    for (const Named named :
         {Named{options.fromScene, options.from}, Named{options.toScene, options.to},
          Named{options.startAtScene, options.startAt}}) {
        if (named.scene.empty()) continue;
        const auto mark = std::ranges::find(marks, named.scene, &SceneTime::name);
        if (mark == marks.end())
            return "the run with this input never reaches the scene '" + named.scene + "'";
        named.time = mark->time;
    }
    if (options.from && options.to && *options.to <= *options.from)
        return "--to must come after --from";
    return "";
}

std::string VersionLine() {
    return std::string("tovel ") + TOVEL_VERSION;
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    // getopt_long takes an array of its own to reorder (which '+' keeps it from doing).
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    const auto longOptions = LongOptions();

    ParsedOptions parsed;
    std::array<int, kOptionCount> timesGiven{};
    optind = 0;  // a fresh scan, also when called again
    opterr = 0;  // the messages are ours, one line each
    while (parsed.error.empty()) {
        const int code = getopt_long(argc, args.data(), kShortOptions, longOptions.data(), nullptr);
        if (code == -1) break;
        // The argument getopt has just read, for the messages.
        const std::string arg = optind > 0 && optind <= argc ? args[optind - 1] : "";
        if (code == kShortHelp) {
            parsed.options.help = true;
            continue;
        }
        const Option* option = RowOf(code == ':' || code == '?' ? optopt : code);
        if (code == ':' && option) {
            parsed.error = Dashed(*option) + " needs a value";
        } else if (code == '?' && option) {
            parsed.error = Dashed(*option) + " takes no value";
        } else if (const std::string could = code == '?' && !option ? OptionsStartingSo(arg) : "";
                   !could.empty()) {
            parsed.error = "ambiguous option '" + arg + "': " + could;
        } else if (code == ':' || code == '?' || !option) {
            parsed.error = "unknown option '" + arg + "'";
        } else if (++timesGiven[option - kOptions] > 1 && option->given == Given::kOnce) {
            parsed.error = Dashed(*option) + " given twice";
        } else if (!option->read(optarg ? optarg : "", parsed.options)) {
            parsed.error = "bad value for " + Dashed(*option) + ": '" +
                           std::string(optarg ? optarg : "") + "'";
        }
    }
    if (parsed.error.empty() && optind < argc)
        parsed.error = std::string("unexpected argument '") + args[optind] + "'";
    if (parsed.error.empty()) parsed.error = CheckTogether(timesGiven, parsed.options);
    return parsed;
}

}  // namespace app
