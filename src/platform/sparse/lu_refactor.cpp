// Fast factorisation: the pivot sequence and the L and U patterns of the
// last normal factorisation are replayed row by row on new values.  Each
// pivot must still pass a relaxed threshold test of its column (every
// multiplier at most 1/(kFastRelax*u)) and lie above its zero tolerance,
// and no entry may fall outside the stored pattern; otherwise the caller
// falls back to the normal factorisation.  The input values reach their
// rows either through the arrangement by rows or, when KEEP holds them,
// through the entry slots recorded by the last normal factorisation.  The
// work arrays live in the layer's state (sparse_state.h): a refactorisation
// takes no memory once they have grown to its order.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/sparse/lu_engine.h"
#include "platform/sparse/sparse_state.h"

namespace qor::sparse {

namespace {

// Hashing a pattern to know it closed pays when a replay's updates outnumber
// its words by this much; below, every update is checked.
constexpr double kClosedWorth = 8.0;

// The words of f's L and U pattern: the starts of L, U and the
// off-diagonal blocks and the indices of L and U, which lie together.
int64_t pattern_words(const FactorPattern& f) { return 3 * (f.n + 1) + f.lnz + f.unz; }
uint64_t pattern_of(const FactorPattern& f) {
  return wide_hash(Vec<const int64_t>(f.lptr.ptr(1)), 1, pattern_words(f), 0xC105EDULL);
}

// Whether f's pattern is the one last found closed (hash: its hash, 0 when
// not computed).
bool known_closed(const FactorPattern& f, const FastScratch& fs, uint64_t& hash) {
  const int64_t words = pattern_words(f);
  if (fs.closed_words != words || fs.closed_ops < kClosedWorth * static_cast<double>(words))
    return false;
  hash = pattern_of(f);
  return hash == fs.closed_hash;
}

// After a replay that checked every update and found none outside: its
// pattern is closed, remembered when that pays.
void remember_closed(const FactorPattern& f, FastScratch& fs, double ops, uint64_t hash) {
  const int64_t words = pattern_words(f);
  if (ops < kClosedWorth * static_cast<double>(words)) return;
  fs.closed_hash = hash != 0 ? hash : pattern_of(f);
  fs.closed_words = words;
  fs.closed_ops = ops;
}

// Replays the stored rows.  With `preloaded` the input values already sit
// in the factor value slots of A (fill places zero); otherwise add_row(i,
// w, mark) adds row i's input entries to the row's values, false when one lies
// outside its marked pattern.  ztol: zero tolerance of each column position.
// Without dropping, a pattern that a replay with every update checked has
// found closed (its hash in the scratch) takes its updates unchecked.
template <class AddRow>
bool replay(const CKeepView& k, const Controls& c, const FactorView& f, const double* ztol,
            bool preloaded, AddRow&& add_row, double& ops) {
  const int64_t n = k.n;
  FastScratch& fs = sparse_state().fast;
  uint64_t hash = 0;
  const bool closed = c.drop <= 0 && known_closed(f, fs, hash);
  fs.w.assign(n, 0.0);
  fs.mark.assign(n, -1);
  double* const w = fs.w.data();
  int64_t* const mark = fs.mark.data();
  Vec<const int64_t> b = k.blocks();
  const double u = c.u * kFastRelax;
  auto small = [&](double v) { return c.drop > 0 && std::fabs(v) <= c.drop; };
  ops = 0;
  int64_t blk = 1;
  for (int64_t i = 0; i < n; ++i) {
    while (b(blk + 1) - 1 <= i) ++blk;
    const int64_t lo = b(blk) - 1, hi = b(blk + 1) - 1;  // positions of i's block
    // Mark the pattern of row i and check it.
    int64_t prev = lo - 1;
    for (int64_t p = f.lptr(i + 1); p < f.lptr(i + 2); ++p) {
      const int64_t kk = before(f.lidx(p));  // checked next
      if (kk <= prev || kk >= i) return false;
      prev = kk;
      mark[kk] = i;
      w[kk] = preloaded ? f.lval(p) : 0.0;
    }
    mark[i] = i;
    w[i] = preloaded ? f.diag(i + 1) : 0.0;
    for (int64_t p = f.uptr(i + 1); p < f.uptr(i + 2); ++p) {
      const int64_t j = before(f.uidx(p));
      if (j <= i || j >= hi || mark[j] == i) return false;
      mark[j] = i;
      w[j] = preloaded ? f.uval(p) : 0.0;
    }
    if (!add_row(i, w, mark)) return false;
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
        if (closed) {
          update_distinct<int64_t>(w, ux, 1, uvp, len, l);  // a row of U names each column once
        } else {
          int64_t outside = 0;
          for (int64_t q = 0; q < len; ++q) {
            const int64_t j = ux[q] - 1;
            outside += mark[j] != i;
            w[j] -= l * uvp[q];
          }
          if (outside != 0) return false;
        }
      }
      ops += 1.0 + 2.0 * static_cast<double>(ue - ub);
    }
    double piv = w[i];
    if (!(std::fabs(piv) > ztol[i])) return false;
    f.diag(i + 1) = piv;
    for (int64_t p = f.uptr(i + 1); p < f.uptr(i + 2); ++p) f.uval(p) = w[f.uidx(p) - 1];
  }
  if (c.drop <= 0 && !closed) remember_closed(f, fs, ops, hash);
  return true;
}

}  // namespace

bool factor_fast(const Arranged& m, const CKeepView& k, const Controls& c, const FactorView& f,
                 double& ops) {
  auto small = [&](double v) { return c.drop > 0 && std::fabs(v) <= c.drop; };
  auto add_row = [&](int64_t i, double* w, const int64_t* mark) {
    for (int64_t e = m.rptr[i]; e < m.rptr[i + 1]; ++e) {
      int64_t j = m.rcol[e];
      if (mark[j] != i) {
        if (small(m.rval[e])) continue;
        return false;
      }
      w[j] += m.rval[e];
    }
    return true;
  };
  return replay(k, c, f, m.ztol.data(), false, add_row, ops);
}

bool factor_fast_slots(const Triplets& t, const CKeepView& k, const Controls& c,
                       const FactorView& f, const int64_t* slots, double& ops) {
  const int64_t n = k.n, ne = t.ne;
  const int64_t nslot = n + f.lnz + f.unz + f.onz;
  FastScratch& fs = sparse_state().fast;
  std::vector<int64_t>& qinv = fs.qinv;
  qinv.assign(n, 0);
  Vec<const int64_t> cp = k.colperm();
  for (int64_t p = 0; p < n; ++p) qinv[std::abs(cp(p + 1)) - 1] = p;  // in range (keep_valid)
  std::vector<double>& ztol = fs.ztol;  // the column maxima first
  ztol.assign(n, 0.0);
  double* vals = f.diag.ptr(1);      // A(NE+1..): diagonal, L, U, off-diagonal blocks
  std::fill(vals, vals + (n + f.lnz + f.unz), 0.0);
  for (int64_t e = 0; e < ne; ++e) {
    const double v = t.val(e + 1);
    const int64_t j = before(t.col(e + 1));
    const uint32_t d = slot_at(slots, e);
    if (j < 0 || j >= n || d > nslot) return false;
    double& cm = ztol[qinv[j]];
    cm = std::max(cm, std::fabs(v));
    if (d == 0) {
      if (c.drop > 0 && std::fabs(v) <= c.drop) continue;
      return false;
    }
    vals[d - 1] = v;
  }
  for (int64_t q = 0; q < n; ++q) ztol[q] = std::max(c.zero, kRelZero * ztol[q]);
  auto none = [](int64_t, double*, const int64_t*) { return true; };
  return replay(k, c, f, ztol.data(), true, none, ops);
}

namespace {

void find_slots(const Triplets& t, const KeepView& k, const FactorView& f) {
  const int64_t n = k.n, ne = t.ne;
  const int64_t nslot = n + f.lnz + f.unz + f.onz;
  Frame fr;
  if (nslot >= int64_t{0xFFFFFFFF} || !make_frame(k, fr)) {
    clear_slots(k);
    return;
  }
  auto pos_of_row = [&](int64_t e) { return fr.row[t.row(e) - 1].pos; };
  auto pos_of_col = [&](int64_t e) { return fr.col[t.col(e) - 1].pos; };
  const std::vector<int64_t>& blk = fr.blk;
  // The in-block entries by row position (counting sort), the others by
  // column as the off-diagonal blocks store them.
  std::vector<int64_t> start(n + 1, 0);
  for (int64_t e = 1; e <= ne; ++e) {
    const int64_t p = pos_of_row(e), q = pos_of_col(e);
    if (blk[p] == blk[q]) ++start[p + 1];
  }
  for (int64_t p = 0; p < n; ++p) start[p + 1] += start[p];
  const auto order = uninit_array<int64_t>(start[n]);  // every place is filled below
  std::vector<int64_t> next(start.begin(), start.end() - 1);
  std::vector<int64_t> onext(f.optr.ptr(1), f.optr.ptr(n + 1));
  std::vector<uint32_t> slot(ne, 0);
  const int64_t ubase = n + f.lnz, obase = n + f.lnz + f.unz;
  for (int64_t e = 1; e <= ne; ++e) {
    const int64_t p = pos_of_row(e), q = pos_of_col(e);
    if (blk[p] == blk[q])
      order[next[p]++] = e;
    else
      slot[e - 1] = static_cast<uint32_t>(obase + onext[q]++);
  }
  std::vector<int64_t> stamp(n, -1);
  const auto where = uninit_array<uint32_t>(n);  // read only where stamp is set
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t p = f.lptr(i + 1); p < f.lptr(i + 2); ++p) {
      stamp[f.lidx(p) - 1] = i;
      where[f.lidx(p) - 1] = static_cast<uint32_t>(n + p);
    }
    stamp[i] = i;
    where[i] = static_cast<uint32_t>(i + 1);
    for (int64_t p = f.uptr(i + 1); p < f.uptr(i + 2); ++p) {
      stamp[f.uidx(p) - 1] = i;
      where[f.uidx(p) - 1] = static_cast<uint32_t>(ubase + p);
    }
    for (int64_t x = start[i]; x < start[i + 1]; ++x) {
      const int64_t e = order[x], q = pos_of_col(e);
      if (stamp[q] == i) slot[e - 1] = where[q];
    }
  }
  store_slots(k, ne, slot);
}

}  // namespace

void record_slots(const Triplets& t, const KeepView& k, const FactorView& f) noexcept {
  try {
    find_slots(t, k, f);
  } catch (const std::bad_alloc&) {
    clear_slots(k);  // only time is lost: the next fast factorisation arranges again
  }
}

}  // namespace qor::sparse
