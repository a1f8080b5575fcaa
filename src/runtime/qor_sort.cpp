// QOR_SORT: order an index list by falling keys.
//
// A shell sort with halving gaps; at each gap the passes repeat until one
// makes no swap.  Only the index list moves.  Two entries are swapped when the
// later one ranks strictly above the earlier one, so equal keys stay where
// they are and a NaN key sinks to the end.
#include <utility>

#include "platform/views.h"
#include "qor/ranking.h"
#include "runtime/rank_order.h"

extern "C" QOR_API void QOR_SORT(const int64_t* N,  // in: length of IND
                                 int64_t* IND,      // in/out: N indices into KEY
                                 const double* KEY,  // in: the keys, never moved
                                 int64_t* IERR) noexcept {  // out: always 0
  *IERR = 0;
  const int64_t n = *N;
  if (n <= 1) return;
  const qor::Vec<int64_t> ind(IND);
  const qor::Vec<const double> key(KEY);
  for (int64_t gap = n / 2; gap >= 1; gap /= 2) {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (int64_t i = 1; i <= n - gap; ++i) {
        if (qor::ranks_above(key(ind(i + gap)), key(ind(i)))) {
          std::swap(ind(i), ind(i + gap));
          swapped = true;
        }
      }
    }
  }
}
