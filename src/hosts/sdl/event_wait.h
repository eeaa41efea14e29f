// Sleeping until a time or until the window system has input, whichever comes first. On
// X11 this is one ppoll on the display's connection, with no polling of SDL's event pump
// while nothing arrives; elsewhere it is SDL's own wait, in whole milliseconds.
#pragma once

#include <SDL.h>

#include "machine/machine_time.h"

namespace hosts {

class EventWait {
  public:
    // window: any window of this SDL session, to find its connection to the display.
    explicit EventWait(SDL_Window* window);

    // True when events may be waiting to be pumped.
    bool Wait(pc::Nanos duration);

    // The connection to the display broke (the X server went away). Xlib would exit the
    // program there and then; it goes on instead, every later call on the connection doing
    // nothing, so that the run can end on its own path with its outputs complete.
    static bool DisplayLost();

  private:
    void* display_ = nullptr;  // the X11 Display, when that is the window system
    int fd_ = -1;
};

}  // namespace hosts
