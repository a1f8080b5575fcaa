// SLPONL: the on-line hibernation notice.  The console is cleared (SYSCLR,
// which never runs another program), the notice and its prompt go to STD,
// and one line is waited for on the console.  The solve's case, mode and
// start word are passed for the hook's sake and not used.
#include <cstdint>

#include "host/online_console.h"
#include "qor/console.h"
#include "qor/online.h"

extern "C" QOR_API void SLPONL(const int64_t* /*ICASE*/, const int64_t* /*MODE*/,
                               const int64_t* /*ISTART*/) noexcept {
  SYSCLR();
  qor::host::hibernate();
}
