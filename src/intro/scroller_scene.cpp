#include "intro/scenes.h"

namespace tovel {

void ScrollerScene() {}

}  // namespace tovel
