#include "intro/scenes.h"

namespace tovel {

void PictureScene() {}

}  // namespace tovel
