// The kept pivot order of a small block: the normal factorisation on an
// analysis whose KEEP holds the pivot order of the last one tries, in each
// block of the Markowitz search, that order first, with the same threshold
// and zero tests the search applies.  The elimination is right-looking on
// the block permuted into step order, with each row's and column's pattern
// a word of bits (the blocks are below 64 rows), so it costs the block's
// operations and no search.  When a pivot is missing or fails a test the
// block is left untouched for the search.
//
// Each entry takes the updates of the Markowitz engine in the same order
// (a -= l*u, a new entry -l*u, l = a/pivot), so on values where the search
// would choose the kept order again the factors carry the same values.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/sparse/lu_engine.h"

namespace qor::sparse {

bool factor_kept_order(const Arranged& m, int64_t b0, int64_t b1, const int64_t* steprow,
                       const int64_t* stepcol, const Controls& c, PivotSeq& out,
                       KeptOrderWork& w) {
  const int64_t nb = b1 - b0;
  if (nb < 2 || nb > kKeptOrderMax || c.drop > 0) return false;
  constexpr int64_t kLd = kKeptOrderMax + 1;  // leading dimension of the block in w.d
  w.d.resize(static_cast<size_t>(kLd * kLd));
  double* const d = w.d.data();
  uint64_t* const rowbits = w.rowbits;
  uint64_t* const colbits = w.colbits;
  int64_t* const cstep = w.cstep;
  double* const lmul = w.lmul;
  // The step of each column (by its place in the block); the kept order
  // must name each row and column of the block once.
  uint64_t rows_named = 0, cols_named = 0;
  for (int64_t s = 0; s < nb; ++s) {
    const int64_t i = steprow[s] - b0, j = stepcol[s] - b0;
    if (i < 0 || i >= nb || j < 0 || j >= nb) return false;
    rows_named |= uint64_t{1} << i;
    cols_named |= uint64_t{1} << j;
    cstep[j] = s;
    rowbits[s] = colbits[s] = 0;
  }
  const uint64_t all = (uint64_t{1} << nb) - 1;
  if (rows_named != all || cols_named != all) return false;
  // The block in step order: every structural entry is written, so what
  // the bits name never holds a value of an earlier block.
  for (int64_t s = 0; s < nb; ++s) {
    const int64_t i = steprow[s];
    for (int64_t e = m.rptr[i]; e < m.rptr[i + 1]; ++e) {
      const int64_t t = cstep[m.rcol[e] - b0];
      d[s * kLd + t] = m.rval[e];
      rowbits[s] |= uint64_t{1} << t;
      colbits[t] |= uint64_t{1} << s;
    }
  }
  const size_t p0 = out.pivots.size(), u0 = out.ulab.size(), l0 = out.llab.size();
  const double ops0 = out.ops;
  auto give_up = [&] {
    out.pivots.resize(p0);
    out.ulab.resize(u0);
    out.uval.resize(u0);
    out.llab.resize(l0);
    out.lval.resize(l0);
    out.ops = ops0;
    return false;
  };
  for (int64_t k = 0; k < nb; ++k) {
    const uint64_t self = uint64_t{1} << k, later = ~((self << 1) - 1);
    const uint64_t cb = colbits[k] & (self | later);
    if ((cb & self) == 0) return give_up();
    const double piv = d[k * kLd + k];
    double cm = 0;
    for (uint64_t b = cb; b != 0; b &= b - 1) {
      const int64_t i = std::countr_zero(b);
      cm = std::max(cm, std::fabs(d[i * kLd + k]));
    }
    const double ap = std::fabs(piv);
    if (!(ap >= c.u * cm && ap > m.ztol[stepcol[k]])) return give_up();
    out.pivots.push_back(Pivot{steprow[k], stepcol[k], piv, static_cast<int64_t>(out.ulab.size()),
                               static_cast<int64_t>(out.llab.size())});
    const uint64_t lb = cb & later;
    int64_t nl = 0;
    for (uint64_t b = lb; b != 0; b &= b - 1, ++nl) {
      const int64_t i = std::countr_zero(b);
      const double l = d[i * kLd + k] / piv;
      lmul[i] = l;
      out.llab.push_back(steprow[i]);
      out.lval.push_back(l);
    }
    out.ops += static_cast<double>(nl);
    for (uint64_t b = rowbits[k] & later; b != 0; b &= b - 1) {
      const int64_t j = std::countr_zero(b);
      const double uj = d[k * kLd + j];
      out.ulab.push_back(stepcol[j]);
      out.uval.push_back(uj);
      if (nl == 0) continue;
      const uint64_t bit = uint64_t{1} << j;
      for (uint64_t r = lb; r != 0; r &= r - 1) {
        const int64_t i = std::countr_zero(r);
        double& a = d[i * kLd + j];
        if (rowbits[i] & bit) {
          a -= lmul[i] * uj;
        } else {
          a = -lmul[i] * uj;
          rowbits[i] |= bit;
          colbits[j] |= uint64_t{1} << i;
        }
      }
      out.ops += 2.0 * static_cast<double>(nl);
    }
  }
  return true;
}

}  // namespace qor::sparse
