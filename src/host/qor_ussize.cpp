// QOR_USSIZE: the library's stopping version of a routine of the host that the
// library never calls; not exported (qor_ussize.h).  A host that offers it
// defines QOR_USSIZE itself; this file holds nothing else, so the host's
// definition replaces it in a static link too.
#include "host/qor_ussize.h"

#include "host/stop_missing.h"

extern "C" void QOR_USSIZE(void) noexcept { qor::host::stop_missing(qor::lit("QOR_USSIZE")); }
