// SLKOBJ: the penalty of the active soft bounds, which the direct-call
// objective adds to the objective value.
//
// PEN = sum over the active soft bounds k of weight(k) * (coef(k) * s+(k) +
// coef(NSLK+k) * s-(k)), with s+(k) = X(N-2 NSLK+k) and s-(k) = X(N-NSLK+k).
// A count outside 0..min(1500, N/3) is read as 0 (the initial-point check
// says so when the solve starts), giving 0.
#include <cstdint>

#include "common/data_blocks.h"
#include "host/feasibility_slacks.h"
#include "platform/views.h"
#include "qor/problem_setup.h"

extern "C" QOR_API void SLKOBJ(const int64_t* N,
                               const double* X,  // (N) the point
                               double* PEN,      // out: the penalty
                               const int64_t* /*ICALL*/) noexcept {
  const int64_t n = *N, nslk = qor::host::usable_slack_count(n);
  const qor::Vec<const double> x(X), coef(QORSBD.SBCOF), weight(QORSBD.SBWGT);
  const qor::Vec<const int64_t> islk(QORSBD.ISLK);
  double pen = 0.0;
  for (int64_t k = 1; k <= nslk; ++k) {
    if (islk(k) <= 0) continue;
    pen += weight(k) * (coef(k) * x(n - 2 * nslk + k) + coef(nslk + k) * x(n - nslk + k));
  }
  *PEN = pen;
}
