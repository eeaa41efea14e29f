#include "intro/scenes.h"

namespace tovel {

void SwitchOff() {}

}  // namespace tovel
