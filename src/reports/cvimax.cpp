// CVIMAX: the NCV largest constraint violations, sorted by decreasing value,
// for the most-violated-residual tables of the solution report.
//
// A violation goes into slot J when it is strictly larger than the value
// there; J is then moved to the slot holding the smallest value (the last of
// equal smallest ones).  The running minimum starts above every number, so
// violations beyond any finite limit still move J off the slot just filled.
// A selection sort follows in which the last of equal values wins.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/views.h"
#include "qor/reports.h"

namespace {

// Violation of constraint i by mode (see reports.h).
double violation(int64_t i, int64_t neq, qor::Vec<const double> c, qor::Vec<const double> lam,
                 double f, int64_t mode) {
  if (mode == 1) return std::fabs(lam(i) * c(i)) / std::fmax(std::fabs(f), 1.0);
  if (i <= neq) return std::fabs(c(i));
  return c(i) < 0.0 ? -c(i) : 0.0;
}

// The slot with the smallest value, the last of equal ones.
int64_t smallest_slot(qor::Vec<double> vmax, int64_t ncv) {
  double least = std::numeric_limits<double>::infinity();
  int64_t j = 1;
  for (int64_t k = 1; k <= ncv; ++k) {
    if (std::fabs(vmax(k)) <= least) {
      least = std::fabs(vmax(k));
      j = k;
    }
  }
  return j;
}

void sort_slots(qor::Vec<double> vmax, qor::Vec<int64_t> imax, int64_t ncv) {
  for (int64_t k = 1; k <= ncv; ++k) {
    double best = 0.0;
    int64_t at = k;
    for (int64_t l = k; l <= ncv; ++l) {
      if (std::fabs(vmax(l)) >= best) {
        best = std::fabs(vmax(l));
        at = l;
      }
    }
    std::swap(vmax(k), vmax(at));
    std::swap(imax(k), imax(at));
  }
}

}  // namespace

extern "C" QOR_API void CVIMAX(const int64_t* NEQ, const int64_t* NCON, const int64_t* NCV,
                               const double* C,    // (NCON) residuals, then the bound slacks
                               double* VMAX,       // out (NCV)
                               const double* LAM,  // (NCON) multipliers, for MODE 1
                               const double* F, const int64_t* MODE,
                               int64_t* IMAX) noexcept {  // out (NCV)
  const int64_t ncv = *NCV;
  if (ncv < 1) return;
  const qor::Vec<double> vmax(VMAX);
  const qor::Vec<int64_t> imax(IMAX);
  const qor::Vec<const double> c(C), lam(LAM);
  for (int64_t k = 1; k <= ncv; ++k) {
    vmax(k) = 0.0;
    imax(k) = 0;
  }
  int64_t j = 1;
  for (int64_t i = 1; i <= *NCON; ++i) {
    const double v = violation(i, *NEQ, c, lam, *F, *MODE);
    if (v > std::fabs(vmax(j))) {
      vmax(j) = v;
      imax(j) = i;
      j = smallest_slot(vmax, ncv);
    }
  }
  sort_slots(vmax, imax, ncv);
}
