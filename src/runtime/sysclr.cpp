// SYSCLR: clear the console screen, the same as QOR_CLRSCRN.
#include "qor/console.h"

extern "C" QOR_API void SYSCLR() noexcept { QOR_CLRSCRN(); }
