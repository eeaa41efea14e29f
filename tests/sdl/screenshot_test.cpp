// The window's screenshots: the first free name, and never a file in the place of another.
#include "hosts/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "harness/pcx_fixture.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

// What a name holds: a file's contents, or a link's target after kLink.
using Entries = std::map<std::string, std::string>;
constexpr std::string_view kLink = "-> ";

void Make(const fs::path& dir, const Entries& entries) {
    for (const auto& [name, what] : entries) {
        if (what.starts_with(kLink))
            fs::create_symlink(what.substr(kLink.size()), dir / name);
        else
            tovel::test::WriteFile(dir / name, {what.begin(), what.end()});
    }
}

TEST(Screenshot, TakesTheFirstFreeNameAndLeavesEveryOtherFileAsItWas) {
    struct Case {
        const char* fault;
        Entries before;
        std::string written;  // the name, or empty for none
        Entries after;
    };
    const std::vector<Case> cases = {
        {"the first screenshot not tovel-0001.png",
         {},
         "tovel-0001.png",
         {{"tovel-0001.png", "png"}}},
        {"a file of that name replaced",
         {{"tovel-0001.png", "theirs"}},
         "tovel-0002.png",
         {{"tovel-0001.png", "theirs"}, {"tovel-0002.png", "png"}}},
        {"a gap in the numbers not taken first",
         {{"tovel-0002.png", "theirs"}},
         "tovel-0001.png",
         {{"tovel-0001.png", "png"}, {"tovel-0002.png", "theirs"}}},
        {"a planted link written through to its target",
         {{"tovel-0001.png", "-> victim"}, {"victim", "theirs"}},
         "tovel-0002.png",
         {{"tovel-0001.png", "-> victim"}, {"tovel-0002.png", "png"}, {"victim", "theirs"}}},
        {"a link to a missing file followed to make it",
         {{"tovel-0001.png", "-> victim"}},
         "tovel-0002.png",
         {{"tovel-0001.png", "-> victim"}, {"tovel-0002.png", "png"}}},
    };
    const std::vector<std::uint8_t> png = {'p', 'n', 'g'};
    for (const Case& c : cases) {
        tovel::test::TempDirectory dir;
        Make(dir.path(), c.before);
        const fs::path written = SaveNewScreenshot(dir.path(), png);
        EXPECT_EQ(written, c.written.empty() ? fs::path() : dir.path() / c.written) << c.fault;
        EXPECT_EQ(tovel::test::DirectoryEntries(dir.path()), c.after) << c.fault;
    }
}

TEST(Screenshot, AFolderThatCannotBeWrittenGetsNone) {
    tovel::test::TempDirectory dir;
    tovel::test::WriteFile(dir.path() / "file", {});
    EXPECT_TRUE(SaveNewScreenshot(dir.path() / "missing", std::vector<std::uint8_t>{1}).empty());
    EXPECT_TRUE(SaveNewScreenshot(dir.path() / "file", std::vector<std::uint8_t>{1}).empty());
    EXPECT_EQ(tovel::test::DirectoryEntries(dir.path()), (Entries{{"file", ""}}))
        << "nothing made beside";
}

}  // namespace
}  // namespace hosts
