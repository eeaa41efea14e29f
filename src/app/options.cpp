// The command line, read through one table of options that Usage lists as well.
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace pc {
namespace {

constexpr double kLongestRunSeconds = 24.0 * 60 * 60;
constexpr int kLargestRecordScale = 8;
constexpr int kLargestWindowScale = 16;
constexpr int kFastestScrollStepsPerFrame = 1000;

// True when all of the text is one number.
template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
    const char* const last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    return ec == std::errc() && end == last;
}

bool ParseSeconds(std::string_view text, Nanos& out) {
    double value = 0;
    if (!ParseWhole(text, value)) return false;
    if (!std::isfinite(value) || value < 0 || value > kLongestRunSeconds) return false;
    out = FromSeconds(value);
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

bool ReadBreakAt(std::string_view text, Options& options) {
    Nanos at = 0;
    if (!ParseSeconds(text, at)) return false;
    options.breakAt = at;
    return true;
}

bool ReadHoldKey(std::string_view text, Options& options) {
    const auto colon = text.find(':');
    KeyHold hold;
    if (colon == std::string_view::npos || !ParseSeconds(text.substr(0, colon), hold.from) ||
        !ParseSeconds(text.substr(colon + 1), hold.to) || hold.to < hold.from)
        return false;
    options.holds.push_back(hold);
    return true;
}

enum class Takes { kNothing, kValue };

struct Option {
    std::string_view name;
    Takes takes;
    Reader read;
    std::string_view usageLabel;  // empty: not listed on a line of its own
    std::string_view usageSummary;
};

// In the order Usage lists them.
constexpr Option kOptions[] = {
    {"--headless", Takes::kNothing, SetFlag<&Options::headless>, "--headless",
     "run on virtual time, without window or audio device"},
    {"--data", Takes::kValue, ReadPath<&Options::dataDirectory>, "--data DIR",
     "read the six data files from DIR"},
    {"--record", Takes::kValue, ReadPath<&Options::record>, "--record FILE",
     "write a lossless video of the run (.mkv, or .mp4)"},
    {"--record-scale", Takes::kValue, ReadOneTo<&Options::recordScale, kLargestRecordScale>,
     "--record-scale N", "record frames of 320N x 200N (1..8, default 2)"},
    {"--record-opl", Takes::kValue, ReadPath<&Options::recordOpl>, "--record-opl FILE",
     "write the sound chip's register writes as a VGM file"},
    {"--hold-key", Takes::kValue, ReadHoldKey, "--hold-key FROM:TO",
     "headless: hold a key between two machine times (seconds)"},
    {"--break-at", Takes::kValue, ReadBreakAt, "--break-at SECONDS",
     "headless: press Ctrl-Break at that machine time"},
    {"--scroll-speed", Takes::kValue,
     ReadOneTo<&Options::scrollStepsPerFrame, kFastestScrollStepsPerFrame>, "--scroll-speed N",
     "scroller steps per frame while a key is held (1..1000)"},
    {"--fullscreen", Takes::kNothing, SetFlag<&Options::fullscreen>, "--fullscreen",
     "start in fullscreen"},
    {"--scale", Takes::kValue, ReadOneTo<&Options::scale, kLargestWindowScale>, "--scale N",
     "window size as a multiple of 320x240 (1..16)"},
    {"--mute", Takes::kNothing, SetFlag<&Options::mute>, "--mute", "no sound"},
    {"--exit-at-end", Takes::kNothing, SetFlag<&Options::exitAtEnd>, "--exit-at-end",
     "close the window when the intro ends, not at a key"},
    // One line names both; -h is accepted but not listed.
    {"--help", Takes::kNothing, SetFlag<&Options::help>, "--help, --version",
     "print this help, or the version, and exit"},
    {"--version", Takes::kNothing, SetFlag<&Options::version>, "", ""},
    {"-h", Takes::kNothing, SetFlag<&Options::help>, "", ""},
};

constexpr std::string_view kUsageIndent = "  ";
constexpr std::size_t kUsageLabelWidth = 23;  // the summaries start in one column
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
    return usage;
}

std::string VersionLine() {
    return std::string("tovel ") + TOVEL_VERSION;
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto option = std::ranges::find(kOptions, arg, &Option::name);
        if (option == std::end(kOptions)) {
            parsed.error = "unknown option '" + arg + "'";
            break;
        }
        std::string_view value;
        if (option->takes == Takes::kValue) {
            if (i + 1 >= argc) {
                parsed.error = arg + " needs a value";
                break;
            }
            value = argv[++i];
        }
        if (!option->read(value, parsed.options)) {
            parsed.error = "bad value for " + arg + ": '" + std::string(value) + "'";
            break;
        }
    }
    return parsed;
}

}  // namespace pc
