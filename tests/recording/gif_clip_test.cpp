// The clip made in memory (the page's) against the tovel executable's .gif of the same
// stretch of the same run: byte for byte, a scene's clip as --from and --to name it.
#include "recording/gif_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/intro_machine.h"
#include "app/player.h"
#include "harness/command.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"

namespace recording {
namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(GifClip, EqualsTheRecordersGifOfTheStretch) {
    struct Case {
        const char* fault;
        const char* from;  // a scene, or seconds
        const char* to;    // a scene, seconds, or "" for the run's end
    };
    const Case cases[] = {
        {"the picture on show at the clip's start left out, or a frame too many at its end",
         "opening", "static"},
        {"a clip that ends with the run loses the final screen's seconds or its cursor", "finale",
         ""},
        {"a stretch that starts between two frames starts on the wrong one", "20.004", "21.5"},
        {"the closing scene, which starts as the run powers off, records nothing", "closing", ""},
        {"a clip that starts within the final screen records nothing", "105", ""},
    };
    const pc::MachineConfig config =
        app::ForTheIntro({.dataDirectory = tovel::test::DataDirectory()});
    const std::vector<pc::SceneMark> scenes = app::SceneStarts(config, {});
    const auto timeOf = [&](const std::string& given) {
        const auto scene = std::ranges::find(scenes, given, &pc::SceneMark::name);
        return scene != scenes.end() ? scene->time : pc::FromSeconds(std::stod(given));
    };
    std::vector<std::unique_ptr<GifClip>> clips;
    for (const Case& c : cases) {
        std::optional<pc::Nanos> to;
        if (*c.to) to = timeOf(c.to);
        clips.push_back(std::make_unique<GifClip>(timeOf(c.from), to));
        app::RunQuietly(config, {}, *clips.back());
    }

    tovel::test::TempDirectory dir;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto path = dir.path() / ("clip" + std::to_string(i) + ".gif");
        const tovel::test::CommandResult run = tovel::test::RunCommand(
            std::string(TOVEL_BINARY) + " --headless --data " + tovel::test::DataDirectory() +
            " --record " + path.string() + " --from " + c.from + (*c.to ? " --to " : "") + c.to);
        ASSERT_EQ(run.code, 0) << run.output;
        const std::vector<std::uint8_t> recorded = ReadAll(path);
        EXPECT_FALSE(clips[i]->bytes().empty()) << c.fault;
        EXPECT_TRUE(clips[i]->bytes() == recorded)
            << c.fault << ": " << clips[i]->bytes().size() << " bytes against the recording's "
            << recorded.size();
    }
}

}  // namespace
}  // namespace recording
