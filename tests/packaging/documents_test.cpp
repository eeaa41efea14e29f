// The user's documents, README.md and docs/, against the tree and the program: every link
// between them leads somewhere, and the README's table of options is the program's.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = TOVEL_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text outside fenced code blocks, where a bracket is code and not a link.
std::string Prose(const std::string& markdown) {
    std::istringstream lines(markdown);
    std::string prose;
    bool inCode = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("```")) {
            inCode = !inCode;
            continue;
        }
        if (!inCode) prose += line + "\n";
    }
    return prose;
}

// A heading's anchor as the usual Markdown renderers make it: lower case, spaces as
// hyphens, other punctuation dropped.
std::string Anchor(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

std::set<std::string> AnchorsOf(const std::string& markdown) {
    std::set<std::string> anchors;
    const std::regex heading(R"((^|\n)#+ ([^\n]*))");
    const std::string prose = Prose(markdown);
    for (std::sregex_iterator it(prose.begin(), prose.end(), heading), end; it != end; ++it)
        anchors.insert(Anchor((*it)[2]));
    return anchors;
}

std::vector<fs::path> Documents() {
    std::vector<fs::path> documents = {kSourceDir / "README.md", kSourceDir / "HACKING.md"};
    for (const auto& entry : fs::directory_iterator(kSourceDir / "docs"))
        if (entry.path().extension() == ".md") documents.push_back(entry.path());
    return documents;
}

// Catches a link in the documents to a file that is not in the tree (moved or renamed), or
// to a section that a page does not have.
TEST(Documents, EveryRelativeLinkLeadsSomewhere) {
    const std::regex link(R"(\]\(([^)\s]+)\))");
    for (const fs::path& document : Documents()) {
        const std::string prose = Prose(ReadFile(document));
        for (std::sregex_iterator it(prose.begin(), prose.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target.find("://") != std::string::npos || target.starts_with("mailto:")) continue;
            const auto hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const fs::path path = file.empty() ? document : document.parent_path() / file;
            const std::string where = document.filename().string() + " links to " + target;
            if (!fs::exists(path)) {
                ADD_FAILURE() << where << ": no such file";
                continue;
            }
            if (hash == std::string::npos) continue;
            EXPECT_TRUE(AnchorsOf(ReadFile(path)).contains(target.substr(hash + 1)))
                << where << ": no such section";
        }
    }
}

std::set<std::string> OptionNames(const std::string& text) {
    std::set<std::string> names;
    const std::regex name("--[a-z][-a-z]*");
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
        names.insert(it->str());
    return names;
}

// Catches an option that --help (and so the manual page) lists and the README's table does
// not, or one the table still lists that the program no longer has.
TEST(Documents, ReadmeTableListsEveryOptionOfHelp) {
    std::set<std::string> help;
    std::istringstream usage(app::Usage());
    for (std::string line; std::getline(usage, line);)
        if (line.starts_with("  --")) {  // the label ends where two spaces start its summary
            const std::set<std::string> names = OptionNames(line.substr(0, line.find("  ", 2)));
            help.insert(names.begin(), names.end());
        }
    ASSERT_FALSE(help.empty());

    const std::string readme = ReadFile(kSourceDir / "README.md");
    const auto section = readme.find("\n## Options\n");
    ASSERT_NE(section, std::string::npos);
    std::set<std::string> table;
    std::istringstream rows(readme.substr(section, readme.find("\n## ", section + 1) - section));
    for (std::string row; std::getline(rows, row);)
        if (row.starts_with("| `--")) {
            const std::set<std::string> names = OptionNames(row.substr(0, row.find(" | ")));
            table.insert(names.begin(), names.end());
        }
    EXPECT_EQ(table, help);
}

}  // namespace
