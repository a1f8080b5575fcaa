// FSBMDL: the residuals of the slack unit, for a host that evaluates it.
//
// The unit's variables XU are the copies x(k) of the soft-bounded variables,
// the positive slacks s+(k) and the negative slacks s-(k), NSLK of each in
// this order; equation k is x(k) - target(k) - s+(k) + s-(k) = 0.  A count
// beyond the table (or below 0) is read as 0, and nothing is written.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/views.h"
#include "qor/problem_setup.h"

extern "C" QOR_API void FSBMDL(const int64_t* /*NVU*/, const int64_t* /*NEU*/,
                               const double* XU,  // (3 NSLK) the unit's variables
                               double* RU) noexcept {  // out (NSLK): its residuals
  const int64_t nslk = QORSBD.NSLK;
  if (nslk < 0 || nslk > qor::kMaxSoftBounds) return;
  const qor::Vec<const double> xu(XU), target(QORSBD.SBTGT);
  const qor::Vec<double> ru(RU);
  for (int64_t k = 1; k <= nslk; ++k) ru(k) = xu(k) - target(k) - xu(nslk + k) + xu(2 * nslk + k);
}
