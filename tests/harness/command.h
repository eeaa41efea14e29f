// A shell command run to its end by a test: what it wrote (standard output and error
// together) and its exit code.
#pragma once

#include <string>

namespace tovel::test {

struct CommandResult {
    int code = -1;  // -1 where it did not start or did not exit by itself
    std::string output;
};

CommandResult RunCommand(const std::string& command);

}  // namespace tovel::test
