// QOR_VNSRCH: the library's stopping version of the variable search by name,
// asked by the attribute getter of the template report.  A host that offers it
// defines QOR_VNSRCH itself; this file holds nothing else, so the host's
// definition replaces it in a static link too.
#include "host/stop_missing.h"
#include "qor/host_routines.h"

extern "C" QOR_API int64_t QOR_VNSRCH(const int64_t*, const char*, const int64_t*, const int64_t*,
                                      const int64_t*, int64_t) noexcept {
  qor::host::stop_missing(qor::lit("QOR_VNSRCH"));
}
