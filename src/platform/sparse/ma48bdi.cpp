// MA48BDI: factorisation of A(1..NE) in the pattern of the last analysis
// (IRN and KEEP, possibly restored from the LU data file; JCN is not used).
//
// JOB 1 normal: Markowitz pivoting with threshold inside each block.  JOB 2
// fast: the stored pivot sequence and pattern are replayed with the pivot
// tests; when that fails, or there is nothing to replay, or the stored
// factors are rank deficient, JOB is set to 1 and the normal path runs.
//
// INFO(1): 0 done; 2 rank deficient (INFO(5) the rank, INFO(10) = N); 3 rank
// deficient and structurally singular (INFO(10) < N); -3 LA too small, the
// space needed in INFO(4); -33 the space needed exceeds NINT(LUATHR*LUWUSE)
// of QORPRT while LUWUSE and that product are positive; -10 no valid
// analysis in KEEP and IRN for this N and NE; -1 bad M, N or NE.  Also
// INFO(3) = 2*NE, INFO(4) the LA needed, INFO(6) entries dropped, INFO(13)
// blocks, INFO(15) the order of the dense tails, INFO(16) the entries of L
// and U with the diagonal; RINFO(1) floating-point operations.  After a
// failure KEEP still holds the analysis, but no factors.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/blocks.h"
#include "platform/sparse/lu_engine.h"
#include "qor/sparse.h"

namespace {

using namespace qor::sparse;
using qor::Vec;

// The workspace threshold of QORPRT: true when space exceeds it.
bool over_threshold(int64_t space) {
  const int64_t use = QORPRT.LUWUSE;
  if (use <= 0) return false;
  const double limit = QORPRT.LUATHR * static_cast<double>(use);
  if (!(limit > 0)) return false;
  return static_cast<double>(space) > std::round(limit);
}

// A copy of KEEP's analysis in `store` with the rows and the columns of
// each block in increasing order and no deficiency marks.  store holds
// keep_length(n) words; only the header, the permutations and the block
// starts are written (the rest is never read).
KeepView canonical_copy(const KeepView& k, int64_t* store) {
  const int64_t n = k.n;
  KeepView kc{Vec<int64_t>(store), n};
  const int64_t used = kHeader + 2 * n + k.nblocks() + 1;
  for (int64_t w = 1; w <= used; ++w) kc.word(w) = k.word(w);
  Vec<int64_t> rp = kc.rowperm(), cp = kc.colperm(), b = kc.blocks();
  for (int64_t p = 1; p <= n; ++p) {
    rp(p) = std::abs(rp(p));
    cp(p) = std::abs(cp(p));
  }
  for (int64_t s = 1; s <= kc.nblocks(); ++s) {
    std::sort(rp.ptr(b(s)), rp.ptr(b(s + 1)));
    std::sort(cp.ptr(b(s)), cp.ptr(b(s + 1)));
  }
  return kc;
}

void drop_factors(const KeepView& k) {
  k.word(kwFlags) &= ~kFlagFactors;
  seal_keep(k);
}

}  // namespace

extern "C" QOR_API void MA48BDI(const int64_t* M, const int64_t* N, const int64_t* NE, int64_t* JOB,
                                const int64_t* LA, double* A, int64_t* IRN, const int64_t* JCN,
                                int64_t* KEEP, const double* CNTL, const int64_t* ICNTL,
                                double* W, int64_t* IW, int64_t* INFO, double* RINFO) noexcept {
  (void)JCN;
  (void)W;
  (void)IW;
  Vec<int64_t> info(INFO);
  if (!start_call(M, N, NE, info, RINFO)) return;
  const int64_t n = *N, ne = *NE, la = *LA;
  info(3) = 2 * ne;
  KeepView k{Vec<int64_t>(KEEP), n};
  Vec<int64_t> irn(IRN);
  Vec<double> a(A);
  if (!adopt_keep(k, ne, la, Vec<const int64_t>(IRN), kFlagAnalysis) ||
      pattern_hash(Vec<const int64_t>(IRN), ne) != k.word(kwPatternHash)) {
    info(1) = kBadKeep;
    return;
  }
  const Controls c = read_controls(Vec<const double>(CNTL), Vec<const int64_t>(ICNTL));
  const Triplets t{n, ne, Vec<const int64_t>(IRN), Vec<const int64_t>(irn.ptr(ne + 1)),
                   Vec<const double>(A)};
  Arranged m;
  const int64_t srank = k.word(kwSRank);
  std::vector<int64_t> optr, orow;
  std::vector<double> oval;

  bool fast = false;
  int64_t space = 0, rank = n, drops = 0, dense = 0;
  double ops = 0;
  if (*JOB == 2) {
    if ((k.flags() & kFlagFactors) != 0 && k.word(kwNRank) == n && k.word(kwFactorEnd) <= la) {
      FactorView f = factor_view(n, ne, k.word(kwLnz), k.word(kwUnz), k.word(kwOnz), irn, a);
      const OffValues off{Vec<const int64_t>(f.optr.ptr(1)), f.oval, f.onz};
      const int64_t* slots = stored_slots(k, ne);
      if (factor_pointers_valid(f, la) &&
          (slots ? factor_fast_slots(t, k, c, f, slots, ops)
                 : arrange(t, k, c, m, &off) && factor_fast(m, k, c, f, ops))) {
        fast = true;
        space = k.word(kwFactorEnd);
        drops = k.drops();
      }
    }
    if (!fast) *JOB = 1;
  }
  int64_t lnz = k.word(kwLnz), unz = k.word(kwUnz);
  if (!fast) {
    // The normal path sees each block's rows and columns in increasing
    // order, so its result depends on the analysis and the values only, and
    // a rerun after -3 or -33 repeats it exactly.
    const auto canon = uninit_array<int64_t>(keep_length(n));
    KeepView kc = canonical_copy(k, canon.get());
    if (!arrange(t, kc, c, m)) {
      info(1) = kBadKeep;
      return;
    }
    LuFactors lf;
    factor_normal(m, kc, c, lf);
    Vec<int64_t> rp = kc.rowperm(), cp = kc.colperm();
    for (int64_t p = 1; p <= n; ++p) {
      rp(p) = lf.rowperm[p - 1];
      cp(p) = lf.colperm[p - 1];
    }
    off_blocks(t, kc, optr, orow, oval);
    lnz = lf.lnz;
    unz = lf.unz;
    const int64_t onz = static_cast<int64_t>(orow.size());
    space = factor_space(n, ne, lnz, unz, onz);
    rank = lf.rank;
    drops = lf.drops;
    ops = lf.ops;
    dense = lf.dense_order;
    info(4) = space;
    if (over_threshold(space) || space > la) {
      info(1) = over_threshold(space) ? kThreshold : kShortLA;
      drop_factors(k);
      return;
    }
    Vec<int64_t> krp = k.rowperm(), kcp = k.colperm();
    for (int64_t p = 1; p <= n; ++p) {
      krp(p) = rp(p);
      kcp(p) = cp(p);
    }
    FactorView f = factor_view(n, ne, lnz, unz, onz, irn, a);
    store_factors(lf, f);
    for (int64_t i = 1; i <= n + 1; ++i) f.optr(i) = optr[i - 1];
    for (int64_t p = 1; p <= onz; ++p) {
      f.oidx(p) = orow[p - 1];
      f.oval(p) = oval[p - 1];
    }
    k.word(kwNRank) = rank;
    k.word(kwLnz) = lnz;
    k.word(kwUnz) = unz;
    k.word(kwOnz) = onz;
    k.word(kwFactorEnd) = space;
    k.word(kwFlags) = kFlagAnalysis + kFlagFactors + 4 * drops;
    seal_keep(k);
    if (rank == n)
      record_slots(t, k, f);
    else
      clear_slots(k);
  } else {
    info(4) = space;
    if (over_threshold(space)) {
      drop_factors(k);
      info(1) = kThreshold;
      return;
    }
  }
  info(1) = rank == n ? 0 : (srank < n ? 3 : 2);
  info(5) = rank;
  info(6) = drops;
  info(10) = srank;
  info(13) = k.nblocks();
  info(15) = dense;
  info(16) = lnz + unz + n;
  RINFO[0] = ops;
}
