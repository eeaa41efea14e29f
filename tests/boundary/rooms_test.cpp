// The rooms of src/ include one another one way only: every #include "room/..." line of the
// source tree against the rooms its own room must not reach. (The system code's own rule,
// pc.h alone, is kept by the build itself: Boundary.SystemCodeSeesOnlyPcH.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tovel::test {
namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file;  // as "src/room/name.cpp:line"
    std::string room;  // the including file's: its folder under src/, all hosts one room
    std::string path;  // what it includes, as "room/name.h"
};

// A path's room: its first folder, hosts/<any> being the one room "hosts".
std::string RoomOf(const fs::path& relative) {
    return relative.begin()->string();
}

std::vector<Include> SourceIncludes() {
    const fs::path src = fs::path(TOVEL_SOURCE_DIR) / "src";
    const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const fs::path relative = entry.path().lexically_relative(src);
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (std::regex_search(line, match, quoted))
                includes.push_back({"src/" + relative.string() + ":" + std::to_string(number),
                                    RoomOf(relative), match[1]});
        }
    }
    return includes;
}

TEST(Boundary, EachRoomIncludesOnlyTheRoomsBelowIt) {
    struct Case {
        const char* fault;
        const char* room;
        std::set<std::string> forbidden;  // rooms it must not include
        std::set<std::string> allowed;    // headers of those rooms it may, its one door there
    };
    const std::vector<Case> cases = {
        {"the emulated PC reaches the OS glue, an output, a host or the app above it",
         "machine",
         {"platform", "files", "recording", "media", "outputs", "hosts", "sound", "app", "png",
          "display"},
         {}},
        {"the presentation stage includes what takes its pixels, the OS glue or the app",
         "display",
         {"platform", "files", "recording", "media", "outputs", "hosts", "sound", "app", "png"},
         {}},
        {"a host includes the recording, FFmpeg's module or the app",
         "hosts",
         {"recording", "media", "app"},
         {}},
        {"the recording includes a host, the app or FFmpeg's code beyond its door",
         "recording",
         {"hosts", "app", "media"},
         {"media/media_writer.h"}},
        {"FFmpeg's module includes a host, the app or the OS glue of the program",
         "media",
         {"hosts", "app", "platform"},
         {}},
        {"the safe output files include what writes through them",
         "files",
         {"machine", "platform", "sound", "recording", "media", "outputs", "hosts", "app", "png",
          "display"},
         {}},
        {"the OS glue includes what stands on it",
         "platform",
         {"files", "sound", "recording", "media", "outputs", "hosts", "app", "display"},
         {}},
        {"the chip's sound includes a host, an output or the app",
         "sound",
         {"files", "recording", "media", "outputs", "hosts", "app"},
         {}},
    };
    const std::vector<Include> includes = SourceIncludes();
    for (const Case& c : cases) {
        bool scanned = false;
        for (const Include& include : includes) {
            if (include.room != c.room) continue;
            scanned = true;
            const std::string included = RoomOf(fs::path(include.path));
            EXPECT_FALSE(c.forbidden.count(included) && !c.allowed.count(include.path))
                << c.fault << ": " << include.file << " includes " << include.path;
        }
        EXPECT_TRUE(scanned) << c.fault << ": no file of src/" << c.room << " found";
    }
}

}  // namespace
}  // namespace tovel::test
