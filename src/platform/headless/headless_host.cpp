#include "platform/headless/headless_host.h"

#include <cstdio>

#include "platform/terminal.h"

namespace pc {

HeadlessHost::HeadlessHost() : HeadlessHost(Settings{}) {}
HeadlessHost::HeadlessHost(Settings settings) : settings_(settings) {}

void HeadlessHost::PaceTo(Machine& /*machine*/, Nanos /*t*/) {}

void HeadlessHost::ConsoleWrite(std::string_view text) {
    console_.append(text);
    if (settings_.echoConsole) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void HeadlessHost::ConsoleClear() {
    if (settings_.echoConsole) ClearTerminalScreen();
}

}  // namespace pc
