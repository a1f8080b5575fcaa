// QOR_WSET: the library's stopping version of a setter of the host that the
// library never calls.  A host that offers it defines QOR_WSET itself; this file
// holds nothing else, so the host's definition replaces it in a static link
// too.
#include "host/stop_missing.h"
#include "qor/host_routines.h"

extern "C" QOR_API void QOR_WSET(void) noexcept { qor::host::stop_missing(qor::lit("QOR_WSET")); }
