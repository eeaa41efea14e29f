// Output files: the hidden temporary name beside the target, and a failed last step that
// leaves what was there.
#include "files/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness/pcx_fixture.h"

namespace files {
namespace {

TEST(OutputFile, TemporaryNameFitsTheLimitWithoutCuttingACharacter) {
    struct Case {
        const char* fault;
        std::string name;
        std::size_t limit;
        std::string pattern;
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    const std::vector<Case> cases = {
        {"a short name not kept whole", "x.mkv", 255, ".x.mkv.XXXXXX"},
        {"a name of 250 bytes whose temporary name is too long", std::string(250, 'a'), 255,
         "." + std::string(247, 'a') + ".XXXXXX"},
        {"a cut in the middle of a two-byte character", "a" + e + e, 10, ".a.XXXXXX"},
        {"no room for the lead and the random part", "x", 7, ""},
        {"only the lead and the random part", "x", 8, "..XXXXXX"},
    };
    for (const Case& c : cases) {
        const std::string pattern = TemporaryPattern(c.name, c.limit);
        EXPECT_EQ(pattern, c.pattern) << c.fault;
        EXPECT_LE(pattern.size(), c.limit) << c.fault;
    }
}

TEST(OutputFile, FailedRenameRemovesOnlyTheTemporaryFile) {
    tovel::test::TempDirectory dir;
    const auto target = dir.path() / "out.vgm";
    std::string error;
    auto file = OutputFile::Create(target, error);
    ASSERT_TRUE(file) << error;
    std::filesystem::create_directories(target / "inside");  // made while the run wrote
    ASSERT_TRUE(file->Write(std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(file->Commit());
    EXPECT_NE(file->error().find("cannot write '" + target.string() + "': "), std::string::npos)
        << file->error();
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside")) << "what was there stays";
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{target}) << "no temporary file";
}

}  // namespace
}  // namespace files
