// QORSCH: the scheduler hook that QORMSG hands an "ERROR  " message to in the
// on-line modes.  The library's version does nothing; a host that schedules
// its runs supplies its own, in a file of its own here so that the host's
// definition is the one linked.
#include <cstdint>

#include "qor/online.h"

extern "C" QOR_API void QORSCH(const int64_t* /*ICASE*/, const int64_t* /*MODE*/,
                               const char* /*MSG*/, const int64_t* /*IERRC*/,
                               int64_t* /*ISTAT*/, int64_t /*MSG_len*/) noexcept {}
