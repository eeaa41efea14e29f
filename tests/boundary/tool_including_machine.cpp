// Compiled as the data generator is: must fail, since the tools see only the system code's
// include root (tests/CMakeLists.txt, Boundary.ToolsSeeOnlySystemCode).
#include "intro/data_files.h"

#include "machine/machine.h"
