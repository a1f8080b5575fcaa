// QOR_CWINFO: the library's stopping version of the reader of the host's
// character workspace, asked for variable descriptions and names. A host that
// offers it defines QOR_CWINFO itself; this file holds nothing else, so the
// host's definition replaces it in a static link too.
#include "host/stop_missing.h"
#include "qor/host_routines.h"

extern "C" QOR_API void QOR_CWINFO(char*, const int64_t*, const int64_t*, int64_t) noexcept {
  qor::host::stop_missing(qor::lit("QOR_CWINFO"));
}
