// The host command line: every bad form is refused in one line, good ones are read exactly,
// in every form getopt_long gives (`--opt=value`, `--`, unique prefixes).
#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

// Builds the argument vector as main would get it: args[0] is the program's name, which option
// parsing skips, so a caller lists only what follows it. Parse({}) thus passes an argc of 1.
ParsedOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tovel");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, MalformedCommandLinesAreRefused) {
    struct Case {
        const char* fault;
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {"an unknown option is taken", {"--bogus"}, "unknown option '--bogus'"},
        {"an unknown short option is taken", {"-x"}, "unknown option '-x'"},
        {"an ambiguous prefix is taken, or refused without the options it could be",
         {"--rec", "a.mkv"},
         "ambiguous option '--rec': --record, --record-scale, --record-height, --record-fps, "
         "--record-for, --record-opl"},
        {"an ambiguous prefix with its value refused without the options it could be",
         {"--s=2"},
         "ambiguous option '--s=2': --start-at, --scroll-speed, --scale"},
        {"a missing value is taken", {"--data"}, "--data needs a value"},
        {"an empty value is taken", {"--data", ""}, "bad value for --data: ''"},
        {"an empty =value is taken", {"--data="}, "bad value for --data: ''"},
        {"a flag takes a value", {"--mute=yes"}, "--mute takes no value"},
        {"a hold without its end is taken", {"--hold-key", "3"}, "bad value for --hold-key: '3'"},
        {"a hold ending before it starts is taken",
         {"--hold-key=5:2"},
         "bad value for --hold-key: '5:2'"},
        {"a hold of words is taken", {"--hold-key", "a:b"}, "bad value for --hold-key: 'a:b'"},
        {"a negative time is taken", {"--break-at", "-1"}, "bad value for --break-at: '-1'"},
        {"a time that is no number is taken",
         {"--break-at", "nan"},
         "bad value for --break-at: 'nan'"},
        {"a zero scale is taken", {"--scale", "0"}, "bad value for --scale: '0'"},
        {"a number with a tail is taken", {"--scale=4x"}, "bad value for --scale: '4x'"},
        {"a recording scale past 8 is taken",
         {"--record", "a.mkv", "--record-scale", "9"},
         "bad value for --record-scale: '9'"},
        {"an operand is taken", {"headless"}, "unexpected argument 'headless'"},
        {"an operand after -- is taken",
         {"--headless", "--", "--mute"},
         "unexpected argument '--mute'"},
        {"the last of two values silently wins", {"--data", "a", "--data=b"}, "--data given twice"},
        {"the last of two recordings silently wins",
         {"--record", "a.mkv", "--record", "b.mkv"},
         "--record given twice"},
        {"a second break time silently wins",
         {"--break-at", "1", "--break-at", "2"},
         "--break-at given twice"},
        {"a recording scale without a recording is ignored",
         {"--record-scale", "2"},
         "--record-scale needs --record FILE"},
        {"a height no site takes as 4:3 is taken",
         {"--record", "a.mp4", "--record-height", "720"},
         "bad value for --record-height: '720'"},
        {"a rate no site takes is taken",
         {"--record", "a.mp4", "--record-fps", "25"},
         "bad value for --record-fps: '25'"},
        {"a site no preset is made for is taken",
         {"--record", "a.mp4", "--record-for", "myspace"},
         "bad value for --record-for: 'myspace'"},
        {"a site without a recording is ignored",
         {"--record-for", "x"},
         "--record-for needs --record FILE"},
        {"a frame rate without a recording is ignored",
         {"--record-fps", "60"},
         "--record-fps needs --record FILE"},
        {"a clip before the run's start is taken",
         {"--record", "a.mkv", "--from", "-2"},
         "bad value for --from: '-2'"},
        {"a clip of no length is taken",
         {"--record", "a.mkv", "--from", "5", "--to=5"},
         "--to must come after --from"},
        {"a clip of nothing is ignored",
         {"--from", "5"},
         "--from and --to clip --record and --record-opl; neither is given"},
        {"a scene the intro does not have is taken",
         {"--start-at", "credits"},
         "bad value for --start-at: 'credits'"},
        {"a start in a run that shows nothing is taken",
         {"--headless", "--start-at", "10"},
         "--start-at plays the window from there; a headless run clips with --from"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = Parse(c.args);
        EXPECT_EQ(parsed.error, c.error) << c.fault;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << c.fault;
    }
}

// Repetition is treated by kind: --hold-key adds a hold each time, in the order given, and the
// flag --mute may be repeated, whereas a second --data is refused. A closing "--" with nothing
// after it is no error.
TEST(Options, GoodValuesAreReadExactly) {
    const ParsedOptions p =
        Parse({"--headless", "--data=d", "--hold-key", "70:72.5", "--hold-key=80:81", "--hold-key",
               "90:90", "--break-at", "12.25", "--scale", "2", "--record=a.mkv", "--record-scale=3",
               "--mute", "--mute", "--"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.dataDirectory, "d");
    // Fatal on a mismatch, because the lines below index holds 0 to 2.
    ASSERT_EQ(p.options.holds.size(), 3u);
    EXPECT_EQ(p.options.holds[0].from, pc::FromSeconds(70));
    EXPECT_EQ(p.options.holds[0].to, pc::FromSeconds(72.5));
    EXPECT_EQ(p.options.holds[1].from, pc::FromSeconds(80));
    // Equal ends are the boundary of the rule: 90:90 is accepted, while 5:2, which ends before it
    // starts, is refused.
    EXPECT_EQ(p.options.holds[2].from, pc::FromSeconds(90))
        << "a hold of no length is one keystroke";
    EXPECT_EQ(p.options.holds[2].to, pc::FromSeconds(90));
    EXPECT_EQ(p.options.breakAt, pc::FromSeconds(12.25));
    EXPECT_EQ(p.options.scale, 2);
    EXPECT_EQ(p.options.record, "a.mkv");
    EXPECT_EQ(p.options.recordScale, 3);
    EXPECT_TRUE(p.options.mute);
}

TEST(Options, ScenesStandForTheTimesTheRunStartsThem) {
    struct Case {
        const char* fault;
        std::vector<const char*> args;
        std::optional<pc::Nanos> from, to, startAt;
        std::string error;
    };
    const std::vector<SceneTime> marks = {
        {0, "loading"}, {pc::FromSeconds(3), "opening"}, {pc::FromSeconds(60), "scroller"}};
    const std::vector<Case> cases = {
        {"a scene's name taken for no time",
         {"--record-opl", "a.vgm", "--from", "opening", "--to", "scroller"},
         pc::FromSeconds(3),
         pc::FromSeconds(60),
         {},
         ""},
        {"a time beside a scene lost",
         {"--record-opl", "a.vgm", "--from", "2.5", "--to", "opening", "--start-at", "scroller"},
         pc::FromSeconds(2.5),
         pc::FromSeconds(3),
         pc::FromSeconds(60),
         ""},
        {"a scene the run never reaches taken for a time",
         {"--start-at", "finale"},
         {},
         {},
         {},
         "the run with this input never reaches the scene 'finale'"},
        {"scenes out of order clip backwards",
         {"--record-opl", "a.vgm", "--from", "scroller", "--to", "opening"},
         pc::FromSeconds(60),
         pc::FromSeconds(3),
         {},
         "--to must come after --from"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = Parse(c.args);
        ASSERT_TRUE(p.error.empty()) << c.fault << ": " << p.error;
        EXPECT_TRUE(NamesScenes(p.options)) << c.fault;
        EXPECT_EQ(ResolveScenes(p.options, marks), c.error) << c.fault;
        if (!c.error.empty()) continue;
        EXPECT_EQ(p.options.from, c.from) << c.fault;
        EXPECT_EQ(p.options.to, c.to) << c.fault;
        EXPECT_EQ(p.options.startAt, c.startAt) << c.fault;
    }
}

TEST(Options, RecordingsSizeRateAndClipAreReadExactly) {
    const ParsedOptions p =
        Parse({"--record", "a.mp4", "--record-height", "2160", "--record-fps", "60", "--record-opl",
               "a.vgm", "--from", "10.5", "--to", "12", "--record-for", "whatsapp"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.recordHeight, 2160);
    EXPECT_EQ(p.options.recordFor, "whatsapp");
    EXPECT_EQ(p.options.recordFps, 60);
    EXPECT_FALSE(p.options.recordScale) << "unset, so that each format takes its own default";
    EXPECT_EQ(p.options.from, pc::FromSeconds(10.5));
    EXPECT_EQ(p.options.to, pc::FromSeconds(12));
}

// "--head" can only become --headless and "--record-o" only --record-opl, so both are taken,
// unlike the ambiguous "--rec".
TEST(Options, PrefixesAndShortHelpAreTheUsualOnes) {
    const ParsedOptions p = Parse({"--head", "--record-o", "m.vgm", "-h"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.recordOpl, "m.vgm");
    EXPECT_TRUE(p.options.help);
    EXPECT_EQ(Parse({}).error, "") << "a second parse starts afresh";
}

}  // namespace
}  // namespace app
