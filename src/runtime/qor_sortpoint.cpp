// QOR_SORTPOINT: keep the N largest of a stream of values (a top-N list).
//
// The list is three arrays of N entries that the caller keeps between calls:
// IDS (identifier per slot), VALS (value per slot) and IPTR (slot numbers in
// falling order of value).  Offer K = 1 clears the list; offers 1..N fill the
// slots in turn and the N-th ranks them; later offers replace the smallest
// kept value when they rank strictly above it.  Until the list is full IPTR
// stays in slot order.  N < 1 or K < 1 leaves everything unchanged.
#include "platform/views.h"
#include "qor/ranking.h"
#include "runtime/rank_order.h"

extern "C" QOR_API void QOR_SORTPOINT(const int64_t* K,   // in: running number of the offer
                                      const int64_t* ID,  // in: identifier of the value
                                      const double* VAL,  // in: the value offered
                                      const int64_t* N,   // in: size of the list
                                      int64_t* IDS,       // in/out: N identifiers
                                      int64_t* IPTR,      // in/out: N slot numbers, largest first
                                      double* VALS,       // in/out: N values
                                      int64_t* IERR) noexcept {  // out: status of the sort (0)
  *IERR = 0;
  const int64_t k = *K, n = *N;
  if (n < 1 || k < 1) return;
  const qor::Vec<int64_t> ids(IDS), iptr(IPTR);
  const qor::Vec<double> vals(VALS);
  if (k == 1) {
    for (int64_t i = 1; i <= n; ++i) {
      ids(i) = 0;
      vals(i) = 0.0;
      iptr(i) = i;
    }
  }
  if (k <= n) {
    ids(k) = *ID;
    vals(k) = *VAL;
    if (k == n) QOR_SORT(N, IPTR, VALS, IERR);
    return;
  }
  const int64_t smallest = iptr(n);
  if (!qor::ranks_above(*VAL, vals(smallest))) return;
  ids(smallest) = *ID;
  vals(smallest) = *VAL;
  QOR_SORT(N, IPTR, VALS, IERR);
}
