// The 24-line message carried in the program image and never shown.
#pragma once

namespace tovel {

// Start-up step of the message's unit: reads every line once and discards it.
void HiddenMessageStartup();

}  // namespace tovel
