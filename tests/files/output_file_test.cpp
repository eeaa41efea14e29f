// Output files: the hidden temporary name beside the target, a failed last step that
// leaves what was there, and a file that must be new never taking another's place.
#include "files/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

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
        {"a short name not kept whole", "x.mkv", 255, ".x.mkv.tovel-XXXXXX"},
        {"a name of 250 bytes whose temporary name is too long", std::string(250, 'a'), 255,
         "." + std::string(241, 'a') + ".tovel-XXXXXX"},
        {"a cut in the middle of a two-byte character", "a" + e + e, 16, ".a.tovel-XXXXXX"},
        {"no room for the lead and the random part", "x", 13, ""},
        {"only the lead and the random part", "x", 14, "..tovel-XXXXXX"},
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

TEST(OutputFile, AFileThatMustBeNewNeverTakesTheNameOfAnother) {
    using Setup = std::function<void(const std::filesystem::path& dir)>;
    const auto theirs = [](const std::filesystem::path& at) {
        tovel::test::WriteFile(at, {'t', 'h', 'e', 'i', 'r', 's'});
    };
    struct Case {
        const char* fault;
        Setup before;  // what is there before the file is made
        Setup during;  // what comes while it is written
        bool written;
        std::map<std::string, std::string> after;
    };
    const std::vector<Case> cases = {
        {"a new file not written where the name is free", {}, {}, true, {{"new.png", "ours"}}},
        {"a file there before replaced",
         [&](const auto& dir) { theirs(dir / "new.png"); },
         {},
         false,
         {{"new.png", "theirs"}}},
        {"a planted link written through to its target",
         [&](const auto& dir) {
             theirs(dir / "victim");
             std::filesystem::create_symlink("victim", dir / "new.png");
         },
         {},
         false,
         {{"new.png", "-> victim"}, {"victim", "theirs"}}},
        {"a link to a missing file followed to make it",
         [](const auto& dir) { std::filesystem::create_symlink("victim", dir / "new.png"); },
         {},
         false,
         {{"new.png", "-> victim"}}},
        {"a file that took the name while it was written replaced",
         {},
         [&](const auto& dir) { theirs(dir / "new.png"); },
         false,
         {{"new.png", "theirs"}}},
    };
    for (const Case& c : cases) {
        tovel::test::TempDirectory dir;
        if (c.before) c.before(dir.path());
        std::string error;
        auto file = OutputFile::Create(dir.path() / "new.png", error, Existing::kKeep);
        bool written = false;
        if (file) {
            if (c.during) c.during(dir.path());
            written = file->Write(std::vector<std::uint8_t>{'o', 'u', 'r', 's'}) && file->Commit();
            if (!written) error = file->error();
            file.reset();
        }
        EXPECT_EQ(written, c.written) << c.fault << ": " << error;
        if (!c.written) {
            EXPECT_FALSE(error.empty()) << c.fault << ": no reason";
        }
        EXPECT_EQ(tovel::test::DirectoryEntries(dir.path()), c.after) << c.fault;
    }
}

}  // namespace
}  // namespace files
