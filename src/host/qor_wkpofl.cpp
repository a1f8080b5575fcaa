// QOR_WKPOFL: the off-line wake-up notice.  The notice and the STATUS prompt
// go to the solver report (OUT), not to the console, while the answer is
// still read from the console: a run without an operator at the console
// waits there without a prompt.  The off-line form is meant so; hosts are
// told in qor/online.h.
#include <cstdint>

#include "host/online_console.h"
#include "platform/ftext.h"
#include "qor/online.h"

extern "C" QOR_API void QOR_WKPOFL(const int64_t* /*ICASE*/,
                                   int64_t* ISTAT) noexcept {  // out: the operator's status
  qor::host::wake_up(qor::lit("OUT"), ISTAT);
}
