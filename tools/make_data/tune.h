// Our tune for the intro, "One Candle", as module source.
#pragma once

#include "hsc_module.h"

namespace tovel::art {

SongSource Tune();

}  // namespace tovel::art
