// The manual page's hand-written parts against the README: the same exit codes. (Its
// options are made from --help by the build.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadSource(const std::string& name) {
    std::ifstream in(std::filesystem::path(TOVEL_SOURCE_DIR) / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every number of the lines that match, from their first sub-match.
std::set<int> CodesIn(const std::string& text, const std::regex& line) {
    std::set<int> codes;
    const std::regex number("[0-9]+");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        const std::string list = (*it)[1];
        for (std::sregex_iterator n(list.begin(), list.end(), number); n != end; ++n)
            codes.insert(std::stoi(n->str()));
    }
    return codes;
}

// Catches an exit code documented in one place and not the other.
TEST(Manual, ListsTheExitCodesOfTheReadme) {
    const std::string readme = ReadSource("README.md");
    const auto table = readme.find("## Exit codes");
    ASSERT_NE(table, std::string::npos);
    const std::string section = readme.substr(table, readme.find("\n## ", table + 1) - table);
    const std::set<int> documented = CodesIn(section, std::regex(R"(\n\| ([0-9, ]+) \|)"));

    const std::string manual = ReadSource("packaging/tovel.1.in");
    const auto status = manual.find(".SH EXIT STATUS");
    ASSERT_NE(status, std::string::npos);
    const std::string part = manual.substr(status, manual.find("\n.SH ", status + 1) - status);
    const std::set<int> listed = CodesIn(part, std::regex(R"(\n\.B ([0-9, ]+)\n)"));

    EXPECT_GT(documented.size(), 5u);
    EXPECT_EQ(listed, documented);
}

}  // namespace
