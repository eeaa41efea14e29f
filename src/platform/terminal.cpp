/*
 * Erases the screen, then homes the cursor, which erasing alone leaves in place; redirected output
 * gets no escape bytes.
 */
#include "platform/terminal.h"

#include <unistd.h>

#include <cstdio>

namespace pc {

void ClearTerminalScreen() {
    if (!::isatty(STDOUT_FILENO)) return;
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
}

}  // namespace pc
