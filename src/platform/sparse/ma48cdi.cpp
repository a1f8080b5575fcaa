// MA48CDI: solve A x = RHS (TRANS false) or A^T x = RHS (TRANS true) with
// the factors of MA48BDI.  For a rank-deficient matrix the plain solve
// gives 0 for the deficient unknowns and ignores the deficient equations,
// the transposed solve the converse.
//
// JOB 2 adds one step of iterative refinement against A(1..NE) and writes
// the backward errors of the result into ERROR(1) (componentwise, for the
// rows where |A||x| + |b| is not small) and ERROR(2) (the other rows,
// against |A||x| + ||A_i|| ||x||); ERROR(3) is never written.
// W is the work space: N reals, 4*N with JOB 2.  IW is not used.
// INFO(1): 0 done; -10 no valid factors for this N in KEEP, IRN and LA (or
// in the storage the layer holds for this KEEP);
// -5 out of memory; -1 bad M or N.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/boundary.h"
#include "platform/sparse/lu_engine.h"
#include "qor/sparse.h"

namespace {

using namespace qor::sparse;
using qor::Vec;

// Rows whose |A||x| + |b| lies at or below this multiple of
// ||A_i|| ||x|| + |b_i| are at the level of rounding (n eps, with a margin
// of 1000): their componentwise backward error means nothing, so they are
// measured against |A||x| + ||A_i|| ||x|| instead.
double rounding_level(int64_t n) {
  return 1000.0 * static_cast<double>(n) * std::numeric_limits<double>::epsilon();
}

// Residual r = b - op(A) x over the kept equations (0 at the deficient
// ones, marked in perm), with |op(A)||x| and the largest magnitude of each
// equation's row.  False, with r, ax and amax in part, on a triplet outside
// 1..n (IRN changed since the factorisation): each is checked before it is
// used.
bool residual(const Triplets& t, bool trans, Vec<const int64_t> perm, const double* b,
              const double* x, double* r, double* ax, double* amax) {
  const int64_t n = t.n;
  for (int64_t i = 0; i < n; ++i) {
    r[i] = b[i];
    ax[i] = 0;
    amax[i] = 0;
  }
  const auto un = static_cast<uint64_t>(n);
  for (int64_t e = 1; e <= t.ne; ++e) {
    const uint64_t ui = static_cast<uint64_t>(t.row(e)) - 1;
    const uint64_t uj = static_cast<uint64_t>(t.col(e)) - 1;
    if (ui >= un || uj >= un) return false;
    auto i = static_cast<int64_t>(ui), j = static_cast<int64_t>(uj);
    if (trans) std::swap(i, j);
    double v = t.val(e);
    r[i] -= v * x[j];
    ax[i] += std::fabs(v * x[j]);
    amax[i] = std::max(amax[i], std::fabs(v));
  }
  for (int64_t p = 1; p <= n; ++p)
    if (perm(p) < 0) r[-perm(p) - 1] = 0;
  return true;
}

// One step of iterative refinement of x, then the backward errors of the
// result into err(1..2).  w holds 4n reals.  False, with x as it came, when
// a triplet lies outside the matrix; false when a solve finds the factors
// damaged.
bool refine(const CKeepView& k, const CFactorView& f, const Triplets& t, bool trans,
            const double* b, double* x, double* err, double* w) {
  const int64_t n = t.n;
  // Kept equations: rows with a pivot (plain) or columns with one (transposed).
  const Vec<const int64_t> perm = trans ? k.colperm() : k.rowperm();
  double* const c = w;  // the solve's work
  double* const r = w + n;
  double* const ax = w + 2 * n;
  double* const amax = w + 3 * n;
  if (!residual(t, trans, perm, b, x, r, ax, amax)) return false;
  // The correction, in place, on KEEP's words (the first solve found them sound).
  if (lu_solve(k, f, trans, r, r, c, nullptr) != SolveResult::done) return false;
  for (int64_t i = 0; i < n; ++i) x[i] += r[i];
  residual(t, trans, perm, b, x, r, ax, amax);  // the same triplets: in range
  double xmax = 0;
  for (int64_t i = 0; i < n; ++i) xmax = std::max(xmax, std::fabs(x[i]));
  const double level = rounding_level(n);
  // A deficient equation has r = 0 and leaves both errors as they are.
  double w1 = 0, w2 = 0;
  for (int64_t i = 0; i < n; ++i) {
    const double d1 = ax[i] + std::fabs(b[i]);
    const double d2 = ax[i] + amax[i] * xmax;
    const double tau = level * (amax[i] * xmax + std::fabs(b[i]));
    if (d1 > tau) {
      w1 = std::max(w1, std::fabs(r[i]) / d1);
    } else if (d2 > 0) {
      w2 = std::max(w2, std::fabs(r[i]) / d2);
    }
  }
  err[0] = w1;
  err[1] = w2;
  return true;
}

// The solve once M and N are known to be right.
void solve(int64_t n, const int64_t* TRANS, const int64_t* JOB, int64_t la, const double* A,
           const int64_t* IRN, const int64_t* KEEP, const double* RHS, double* X, double* ERROR,
           double* W, Vec<int64_t> info) {
  const CKeepView k{Vec<const int64_t>(KEEP), n};
  const Vec<const int64_t> irn(IRN);
  const Vec<const double> a(A);
  const int64_t ne = k.word(kwNE);
  const int64_t need = kFlagAnalysis | kFlagFactors;
  // The solve compares the permutations and block starts with the memo's
  // as it reads them; when they differ, KEEP takes the whole check and the
  // solve runs again on its own words.
  const int32_t* memo = nullptr;
  CFactorView f;
  if (!keep_usable(k, ne, la, irn, need, &memo) || !locate_factors(k, ne, la, irn, a, f)) {
    info(1) = kBadKeep;
    return;
  }
  const bool trans = qor::is_true(*TRANS);
  SolveResult done = lu_solve(k, f, trans, RHS, X, W, memo);
  if (done == SolveResult::differs)
    done = keep_usable(k, ne, la, irn, need) ? lu_solve(k, f, trans, RHS, X, W, nullptr)
                                             : SolveResult::damaged;
  if (done != SolveResult::done) {
    info(1) = kBadKeep;
    return;
  }
  if (*JOB != 2) return;
  const Triplets t{n, ne, irn, Vec<const int64_t>(irn.ptr(ne + 1)), a};
  if (!refine(k, f, t, trans, RHS, X, ERROR, W)) info(1) = kBadKeep;
}

}  // namespace

extern "C" QOR_API void MA48CDI(const int64_t* M, const int64_t* N, const int64_t* TRANS,
                                const int64_t* JOB, const int64_t* LA, const double* A,
                                const int64_t* IRN, const int64_t* KEEP, const double* CNTL,
                                const int64_t* ICNTL, const double* RHS, double* X, double* ERROR,
                                double* W, int64_t* IW, int64_t* INFO) noexcept {
  (void)CNTL;
  (void)ICNTL;
  (void)IW;
  Vec<int64_t> info(INFO);
  info(1) = 0;
  const int64_t n = *N;
  if (*M < 1 || n < 1 || *M != n) {
    info(1) = kBadArgument;
    return;
  }
  qor::guard(
      "MA48CDI", [&] { solve(n, TRANS, JOB, *LA, A, IRN, KEEP, RHS, X, ERROR, W, info); },
      [&] { info(1) = kOutOfMemory; });
}
