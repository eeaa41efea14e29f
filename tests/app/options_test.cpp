// The host command line: every bad form is refused, good ones are read exactly.
#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

ParsedOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tovel");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, MalformedCommandLinesAreRefused) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},           {"--data"},
        {"--hold-key", "3"},   {"--hold-key", "5:2"},
        {"--hold-key", "a:b"}, {"--break-at", "-1"},
        {"--break-at", "nan"}, {"--scale", "0"},
        {"--scale", "4x"},     {"--record-scale", "9"},
        {"headless"},          {"--data", ""},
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
    EXPECT_EQ(p.options.holds[0].from, pc::FromSeconds(70));
    EXPECT_EQ(p.options.holds[0].to, pc::FromSeconds(72.5));
    EXPECT_EQ(p.options.breakAt, pc::FromSeconds(12.25));
    EXPECT_EQ(p.options.scale, 2);
}

}  // namespace
}  // namespace app
