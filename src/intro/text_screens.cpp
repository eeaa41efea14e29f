#include "intro/text_screens.h"

namespace tovel {

void LoadingScreen() {}
void ClosingMessage() {}

}  // namespace tovel
