// QOR_SLKIDX: the soft bound of a variable.
//
// K is the first k in 1..NSLK whose variable ISLK(k), active (positive) or
// not (negative), is J; 0 when there is none.
#include <cstdint>

#include "platform/views.h"
#include "qor/problem_setup.h"

extern "C" QOR_API void QOR_SLKIDX(const int64_t* NSLK,
                                   const int64_t* ISLK,  // (NSLK) variable of each soft bound
                                   const int64_t* J,     // the variable
                                   int64_t* K) noexcept {  // out: its soft bound, or 0
  const qor::Vec<const int64_t> islk(ISLK);
  const int64_t n = *NSLK, j = *J;
  *K = 0;
  for (int64_t k = 1; k <= n; ++k) {
    if (islk(k) == j || islk(k) == -j) {
      *K = k;
      return;
    }
  }
}
