// The rows of the QP basis that a basis list names, entry by entry, as
// SETTSA (triplets) and SETTSB (values alone) walk them.
//
// Row i of the basis is what entry k = list(i) names: the Jacobian row of an
// equation (k in 1..M, its stored entries in row order), +1 on the variable
// of a lower bound (M < k <= MLR), -1 on that of an upper bound (k > MLR),
// +1 on variable |k| for a label k of 0 or below.
#ifndef QOR_LINALG_BASIS_LIST_H
#define QOR_LINALG_BASIS_LIST_H

#include <cstdint>

#include "platform/views.h"

namespace qor::linalg {

// The Jacobian pattern and the bound lists; columns are looked up only when
// `jcol` is set.
struct BasisRows {
  int64_t m = 0, mlr = 0;
  Vec<const int64_t> ilb, iub, jcol, jrow;
  Vec<const double> jac;
};

// Calls emit(e, i, j, v) for every entry e of the basis list in order and
// returns the number of entries.  j is 0 when columns are not looked up.
template <class Emit>
int64_t walk_basis_list(const BasisRows& b, int64_t nqp, Vec<const int64_t> list, Emit emit) {
  int64_t e = 0;
  const bool cols = static_cast<bool>(b.jcol);
  for (int64_t i = 1; i <= nqp; ++i) {
    const int64_t k = list(i);
    if (k >= 1 && k <= b.m) {
      for (int64_t p = b.jrow(k); p < b.jrow(k + 1); ++p)
        emit(++e, i, cols ? b.jcol(p) : 0, b.jac(p));
    } else if (k > b.mlr) {
      emit(++e, i, cols ? b.iub(k - b.mlr) : 0, -1.0);
    } else if (k > b.m) {
      emit(++e, i, cols ? b.ilb(k - b.m) : 0, 1.0);
    } else {
      emit(++e, i, k < 0 ? -k : k, 1.0);
    }
  }
  return e;
}

}  // namespace qor::linalg

#endif
