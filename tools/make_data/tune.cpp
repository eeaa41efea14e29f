#include "tune.h"

namespace tovel::art {

SongSource Tune() {
    SongSource song;
    song.instruments.push_back({.name = "bass"});
    song.patterns.push_back({"intro", {"C-4"}});
    song.order = {"intro"};
    return song;
}

}  // namespace tovel::art
