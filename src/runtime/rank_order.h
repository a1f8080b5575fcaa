// The order shared by the ranking routines: numbers by size, and a key that
// is not a number below every number (so sorting always ends and a NaN never
// holds a place in a top-N list against a number).
#ifndef QOR_RUNTIME_RANK_ORDER_H
#define QOR_RUNTIME_RANK_ORDER_H

#include <cmath>

namespace qor {

// Whether a ranks strictly above b.
inline bool ranks_above(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

}  // namespace qor

#endif
