// The host command line: every bad form is refused, good ones are read exactly.
#include <gtest/gtest.h>

#include "app/options.h"

namespace pc {
namespace {

ParsedOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tovel");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, MalformedCommandLinesAreRefused) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--data"},
        {"--hold-key", "3"},
        {"--hold-key", "5:2"},
        {"--hold-key", "a:b"},
        {"--break-at", "-1"},
        {"--break-at", "nan"},
        {"--scale", "0"},
        {"--scale", "4x"},
        {"--record-scale", "9"},
        {"headless"},
        {"--data", ""},
        {"--record", "a.mp4", "--record-height", "720"},
        {"--record", "a.mp4", "--record-fps", "25"},
        {"--record", "a.mkv", "--from", "-2"},
        {"--record", "a.mkv", "--from", "5", "--to", "5"},
        {"--from", "5"},
    };
    for (const auto& args : bad) EXPECT_FALSE(Parse(args).error.empty()) << args[0];
}

TEST(Options, GoodValuesAreReadExactly) {
    const ParsedOptions p = Parse({"--headless", "--data", "d", "--hold-key", "70:72.5",
                                   "--hold-key", "80:81", "--break-at", "12.25", "--scale", "2"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.dataDirectory, "d");
    ASSERT_EQ(p.options.holds.size(), 2u);
    EXPECT_EQ(p.options.holds[0].from, FromSeconds(70));
    EXPECT_EQ(p.options.holds[0].to, FromSeconds(72.5));
    EXPECT_EQ(p.options.breakAt, FromSeconds(12.25));
    EXPECT_EQ(p.options.scale, 2);
}

TEST(Options, RecordingsSizeRateAndClipAreReadExactly) {
    const ParsedOptions p = Parse({"--record", "a.mp4", "--record-height", "2160", "--record-fps",
                                   "60", "--record-opl", "a.vgm", "--from", "10.5", "--to", "12"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.recordHeight, 2160);
    EXPECT_EQ(p.options.recordFps, 60);
    EXPECT_FALSE(p.options.recordScale) << "unset, so that each format takes its own default";
    EXPECT_EQ(p.options.from, FromSeconds(10.5));
    EXPECT_EQ(p.options.to, FromSeconds(12));
}

}  // namespace
}  // namespace pc
