// The two text-mode screens around the graphics: the loading line and the closing text.
#pragma once

namespace tovel {

void LoadingScreen();
void ClosingMessage();

}  // namespace tovel
