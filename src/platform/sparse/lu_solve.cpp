// Block back-substitution with the factors kept in KEEP, IRN and A.
//
// Positions follow the permutations of KEEP: P*A*Q is block upper
// triangular, each diagonal block is L*U, and the entries above the blocks
// are kept by column.  A deficient position has no pivot: the plain solve
// gives 0 for its unknown and ignores its equation, the transposed solve
// the converse, so every solve is finite.
//
// The permutations and block starts may be the words that last passed the
// quick check (keep_memo.h): the solve then compares KEEP's words with the
// memo's copy as it goes, one pass over each instead of a pass to compare
// before the solve and another to solve.
#include <algorithm>
#include <cstdint>

#include "platform/sparse/keep_memo.h"
#include "platform/sparse/lu_engine.h"
#include "platform/sparse/lu_keep.h"

namespace qor::sparse {

namespace {

// KEEP's words compared with the memo's copy (keep_memo.h) a run at a time,
// each run of a permutation just before the solve reads it, so that the
// words are read from memory once for both; without a memo every run is
// the same.  The block starts are compared one at a time (copy) as the
// blocks are taken.
class Runs {
 public:
  static constexpr int64_t kRun = 512;  // words: a run of KEEP and its copy stay in L1
  // keep: KEEP(1..); rest: the memo's words from KEEP(kHeader+1) on.
  Runs(const int64_t* keep, const int32_t* rest) : base_(keep + kHeader), rest_(rest) {}
  Runs() = default;  // compares nothing
  // Whether the words a[0..count-1] of KEEP (past its header) equal the memo's.
  bool same(const int64_t* a, int64_t count) const {
    return rest_ == nullptr || keep_memo_same(a, rest_ + (a - base_), count);
  }
  bool comparing() const { return rest_ != nullptr; }
  // The memo's copy of KEEP's words from a on; nullptr without a memo.
  const int32_t* copy(const int64_t* a) const {
    return rest_ == nullptr ? nullptr : rest_ + (a - base_);
  }

 private:
  const int64_t* base_ = nullptr;
  const int32_t* rest_ = nullptr;
};

// c by position from b in original indices: position i takes entry
// perm[i] of b, and 0 where perm marks it deficient.  False, with c in
// part, when a run of perm differs from the memo's.
bool permute(int64_t n, const int64_t* perm, const double* b, double* c, const Runs& runs) {
  for (int64_t i0 = 0; i0 < n; i0 += Runs::kRun) {
    const int64_t i1 = std::min(n, i0 + Runs::kRun);
    if (!runs.same(perm + i0, i1 - i0)) return false;
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t p = perm[i];
      c[i] = p > 0 ? b[p - 1] : 0.0;
    }
  }
  return true;
}

// x in original indices from the solution c by position: position i holds
// unknown |perm[i]|, which is 0 where perm marks the position deficient.
// False, with x in part, when a run of perm differs from the memo's.
bool unpermute(int64_t n, const int64_t* perm, const double* c, double* x, const Runs& runs) {
  for (int64_t i0 = 0; i0 < n; i0 += Runs::kRun) {
    const int64_t i1 = std::min(n, i0 + Runs::kRun);
    if (!runs.same(perm + i0, i1 - i0)) return false;
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t p = perm[i];
      const int64_t orig = p < 0 ? -p : p;
      x[orig - 1] = p > 0 ? c[i] : 0.0;
    }
  }
  return true;
}

bool overlap(const double* a, const double* b, int64_t n) {
  const auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  const auto len = static_cast<uintptr_t>(n) * sizeof(double);
  return pa < pb + len && pb < pa + len;
}

// The factor section as raw 0-based arrays (entry p of a 1-based view at
// p-1), and the solve's work c by position.  The loops below take what
// they use into locals, so that each keeps its few words in registers.
struct Section {
  int64_t n, lnz, unz;
  const int64_t *lptr, *uptr, *lidx, *uidx;
  const double *lval, *uval, *diag;
  double* c;
};

// The pointer words of a part of the section (count entries), checked as
// the rows or columns are taken: each row's entries [pb, pe) (0-based)
// must lie within 0 <= pb <= pe <= count before the row is read, so that a
// damaged word makes the solve read nothing outside the part (the check of
// the next row would come after this row's reads) and no arithmetic on it
// overflows.  Rows taken one after the other share a word (where one ends
// the next starts), so a walk carries the checked bound along: going up,
// only each row's end needs its check (ends), going down only its start
// (starts).
//
// Where the row whose entries start at pb (checked) ends, from its word
// b = ptr(i+1): false unless pb <= pe <= limit.
inline bool ends(int64_t b, int64_t pb, int64_t limit, int64_t& pe) {
  const uint64_t ub = static_cast<uint64_t>(b) - 1;
  if (ub < static_cast<uint64_t>(pb) || ub > static_cast<uint64_t>(limit)) return false;
  pe = static_cast<int64_t>(ub);
  return true;
}
// Where the row whose entries end at pe (checked) starts, from its word
// a = ptr(i): false unless 0 <= pb <= pe.
inline bool starts(int64_t a, int64_t pe, int64_t& pb) {
  const uint64_t ua = static_cast<uint64_t>(a) - 1;
  if (ua > static_cast<uint64_t>(pe)) return false;
  pb = static_cast<int64_t>(ua);
  return true;
}

// The entries p of [pb, pe) in storage order, or from the last to the
// first (kFromLast): f(p) for each, false as soon as f gives false.
template <bool kFromLast, class F>
inline bool each_entry(int64_t pb, int64_t pe, F&& f) {
  if constexpr (kFromLast) {
    for (int64_t p = pe - 1; p >= pb; --p)
      if (!f(p)) return false;
  } else {
    for (int64_t p = pb; p < pe; ++p)
      if (!f(p)) return false;
  }
  return true;
}

// v - sum of val[p] * c[idx[p] - 1] over p in [pb, pe), one term after
// the other; false on an index outside 1..n.  From the last entry
// (kFromLast) in the rows of U: a row holds its columns in increasing
// order, so the unknown the back substitution found just before (often the
// first column past the diagonal) comes last, and the sum of the other
// terms does not wait for it.
template <bool kFromLast = false>
inline bool dot(const int64_t* idx, const double* val, int64_t pb, int64_t pe, const double* c,
                int64_t n, double& v) {
  double s = v;
  const auto un = static_cast<uint64_t>(n);
  const bool in_range = each_entry<kFromLast>(pb, pe, [&](int64_t p) {
    const auto k = static_cast<uint64_t>(idx[p]) - 1;
    if (k >= un) return false;
    s -= val[p] * c[k];
    return true;
  });
  if (in_range) v = s;
  return in_range;
}

// c[idx[p] - 1] -= val[p] * w over p in [pb, pe); false on an index
// outside 1..n.  From the last entry (kFromLast), each target still takes
// one update, so the results are the same: a row of L holds its columns in
// increasing order, and the transposed solve, going up, needs the last one
// (the row just above) first.
template <bool kFromLast = false>
inline bool scatter(const int64_t* idx, const double* val, int64_t pb, int64_t pe, double w,
                    double* c, int64_t n) {
  const auto un = static_cast<uint64_t>(n);
  return each_entry<kFromLast>(pb, pe, [&](int64_t p) {
    const auto k = static_cast<uint64_t>(idx[p]) - 1;
    if (k >= un) return false;
    c[k] -= val[p] * w;
    return true;
  });
}

// v / d.  A pivot of 1 (the unit rows of the bounds in a QP basis, each a
// block of its own) leaves v as it is, exactly what the division gives, and
// spares its latency in a chain of such blocks.
inline double over_pivot(double v, double d) { return d == 1.0 ? v : v / d; }

// Whether position i (1-based) is deficient, by the sign of perm there;
// without a deficient position (full rank) the test is skipped.
inline bool deficient(bool full, const int64_t* perm, int64_t i) { return !full && perm[i - 1] < 0; }

// The diagonal block [lo, hi] by L then U (plain).  Each row of L is a
// sum in one chain; two rows that are not deficient run side by side: row
// i+1's entries before column i beside row i's, the rest once row i is
// done, so that each sum takes its terms in its own order, as alone.
// This routine, the next and the block loop each start on a 64-byte line,
// so that where their loops fall does not move with the code around them
// (which had moved the solves by a few per cent from one build to the
// next, with these routines unchanged).
[[gnu::noinline, gnu::aligned(64)]] bool block_plain(const Section& f, const int64_t* rp,
                                                     bool full, int64_t lo, int64_t hi) {
  const int64_t n = f.n;
  const int64_t* const lptr = f.lptr;
  const int64_t* const lidx = f.lidx;
  const double* const lval = f.lval;
  double* const c = f.c;
  int64_t pb;  // where row i's entries start, checked
  if (!starts(lptr[lo - 1], f.lnz, pb)) return false;
  for (int64_t i = lo; i <= hi;) {
    int64_t pe;
    if (!ends(lptr[i], pb, f.lnz, pe)) return false;
    if (deficient(full, rp, i)) {
      pb = pe;
      ++i;
      continue;
    }
    double v = c[i - 1];
    const bool pair = i < hi && !deficient(full, rp, i + 1);
    if (!pair) {
      if (!dot(lidx, lval, pb, pe, c, n, v)) return false;
      c[i - 1] = v;
      pb = pe;
      ++i;
      continue;
    }
    int64_t qe;  // row i+1's entries start where row i's end
    if (!ends(lptr[i + 1], pe, f.lnz, qe)) return false;
    double w = c[i];
    int64_t p = pb, q = pe;
    const auto un = static_cast<uint64_t>(n);
    for (; p < pe && q < qe; ++p, ++q) {
      const auto ka = static_cast<uint64_t>(lidx[p]) - 1, kb = static_cast<uint64_t>(lidx[q]) - 1;
      if (ka >= un || kb >= un) return false;
      if (kb + 1 >= static_cast<uint64_t>(i)) break;
      v -= lval[p] * c[ka];
      w -= lval[q] * c[kb];
    }
    if (!dot(lidx, lval, p, pe, c, n, v)) return false;
    c[i - 1] = v;
    if (!dot(lidx, lval, q, qe, c, n, w)) return false;
    c[i] = w;
    pb = qe;
    i += 2;
  }
  const int64_t* const uptr = f.uptr;
  const int64_t* const uidx = f.uidx;
  const double* const uval = f.uval;
  int64_t pe;  // where row i's entries end, checked
  if (!ends(uptr[hi], 0, f.unz, pe)) return false;
  for (int64_t i = hi; i >= lo; --i) {
    int64_t ub;
    if (!starts(uptr[i - 1], pe, ub)) return false;
    if (deficient(full, rp, i)) {
      c[i - 1] = 0.0;
      pe = ub;
      continue;
    }
    double v = c[i - 1];
    if (!dot<true>(uidx, uval, ub, pe, c, n, v)) return false;
    c[i - 1] = v / f.diag[i - 1];
    pe = ub;
  }
  return true;
}

// ... or by U^T then L^T (transposed).
[[gnu::noinline, gnu::aligned(64)]] bool block_transposed(const Section& f, const int64_t* rp,
                                                          const int64_t* cp, bool full, int64_t lo,
                                                          int64_t hi) {
  const int64_t n = f.n;
  double* const c = f.c;
  const int64_t* const uptr = f.uptr;
  const int64_t* const uidx = f.uidx;
  const double* const uval = f.uval;
  int64_t pb;  // where row k's entries start, checked
  if (!starts(uptr[lo - 1], f.unz, pb)) return false;
  for (int64_t k = lo; k <= hi; ++k) {
    int64_t pe;
    if (!ends(uptr[k], pb, f.unz, pe)) return false;
    if (deficient(full, cp, k)) {
      c[k - 1] = 0.0;
      pb = pe;
      continue;
    }
    const double wk = c[k - 1] / f.diag[k - 1];
    c[k - 1] = wk;
    if (!scatter(uidx, uval, pb, pe, wk, c, n)) return false;
    pb = pe;
  }
  const int64_t* const lptr = f.lptr;
  const int64_t* const lidx = f.lidx;
  const double* const lval = f.lval;
  int64_t pe;  // where row i's entries end, checked
  if (!ends(lptr[hi], 0, f.lnz, pe)) return false;
  for (int64_t i = hi; i >= lo; --i) {
    int64_t lb;
    if (!starts(lptr[i - 1], pe, lb)) return false;
    if (deficient(full, rp, i)) {
      c[i - 1] = 0.0;
      pe = lb;
      continue;
    }
    const double vi = c[i - 1];
    if (vi != 0.0 && !scatter<true>(lidx, lval, lb, pe, vi, c, n)) return false;
    pe = lb;
  }
  return true;
}

// The entries above the blocks, by column, and the block starts with the
// memo's copy of them (nullptr without a memo), for the two block loops.
struct Above {
  int64_t nz;
  const int64_t *ptr, *idx;
  const double* val;
};
struct BlockStarts {
  int64_t nb;
  const int64_t* bs;    // KEEP's block starts (1-based positions, nb + 1 of them)
  const int32_t* memo;  // the memo's, or nullptr
};

// The entries above the block [lo, hi] in its columns: plain, from first
// to end (checked), each column's unknown scattered into the rows above;
// transposed, from pb on (checked; where they end on return), each
// column's sum taken from them.  Where no block has entries above it (one
// block holds every row, say) neither is called, so the pointer words of
// those entries are not read (as those of a 1 by 1 block's L and U rows):
// a pass over them and over the block's unknowns had been a share of such
// a solve.  Taking a block's case from its own pointer words instead cost
// the flowsheet of 10^4 rows, whose blocks all have entries above them,
// 2-3 % of its solve.
inline bool above_plain(const Above& o, double* c, int64_t n, int64_t lo, int64_t hi,
                        int64_t first, int64_t end) {
  int64_t pb = first;  // where column j's entries start, checked
  for (int64_t j = lo; j <= hi; ++j) {
    int64_t pe;
    if (!ends(o.ptr[j], pb, end, pe)) return false;
    const double z = c[j - 1];
    if (pe > pb && z != 0.0 && !scatter(o.idx, o.val, pb, pe, z, c, n)) return false;
    pb = pe;
  }
  return true;
}
inline bool above_transposed(const Above& o, double* c, int64_t n, int64_t lo, int64_t hi,
                             int64_t& pb) {
  for (int64_t j = lo; j <= hi; ++j) {
    int64_t pe;
    if (!ends(o.ptr[j], pb, o.nz, pe) || !dot(o.idx, o.val, pb, pe, c, n, c[j - 1])) return false;
    pb = pe;
  }
  return true;
}

// The blocks on c = P b (plain: from the last to the first, each followed
// by the entries above it in its columns) or on c = Q^T b (transposed:
// from the first to the last, each after the entries above it in its
// columns).  Block s lies from bs[s-1] to bs[s] - 1.  Each block's ends
// are checked to lie within 1..n as they are read, and each block start is
// compared with the memo's in the same step, the differences ored and
// tested once the blocks are done (differs), before x is written: a pass
// of its own over the block starts cost more than the comparison where
// there are as many blocks as rows.  A 1 by 1 block: its unknown is its
// value over the pivot.  Its L and U rows are empty (L lies before the
// diagonal and U after it inside each block), so they are not read: in a
// damaged section whatever they hold is ignored, which reads nothing out
// of range either; so are the pointer words of the entries above the
// blocks where there are none (above_plain, above_transposed).  The block
// loop and the two routines of a block are not inlined into each other:
// each loop then keeps its own words in registers (with them inlined, the
// loop over the blocks of one row kept its counter and its bounds on the
// stack, and the plain solve of the random matrix of 10^5 rows took 1.10
// ms instead of 1.04).
template <bool kTransposed>
[[gnu::noinline, gnu::aligned(64)]] SolveResult blocks(const Section& sec, const Above& o,
                                                      const BlockStarts& st, const int64_t* rp,
                                                      const int64_t* cp, bool full) {
  const int64_t n = sec.n;
  double* const c = sec.c;
  const double* const diag = sec.diag;
  const int64_t* const optr = o.ptr;
  const int64_t* const oidx = o.idx;
  const double* const oval = o.val;
  const int64_t* const bs = st.bs;
  const int32_t* const bsm = st.memo;
  int64_t diff = bsm != nullptr ? bs[st.nb] ^ static_cast<int64_t>(bsm[st.nb]) : 0;
  // The checked bound of the entries above the blocks of the block taken
  // last: plain, where they start (at first the end of them all), which is
  // where the next block's end; transposed, where they end (at first the
  // start of them all).  Blocks being contiguous, a block of one row reads
  // one pointer word.  Block starts that differ from the memo's still give
  // checked bounds, and the solve is taken again.
  int64_t ob = kTransposed ? 0 : o.nz;
  const bool some_above = o.nz > 0;  // any entries above the blocks
  for (int64_t t = 0; t < st.nb; ++t) {
    const int64_t s = kTransposed ? t + 1 : st.nb - t;
    const int64_t lo = bs[s - 1], hi = before(bs[s]);
    if (lo < 1 || hi < lo || hi > n) return SolveResult::differs;
    if (bsm != nullptr) diff |= lo ^ static_cast<int64_t>(bsm[s - 1]);
    if constexpr (!kTransposed) {
      if (lo == hi) {
        // The unknown in a register for its column's scatter.
        const double z = deficient(full, rp, lo) ? 0.0 : over_pivot(c[lo - 1], diag[lo - 1]);
        c[lo - 1] = z;
        int64_t pb;
        if (!starts(optr[lo - 1], ob, pb)) return SolveResult::damaged;
        if (z != 0.0 && !scatter(oidx, oval, pb, ob, z, c, n)) return SolveResult::damaged;
        ob = pb;
        continue;
      }
      if (!block_plain(sec, rp, full, lo, hi)) return SolveResult::damaged;
      if (some_above) {
        int64_t first;  // where the block's entries above it start
        if (!starts(optr[lo - 1], ob, first) || !above_plain(o, c, n, lo, hi, first, ob))
          return SolveResult::damaged;
        ob = first;
      }
    } else {
      if (lo == hi) {
        // The sum and the division in one register, without a store between.
        int64_t pe;
        double v = c[lo - 1];
        if (!ends(optr[lo], ob, o.nz, pe) || !dot(oidx, oval, ob, pe, c, n, v))
          return SolveResult::damaged;
        ob = pe;
        c[lo - 1] = deficient(full, cp, lo) ? 0.0 : over_pivot(v, diag[lo - 1]);
        continue;
      }
      if (some_above && !above_transposed(o, c, n, lo, hi, ob)) return SolveResult::damaged;
      if (!block_transposed(sec, rp, cp, full, lo, hi)) return SolveResult::damaged;
    }
  }
  return diff != 0 ? SolveResult::differs : SolveResult::done;
}

}  // namespace

SolveResult lu_solve(const CKeepView& k, const CFactorView& f, bool trans, const double* b,
                     double* x, double* work, const int32_t* memo) {
  const int64_t n = k.n;
  const int64_t nb = k.nblocks();
  // Without a deficient position (rank n) the blocks skip the test.
  const bool full = k.word(kwNRank) == n;
  const int64_t* const rp = k.rowperm().ptr(1);
  const int64_t* const cp = k.colperm().ptr(1);
  const int64_t* const bs = k.blocks().ptr(1);
  const Runs runs(k.keep.ptr(1), memo);
  double* const c = work;
  // The pointer arrays: their ends here, each step as it is used.
  if (f.lptr(1) != 1 || f.lptr(n + 1) != f.lnz + 1 || f.uptr(1) != 1 ||
      f.uptr(n + 1) != f.unz + 1 || f.optr(1) != 1 || f.optr(n + 1) != f.onz + 1)
    return SolveResult::damaged;
  // The section as raw arrays (0-based: entry p of a 1-based view at p-1).
  const Section sec{n,
                    f.lnz,
                    f.unz,
                    f.lptr.ptr(1),
                    f.uptr.ptr(1),
                    f.lidx.ptr(1),
                    f.uidx.ptr(1),
                    f.lval.ptr(1),
                    f.uval.ptr(1),
                    f.diag.ptr(1),
                    c};
  // The last permutation into x; when b lies under x, its words are
  // compared first, so that a difference leaves b as it came.
  auto finish = [&](const int64_t* perm) {
    if (runs.comparing() && overlap(b, x, n)) {
      if (!runs.same(perm, n)) return SolveResult::differs;
      unpermute(n, perm, c, x, Runs());
      return SolveResult::done;
    }
    return unpermute(n, perm, c, x, runs) ? SolveResult::done : SolveResult::differs;
  };
  const Above above{f.onz, f.optr.ptr(1), f.oidx.ptr(1), f.oval.ptr(1)};
  const BlockStarts starts{nb, bs, runs.copy(bs)};
  if (!trans) {
    if (!permute(n, rp, b, c, runs)) return SolveResult::differs;
    const SolveResult r = blocks<false>(sec, above, starts, rp, cp, full);
    return r == SolveResult::done ? finish(cp) : r;
  }
  if (!permute(n, cp, b, c, runs)) return SolveResult::differs;
  const SolveResult r = blocks<true>(sec, above, starts, rp, cp, full);
  return r == SolveResult::done ? finish(rp) : r;
}

}  // namespace qor::sparse
