// Standard output as the text screen: what a mode set does to a terminal and to a pipe.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/console.h"

namespace platform {
namespace {

std::string Written(bool terminal, const std::function<void(ConsoleOutput&)>& run) {
    std::string text;
    ConsoleOutput console([&text](std::string_view written) { text += written; }, terminal);
    run(console);
    return text;
}

TEST(ConsoleOutput, AModeSetClearsATerminalAndStartsANewLineElsewhere) {
    struct Case {
        const char* fault;
        bool terminal;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"in a pipe, the closing title on the loading line, or an empty line", false,
         "Loading...\nTovel\n"},
        {"a terminal not cleared at each mode set", true,
         "Loading...\x1b[2J\x1b[H\x1b[2J\x1b[HTovel\n"},
    };
    for (const Case& c : cases) {
        const std::string text = Written(c.terminal, [](ConsoleOutput& out) {
            out.Write("Loading");
            out.Write("...");
            out.Clear();  // into graphics
            out.Clear();  // back to text: the line has just begun
            out.Write("Tovel\n");
        });
        EXPECT_EQ(text, c.expected) << c.fault;
    }
}

}  // namespace
}  // namespace platform
