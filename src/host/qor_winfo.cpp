// QOR_WINFO: the library's stopping version of the reader of the host's real
// workspace.  A host that offers it defines QOR_WINFO itself; this file holds
// nothing else, so the host's definition replaces it in a static link too.
#include "host/stop_missing.h"
#include "qor/host_routines.h"

extern "C" QOR_API void QOR_WINFO(double*, const int64_t*, const int64_t*) noexcept {
  qor::host::stop_missing(qor::lit("QOR_WINFO"));
}
