// The body of every stopping version of a host routine: ZVK_MISSING with
// the routine's own name.
#ifndef QOR_HOST_STOP_MISSING_H
#define QOR_HOST_STOP_MISSING_H

#include "platform/ftext.h"
#include "qor/host_routines.h"

namespace qor::host {

[[noreturn]] inline void stop_missing(CText name) noexcept { ZVK_MISSING(name.data(), name.len()); }

}  // namespace qor::host

#endif
