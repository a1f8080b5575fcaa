// QORRSP: the library's stopping version of an integer function of the host
// that the library never calls.  A host that offers it defines QORRSP itself;
// this file holds nothing else, so the host's definition replaces it in a
// static link too.
#include "host/stop_missing.h"
#include "qor/host_routines.h"

extern "C" QOR_API int64_t QORRSP(void) noexcept { qor::host::stop_missing(qor::lit("QORRSP")); }
