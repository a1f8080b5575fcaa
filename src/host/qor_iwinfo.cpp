// QOR_IWINFO: the library's stopping version of the reader of the host's
// integer workspace. A host that offers it defines QOR_IWINFO itself; the
// definition here is weak, so the host's replaces it in a static link too. The
// attribute getter knows this version by its second, hidden name.
#include "host/stop_missing.h"
#include "qor/host_routines.h"
#include "reports/attribute_getter.h"

extern "C" __attribute__((weak)) void QOR_IWINFO(int64_t*, const int64_t*, const int64_t*) noexcept;

extern "C" QOR_API void QOR_IWINFO(int64_t*, const int64_t*, const int64_t*) noexcept {
  qor::host::stop_missing(qor::lit("QOR_IWINFO"));
}

extern "C" __attribute__((alias("QOR_IWINFO"), visibility("hidden"))) void
qor_stopping_iwinfo(int64_t*, const int64_t*, const int64_t*) noexcept;
