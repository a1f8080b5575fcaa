// MA48CDI: solve A x = RHS (TRANS false) or A^T x = RHS (TRANS true) with
// the factors of MA48BDI.  For a rank-deficient matrix the plain solve
// gives 0 for the deficient unknowns and ignores the deficient equations,
// the transposed solve the converse.
//
// JOB 2 adds one step of iterative refinement against A(1..NE) and writes
// the backward errors of the result into ERROR(1) (componentwise, for the
// rows where |A||x| + |b| is not small) and ERROR(2) (the other rows,
// against |A||x| + ||A_i|| ||x||); ERROR(3) is never written.
// INFO(1): 0 done; -10 no valid factors for this N in KEEP, IRN and LA;
// -1 bad M or N.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/sparse/lu_engine.h"
#include "qor/sparse.h"

namespace {

using namespace qor::sparse;
using qor::Vec;

// Residual r = b - op(A) x over the kept equations (0 elsewhere), with
// |op(A)||x| and the largest magnitude of each equation's row.
void residual(const Triplets& t, bool trans, const std::vector<char>& kept, const double* b,
              const double* x, double* r, double* ax, double* amax) {
  const int64_t n = t.n;
  for (int64_t i = 0; i < n; ++i) {
    r[i] = b[i];
    ax[i] = 0;
    amax[i] = 0;
  }
  for (int64_t e = 1; e <= t.ne; ++e) {
    int64_t i = t.row(e) - 1, j = t.col(e) - 1;
    if (trans) std::swap(i, j);
    double v = t.val(e);
    r[i] -= v * x[j];
    ax[i] += std::fabs(v * x[j]);
    amax[i] = std::max(amax[i], std::fabs(v));
  }
  for (int64_t i = 0; i < n; ++i)
    if (!kept[i]) r[i] = 0;
}

}  // namespace

extern "C" QOR_API void MA48CDI(const int64_t* M, const int64_t* N, const int64_t* TRANS,
                                const int64_t* JOB, const int64_t* LA, const double* A,
                                const int64_t* IRN, const int64_t* KEEP, const double* CNTL,
                                const int64_t* ICNTL, const double* RHS, double* X, double* ERROR,
                                double* W, int64_t* IW, int64_t* INFO) noexcept {
  (void)CNTL;
  (void)ICNTL;
  (void)W;
  (void)IW;
  Vec<int64_t> info(INFO);
  info(1) = 0;
  const int64_t n = *N;
  if (*M < 1 || n < 1 || *M != n) {
    info(1) = kBadArgument;
    return;
  }
  // KEEP is only read; the views take non-const pointers.
  KeepView k{Vec<int64_t>(const_cast<int64_t*>(KEEP)), n};
  const int64_t ne = k.keep(kwNE);
  if (!keep_usable(k, ne, *LA, Vec<const int64_t>(IRN), kFlagAnalysis | kFlagFactors)) {
    info(1) = kBadKeep;
    return;
  }
  Vec<int64_t> irn(const_cast<int64_t*>(IRN));
  Vec<double> a(const_cast<double*>(A));
  const FactorView f = factor_view(n, ne, k.word(kwLnz), k.word(kwUnz), k.word(kwOnz), irn, a);
  if (!factor_pointers_valid(f, *LA)) {
    info(1) = kBadKeep;
    return;
  }
  const bool trans = qor::is_true(*TRANS);
  thread_local std::vector<double> scratch;
  const bool refine = *JOB == 2;
  scratch.resize(static_cast<size_t>(n) * (refine ? 5 : 1));
  double* work = scratch.data();
  if (!lu_solve(k, f, trans, RHS, X, work)) {
    info(1) = kBadKeep;
    return;
  }
  if (!refine) return;

  const Triplets t{n, ne, Vec<const int64_t>(IRN), Vec<const int64_t>(irn.ptr(ne + 1)),
                   Vec<const double>(A)};
  // Kept equations: rows with a pivot (plain) or columns with one (transposed).
  std::vector<char> kept(n, 1);
  Vec<int64_t> perm = trans ? k.colperm() : k.rowperm();
  for (int64_t p = 1; p <= n; ++p)
    if (perm(p) < 0) kept[-perm(p) - 1] = 0;
  double* r = work + n;
  double* ax = work + 2 * n;
  double* amax = work + 3 * n;
  double* dx = work + 4 * n;
  residual(t, trans, kept, RHS, X, r, ax, amax);
  if (!lu_solve(k, f, trans, r, dx, work)) {
    info(1) = kBadKeep;
    return;
  }
  for (int64_t i = 0; i < n; ++i) X[i] += dx[i];
  residual(t, trans, kept, RHS, X, r, ax, amax);
  double xmax = 0;
  for (int64_t i = 0; i < n; ++i) xmax = std::max(xmax, std::fabs(X[i]));
  const double eps = std::numeric_limits<double>::epsilon();
  double w1 = 0, w2 = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (!kept[i]) continue;
    const double d1 = ax[i] + std::fabs(RHS[i]);
    const double d2 = ax[i] + amax[i] * xmax;
    const double tau = 1000.0 * static_cast<double>(n) * eps * (amax[i] * xmax + std::fabs(RHS[i]));
    if (d1 > tau) {
      w1 = std::max(w1, std::fabs(r[i]) / d1);
    } else if (d2 > 0) {
      w2 = std::max(w2, std::fabs(r[i]) / d2);
    }
  }
  ERROR[0] = w1;
  ERROR[1] = w2;
}
