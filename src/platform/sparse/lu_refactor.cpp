// Fast factorisation: the pivot sequence and the L and U patterns of the
// last normal factorisation are replayed row by row on new values.  Each
// pivot must still pass a relaxed threshold test of its column (every
// multiplier at most 1/(kFastRelax*u)) and lie above its zero tolerance,
// and no entry may fall outside the stored pattern; otherwise the caller
// falls back to the normal factorisation.
#include <cmath>

#include "platform/sparse/lu_engine.h"

namespace qor::sparse {

bool factor_fast(const Arranged& m, const KeepView& k, const Controls& c, const FactorView& f,
                 double& ops) {
  const int64_t n = k.n;
  std::vector<double> w(n, 0.0);
  std::vector<int64_t> mark(n, -1);
  Vec<int64_t> b = k.blocks();
  const double u = c.u * kFastRelax;
  auto small = [&](double v) { return c.drop > 0 && std::fabs(v) <= c.drop; };
  ops = 0;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t blk = m.blk[i];
    const int64_t lo = b(blk) - 1, hi = b(blk + 1) - 1;  // positions of i's block
    // Mark the pattern of row i and check it.
    int64_t prev = lo - 1;
    for (int64_t p = f.lptr(i + 1); p < f.lptr(i + 2); ++p) {
      int64_t kk = f.lidx(p) - 1;
      if (kk <= prev || kk >= i) return false;
      prev = kk;
      mark[kk] = i;
      w[kk] = 0;
    }
    mark[i] = i;
    w[i] = 0;
    for (int64_t p = f.uptr(i + 1); p < f.uptr(i + 2); ++p) {
      int64_t j = f.uidx(p) - 1;
      if (j <= i || j >= hi || mark[j] == i) return false;
      mark[j] = i;
      w[j] = 0;
    }
    for (int64_t e = m.rptr[i]; e < m.rptr[i + 1]; ++e) {
      int64_t j = m.rcol[e];
      if (mark[j] != i) {
        if (small(m.rval[e])) continue;
        return false;
      }
      w[j] += m.rval[e];
    }
    // Eliminate with the earlier pivot rows, in ascending order.
    for (int64_t p = f.lptr(i + 1); p < f.lptr(i + 2); ++p) {
      int64_t kk = f.lidx(p) - 1;
      double wk = w[kk], dk = f.diag(kk + 1);
      if (!(u * std::fabs(wk) <= std::fabs(dk))) return false;
      double l = wk / dk;
      f.lval(p) = l;
      int64_t ub = f.uptr(kk + 1), ue = f.uptr(kk + 2);
      if (c.drop > 0) {
        for (int64_t q = ub; q < ue; ++q) {
          int64_t j = f.uidx(q) - 1;
          double v = l * f.uval(q);
          if (mark[j] != i) {
            if (small(v)) continue;
            return false;
          }
          w[j] -= v;
        }
      } else {
        // Without dropping the stored pattern is closed under the updates;
        // an update outside it (damaged indices) fails the pivot.  The
        // indices lie in i's block (checked with row kk), so the write is
        // safe either way.
        const int64_t* ux = f.uidx.ptr(ub);
        const double* uvp = f.uval.ptr(ub);
        const int64_t len = ue - ub;
        int64_t outside = 0;
        for (int64_t q = 0; q < len; ++q) {
          const int64_t j = ux[q] - 1;
          outside += mark[j] != i;
          w[j] -= l * uvp[q];
        }
        if (outside != 0) return false;
      }
      ops += 1.0 + 2.0 * static_cast<double>(ue - ub);
    }
    double piv = w[i];
    if (!(std::fabs(piv) > m.ztol[i])) return false;
    f.diag(i + 1) = piv;
    for (int64_t p = f.uptr(i + 1); p < f.uptr(i + 2); ++p) f.uval(p) = w[f.uidx(p) - 1];
  }
  return true;
}

}  // namespace qor::sparse
