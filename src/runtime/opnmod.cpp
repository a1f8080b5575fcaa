// OPNMOD: the platform hook the SQP driver calls with the console unit.  It
// has nothing to do on this platform.
#include <cstdint>

#include "qor/files.h"

extern "C" QOR_API void OPNMOD(const int64_t* IUNIT,  // in: the console unit
                               const int64_t* IOPT) noexcept {
  (void)IUNIT, (void)IOPT;
}
