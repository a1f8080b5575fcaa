// QOR_OPTMARK: the library's stopping version of a marker of the host that the
// library never calls.  A host that offers it defines QOR_OPTMARK itself; this
// file holds nothing else, so the host's definition replaces it in a static
// link too.
#include "host/stop_missing.h"
#include "qor/host_routines.h"

extern "C" QOR_API void QOR_OPTMARK(void) noexcept {
  qor::host::stop_missing(qor::lit("QOR_OPTMARK"));
}
