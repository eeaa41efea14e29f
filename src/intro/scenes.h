// The graphics scenes, in the order the entry runs them.
#pragma once

namespace tovel {

void OpeningScene();
void StaticScene();
void PictureScene();
void ScrollerScene();
void SwitchOff();

}  // namespace tovel
