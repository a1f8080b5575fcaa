// WKPONL: the on-line wake-up notice.  The notice and the STATUS prompt go to
// the console (STD) and the operator's answer, 0 stop or 1 continue, is read
// from the console into ISTAT (see online_console.h for the answers that are
// not integers and for the end of the input).
#include <cstdint>

#include "host/online_console.h"
#include "platform/ftext.h"
#include "qor/online.h"

extern "C" QOR_API void WKPONL(const int64_t* /*ICASE*/,
                               int64_t* ISTAT) noexcept {  // out: the operator's status
  qor::host::wake_up(qor::lit("STD"), ISTAT);
}
