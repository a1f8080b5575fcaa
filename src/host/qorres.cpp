// QORRES: the library's stopping version of the residuals of one unit in the
// direct-call mode.  A host that offers it defines QORRES itself; this file
// holds nothing else, so the host's definition replaces it in a static link
// too.
#include "host/stop_missing.h"
#include "qor/host_routines.h"

extern "C" QOR_API void QORRES(const int64_t*, const int64_t*, const int64_t*, const int64_t*,
                               void*, const int64_t*, const int64_t*, const int64_t*, void*, void*,
                               void*, const double*, double*, void*, const int64_t*, const int64_t*,
                               const char*, const char*, void*, const char*, int64_t*, int64_t,
                               int64_t, int64_t) noexcept {
  qor::host::stop_missing(qor::lit("QORRES"));
}
