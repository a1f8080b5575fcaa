// The effective bound of a variable for the active-set start (see
// effective_bound.h).
//
// Lower side, with s = |STEPB|, the types D, S, F, T, L and R having a lower
// bound:
//   D F L   the host bound
//   S T     a point at or above the host bound: max(X - s, host bound); a
//           point below it (or a NaN): the host bound, except that a type T
//           bound follows a point more than one step below, to X + s, while
//           soft bounds exist
//   R       min(max(X - s, host bound), X - |X RELAX|)
// The upper side is the mirror image (types D, S, F, T, U and R).  The bound
// counts as found when, converted to display units, it lies inside 0.9 times
// the Infinite Bound, the threshold taken in single precision.  The upper
// side is computed as the lower side of the negated values, which IEEE
// arithmetic mirrors exactly.
#include "runtime/effective_bound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/uom.h"

namespace qor::runtime {

namespace {

// The lower-side rule; `host` is the host's bound.
double lower_bound(char type, double x, double host, double step, bool soft_bounds) {
  const double s = std::fabs(step);
  if (type == 'S' || type == 'T') {
    if (x >= host) return std::max(x - s, host);
    const double t = x + s;
    return (t < host && type == 'T' && soft_bounds) ? t : host;
  }
  if (type == 'R') return std::min(std::max(x - s, host), x - std::fabs(x * QORBIG.RELAX));
  return host;
}

// 0.9 times the Infinite Bound, in single precision.
double infinite_threshold() {
  return static_cast<double>(0.9f * static_cast<float>(QORBIG.BIGBND));
}

}  // namespace

bool has_bound(char type, BoundSide side) {
  const CText types = side == BoundSide::Lower ? "DSFTLR" : "DSFTUR";
  for (int64_t i = 1; i <= types.len(); ++i)
    if (types.ch(i) == type) return true;
  return false;
}

double bound_in_force(BoundSide side, char type, double x, double host, double step,
                      bool soft_bounds) {
  if (!has_bound(type, side)) return host;
  return side == BoundSide::Lower ? lower_bound(type, x, host, step, soft_bounds)
                                  : -lower_bound(type, -x, -host, step, soft_bounds);
}

void effective_bound(BoundSide side, const BoundQuery& q, int64_t* FOUND, double* BOUND) noexcept {
  const int64_t j = *q.J;
  const char type = CTextArray(q.BNDTYP, q.BNDTYP_len)(j).ch(1);
  *FOUND = 0;
  if (!has_bound(type, side)) return;
  const double x = Vec<const double>(q.X)(j), host = Vec<const double>(q.HOST_BOUND)(j);
  const double step = Vec<const double>(q.STEPB)(j);
  const double bound = bound_in_force(side, type, x, host, step, *q.NSLK > 0);
  *BOUND = bound;

  double shown_x = 0.0, shown = 0.0, unused3 = 0.0, unused4 = 0.0;
  const double zero = 0.0;
  QOR_XSCVQL(&x, &bound, &zero, &zero, &shown_x, &shown, &unused3, &unused4,
             Vec<const double>(q.UOMFAC).ptr(j), Vec<const int64_t>(q.IUOM).ptr(j), q.ISW,
             Vec<const int64_t>(q.IUOMT).ptr(j));
  const double threshold = infinite_threshold();
  *FOUND = (side == BoundSide::Lower ? shown > -threshold : shown < threshold) ? 1 : 0;
}

}  // namespace qor::runtime
