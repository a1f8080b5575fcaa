// QOR_FLPCHK: the hook of the Check Floating Point Errors switch (FPCK).
//
// Called just before the host is asked for a trial point or the objective.
// It reads the count and the switch and does nothing else: the values are not
// examined, nothing is written and nothing changes, whatever FPCK holds.
#include <cstdint>

#include "qor/symbols.h"

extern "C" QOR_API void QOR_FLPCHK(const int64_t* N,                  // in: count of X
                                   [[maybe_unused]] const double* X)  // in: N values, not read
    noexcept {
  [[maybe_unused]] const int64_t n = *N;
  [[maybe_unused]] const int64_t fpck = QOR_INT("FPCK", 4);
}
