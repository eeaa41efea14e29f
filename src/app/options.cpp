#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace pc {
namespace {

constexpr double kLongestRunSeconds = 24.0 * 60 * 60;

bool ParseSeconds(std::string_view text, Nanos& out) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (!std::isfinite(value) || value < 0 || value > kLongestRunSeconds) return false;
    out = FromSeconds(value);
    return true;
}

bool ParseInt(std::string_view text, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

std::string Usage() {
    return "usage: tovel [options]\n"
           "  (no options)           play the intro in a window with sound\n"
           "  --headless             run on virtual time, without window or audio device\n"
           "  --data DIR             read the six data files from DIR\n"
           "  --record FILE          write a lossless video of the run (.mkv, or .mp4)\n"
           "  --record-scale N       upscale the recording N times (1..8)\n"
           "  --record-opl FILE      write the sound chip's register writes as a VGM file\n"
           "  --hold-key FROM:TO     headless: hold a key between two machine times (seconds)\n"
           "  --break-at SECONDS     headless: press Ctrl-Break at that machine time\n"
           "  --scroll-speed N       scroller steps per frame while a key is held (1..1000)\n"
           "  --fullscreen           start in fullscreen\n"
           "  --scale N              window size as a multiple of 320x240 (1..16)\n"
           "  --mute                 no sound\n"
           "  --help, --version      print this help, or the version, and exit\n";
}

std::string VersionLine() {
    return std::string("tovel ") + TOVEL_VERSION;
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                parsed.error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto bad = [&](std::string_view v) {
            parsed.error = "bad value for " + std::string(arg) + ": '" + std::string(v) + "'";
            return parsed;
        };
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--data") {
            if (!value(v)) return parsed;
            if (v.empty()) return bad(v);
            o.dataDirectory = std::string(v);
        } else if (arg == "--record") {
            if (!value(v)) return parsed;
            if (v.empty()) return bad(v);
            o.record = std::string(v);
        } else if (arg == "--record-opl") {
            if (!value(v)) return parsed;
            if (v.empty()) return bad(v);
            o.recordOpl = std::string(v);
        } else if (arg == "--record-scale") {
            if (!value(v)) return parsed;
            if (!ParseInt(v, 1, 8, o.recordScale)) return bad(v);
        } else if (arg == "--scale") {
            if (!value(v)) return parsed;
            if (!ParseInt(v, 1, 16, o.scale)) return bad(v);
        } else if (arg == "--scroll-speed") {
            if (!value(v)) return parsed;
            if (!ParseInt(v, 1, 1000, o.scrollStepsPerFrame)) return bad(v);
        } else if (arg == "--break-at") {
            if (!value(v)) return parsed;
            Nanos at = 0;
            if (!ParseSeconds(v, at)) return bad(v);
            o.breakAt = at;
        } else if (arg == "--hold-key") {
            if (!value(v)) return parsed;
            const auto colon = v.find(':');
            KeyHold hold;
            if (colon == std::string_view::npos || !ParseSeconds(v.substr(0, colon), hold.from) ||
                !ParseSeconds(v.substr(colon + 1), hold.to) || hold.to < hold.from)
                return bad(v);
            o.holds.push_back(hold);
        } else {
            parsed.error = "unknown option '" + std::string(arg) + "'";
            return parsed;
        }
    }
    return parsed;
}

}  // namespace pc
