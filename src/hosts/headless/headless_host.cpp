// The headless host: pacing that lets machine time jump, and the console on standard output.
#include "hosts/headless/headless_host.h"

namespace hosts {

HeadlessHost::HeadlessHost() : HeadlessHost(Settings{}) {}
HeadlessHost::HeadlessHost(Settings settings) : settings_(settings) {}

void HeadlessHost::PaceTo(pc::Machine& /*machine*/, pc::Nanos /*t*/) {}

void HeadlessHost::ConsoleWrite(std::string_view text) {
    console_.append(text);
    if (settings_.echoConsole) stdout_.Write(text);
}

void HeadlessHost::ConsoleClear() {
    if (settings_.echoConsole) stdout_.Clear();
}

}  // namespace hosts
