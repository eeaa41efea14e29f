// The exit codes the user's documents list, which the build makes the manual page's EXIT
// STATUS of (its OPTIONS come from --help), against the codes the program ends with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "machine/pc.h"
#include "machine/program_end.h"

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

// Catches an exit code the program has and the documents do not list, or the reverse.
TEST(Manual, DocumentsListTheProgramsExitCodes) {
    const std::string document = ReadSource("docs/signals-and-exit-codes.md");
    const auto table = document.find("## Exit codes");
    ASSERT_NE(table, std::string::npos);
    const std::string section = document.substr(table, document.find("\n## ", table + 1) - table);
    const std::set<int> documented = CodesIn(section, std::regex(R"(\n\| ([0-9, ]+) \|)"));

    const std::set<int> program = {pc::kExitOk,
                                   pc::kDosFileNotFound,
                                   pc::kDosPathNotFound,
                                   pc::kDosTooManyOpenFiles,
                                   pc::kDosAccessDenied,
                                   pc::kDosReadFault,
                                   pc::kRunErrorReadPastEnd,
                                   pc::kRunErrorDivisionByZero,
                                   pc::kRunErrorHeapOverflow,
                                   pc::kRunErrorInvalidPointer,
                                   pc::kExitCtrlBreak,
                                   pc::kExitUsage,
                                   pc::kExitNoInput,
                                   pc::kExitNoDisplay,
                                   pc::kExitOutOfMemory,
                                   pc::kExitCannotRecord,
                                   pc::kExitConsoleLost};
    EXPECT_EQ(documented, program);
}

}  // namespace
