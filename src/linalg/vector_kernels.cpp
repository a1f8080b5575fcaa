// VCZERO, MAXNRM, VECNRM, DOTPRD, COLVEC, GENCOL, SPSMTX: kernels on dense
// vectors and on single rows of a row-compressed sparse matrix.
//
// Every loop runs in increasing index order; sums start from 0 and add one
// term at a time (no fused multiply-add, no reordering), so results are
// reproducible term by term.  A maximum moves only on a strictly larger value.
#pragma GCC optimize("fp-contract=off")

#include <cmath>

#include "platform/views.h"
#include "qor/vectors.h"

namespace {

// The entries JROW(i) .. JROW(i+1)-1 of row i of a row-compressed matrix.
struct Row {
  int64_t first, last;
};
Row row(const int64_t* jrow, int64_t i) {
  const qor::Vec<const int64_t> r(jrow);
  return {r(i), r(i + 1) - 1};
}

// sum over row i of JAC(j) * X(JCOL(j)).
double row_times(const int64_t* jcol, const int64_t* jrow, const double* jac, const double* x,
                 int64_t i) {
  const qor::Vec<const int64_t> col(jcol);
  const qor::Vec<const double> a(jac), v(x);
  double sum = 0.0;
  const Row r = row(jrow, i);
  for (int64_t j = r.first; j <= r.last; ++j) sum += a(j) * v(col(j));
  return sum;
}

void zero(int64_t n, double* x) {
  const qor::Vec<double> v(x);
  for (int64_t i = 1; i <= n; ++i) v(i) = 0.0;
}

}  // namespace

extern "C" QOR_API void VCZERO(const int64_t* N, double* X) noexcept { zero(*N, X); }

extern "C" QOR_API void MAXNRM(const int64_t* N, const double* X,
                               double* XMAX,   // out: largest magnitude (0 when none)
                               int64_t* IMAX)  // out: its first index (0 when none)
    noexcept {
  const qor::Vec<const double> x(X);
  double xmax = 0.0;
  int64_t imax = 0;
  for (int64_t i = 1; i <= *N; ++i) {
    if (std::fabs(x(i)) > xmax) {
      xmax = std::fabs(x(i));
      imax = i;
    }
  }
  *XMAX = xmax;
  *IMAX = imax;
}

extern "C" QOR_API void VECNRM(const int64_t* N,
                               double* X,         // in/out
                               const double* S,   // in: scale; 1 or below leaves X alone
                               const int64_t* MODE)  // in: 1 divide, otherwise multiply
    noexcept {
  const double s = *S > 1.0 ? *S : 1.0;
  if (!(s > 1.0)) return;
  const double factor = *MODE == 1 ? 1.0 / s : s;
  const qor::Vec<double> x(X);
  for (int64_t i = 1; i <= *N; ++i) x(i) = x(i) * factor;
}

extern "C" QOR_API double DOTPRD(const int64_t* N, const double* X, const double* Y) noexcept {
  const qor::Vec<const double> x(X), y(Y);
  double sum = 0.0;
  for (int64_t i = 1; i <= *N; ++i) sum += x(i) * y(i);
  return sum;
}

extern "C" QOR_API void COLVEC(const int64_t* /*N: not read*/,
                               const int64_t* I,  // in: the row
                               const int64_t* JCOL, const int64_t* JROW, const double* JAC,
                               const double* X,      // in: used by MODE 1
                               double* R,            // out
                               const int64_t* MODE)  // in: 1 A(I,:) X, 2 sum of squares, 3 max
    noexcept {
  const qor::Vec<const double> a(JAC);
  double res = 0.0;
  if (*MODE == 1) {
    res = row_times(JCOL, JROW, JAC, X, *I);
  } else if (*MODE == 2) {
    const Row r = row(JROW, *I);
    for (int64_t j = r.first; j <= r.last; ++j) res += a(j) * a(j);
  } else if (*MODE == 3) {
    const Row r = row(JROW, *I);
    for (int64_t j = r.first; j <= r.last; ++j)
      if (std::fabs(a(j)) > res) res = std::fabs(a(j));
  }
  *R = res;
}

extern "C" QOR_API void GENCOL(const int64_t* N,  // in: length of X
                               const int64_t* I,  // in: the row
                               const int64_t* JCOL, const int64_t* JROW, const double* JAC,
                               double* X)  // out: N values
    noexcept {
  zero(*N, X);
  const qor::Vec<const int64_t> col(JCOL);
  const qor::Vec<const double> a(JAC);
  const qor::Vec<double> x(X);
  const Row r = row(JROW, *I);
  for (int64_t j = r.first; j <= r.last; ++j) x(col(j)) = a(j);
}

extern "C" QOR_API void SPSMTX(const int64_t* N,  // in: columns (length of X)
                               const int64_t* M,  // in: rows (length of Y)
                               const int64_t* JCOL, const int64_t* JROW, const double* JAC,
                               double* X,            // in for MODE 1, out for MODE 2
                               double* Y,            // out for MODE 1, in for MODE 2
                               const int64_t* MODE)  // in: 1 Y = A X, 2 X = A^T Y
    noexcept {
  const qor::Vec<const int64_t> col(JCOL);
  const qor::Vec<const double> a(JAC);
  const qor::Vec<double> x(X), y(Y);
  if (*MODE == 1) {
    for (int64_t i = 1; i <= *M; ++i) y(i) = row_times(JCOL, JROW, JAC, X, i);
  } else if (*MODE == 2) {
    zero(*N, X);
    for (int64_t i = 1; i <= *M; ++i) {
      if (y(i) == 0.0) continue;
      const Row r = row(JROW, i);
      for (int64_t j = r.first; j <= r.last; ++j) x(col(j)) += y(i) * a(j);
    }
  }
}
