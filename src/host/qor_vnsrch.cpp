// QOR_VNSRCH: the library's stopping version of the variable search by name,
// asked by the attribute getter of the template report. A host that offers it
// defines QOR_VNSRCH itself; the definition here is weak, so the host's
// replaces it in a static link too. The attribute getter knows this version by
// its second, hidden name.
#include "host/stop_missing.h"
#include "qor/host_routines.h"
#include "reports/attribute_getter.h"

extern "C" __attribute__((weak)) int64_t QOR_VNSRCH(const int64_t*, const char*, const int64_t*,
                                                    const int64_t*, const int64_t*,
                                                    int64_t) noexcept;

extern "C" QOR_API int64_t QOR_VNSRCH(const int64_t*, const char*, const int64_t*, const int64_t*,
                                      const int64_t*, int64_t) noexcept {
  qor::host::stop_missing(qor::lit("QOR_VNSRCH"));
}

extern "C" __attribute__((alias("QOR_VNSRCH"), visibility("hidden"))) int64_t
qor_stopping_vnsrch(const int64_t*, const char*, const int64_t*, const int64_t*, const int64_t*,
                    int64_t) noexcept;
