// QOR_SLPOFL: the off-line hibernation notice.  The console is cleared
// (QOR_CLRSCRN, which never runs another program), the notice and its prompt
// go to STD, and one line is waited for on the console.
#include "host/online_console.h"
#include "qor/console.h"
#include "qor/online.h"

extern "C" QOR_API void QOR_SLPOFL() noexcept {
  QOR_CLRSCRN();
  qor::host::hibernate();
}
