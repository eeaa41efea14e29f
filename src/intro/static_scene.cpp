#include "intro/scenes.h"

namespace tovel {

void StaticScene() {}

}  // namespace tovel
