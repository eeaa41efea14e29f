// The headless host: machine time is virtual and jumps straight to the next change, and
// the console goes to standard output. What was shown is for observers to keep (the tests'
// frame log, the recordings).
#pragma once

#include <string>

#include "machine/machine.h"
#include "platform/console.h"

namespace hosts {

class HeadlessHost : public pc::Host {
  public:
    struct Settings {
        bool echoConsole = true;  // also write the console to standard output
    };

    HeadlessHost();
    explicit HeadlessHost(Settings settings);

    void PaceTo(pc::Machine& machine, pc::Nanos t) override;
    void ConsoleWrite(std::string_view text) override;
    void ConsoleClear() override;

    const std::string& console() const { return console_; }

  private:
    Settings settings_;
    platform::ConsoleOutput stdout_;
    std::string console_;
};

}  // namespace hosts
