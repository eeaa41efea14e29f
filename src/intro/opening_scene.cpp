#include "intro/scenes.h"

namespace tovel {

void OpeningScene() {}

}  // namespace tovel
