// Compiled as a system library is: must fail, since system code sees only pc.h of the
// platform (tests/CMakeLists.txt, Boundary.SystemCodeSeesOnlyPcH).
#include "machine/pc.h"

#include "machine/machine.h"
