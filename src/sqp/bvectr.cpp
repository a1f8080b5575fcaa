// BVECTR: the product of the limited-memory quasi-Newton approximation with a
// vector, the diagonal start matrix first, then the rank-one terms of the
// pairs in the order they were stored.  Up to four pairs share a pass: their
// inner products with V (qp/dots_with.h, each summed as DOTPRD sums) and
// then their terms, added to each entry in the order of the pairs.
#pragma GCC optimize("fp-contract=off")

#include <algorithm>
#include <cstdint>

#include "platform/views.h"
#include "qp/dots_with.h"
#include "qor/quasi_newton.h"
#include "qor/vectors.h"

namespace {

// BV(i) += a_g y_g(i) + b_g (Bs)_g(i) for the C pairs g of a group in their
// order, all of them in one pass over BV: each entry gets the same sums in
// the same order as a pass per pair would give it.  cols holds y_g and
// (Bs)_g at 2g and 2g + 1.  For the first group (Start) BV(i) begins as
// h(i) v(i), the start matrix's term, in the same pass.
template <int C, bool Start>
void add_terms(int64_t n, double* __restrict bv, const double* h, const double* v,
               const double* const* cols, const double* a, const double* b) {
  for (int64_t i = 0; i < n; ++i) {
    double t = Start ? h[i] * v[i] : bv[i];
#pragma GCC unroll 4
    for (int g = 0; g < C; ++g) t += a[g] * cols[2 * g][i] + b[g] * cols[2 * g + 1][i];
    bv[i] = t;
  }
}

template <int C>
void add_terms(bool start, int64_t n, double* bv, const double* h, const double* v,
               const double* const* cols, const double* a, const double* b) {
  if (start)
    add_terms<C, true>(n, bv, h, v, cols, a, b);
  else
    add_terms<C, false>(n, bv, h, v, cols, a, b);
}

}  // namespace

extern "C" QOR_API void BVECTR(const int64_t* N,
                               const int64_t* NPAIR,  // in: pairs in use (none when <= 0)
                               const double* HDIAG,   // in: diagonal start matrix (N)
                               const double* RHOY,    // in: coefficients of y_k (NPAIR)
                               const double* RHOB,    // in: coefficients of (Bs)_k (NPAIR)
                               const double* YMAT,    // in: y_k in column k (N x NPAIR)
                               const double* BSMAT,   // in: (Bs)_k in column k (N x NPAIR)
                               const double* V,       // in (N)
                               double* BV)            // out: B*V (N); not V itself
    noexcept {
  constexpr int64_t kGroup = 4;  // pairs that share a pass
  const int64_t n = *N;
  const qor::Vec<const double> h(HDIAG), v(V), rhoy(RHOY), rhob(RHOB);
  const qor::Vec<double> bv(BV);
  const qor::Mat<const double> ym(YMAT, n), bsm(BSMAT, n);
  if (*NPAIR <= 0) {
    for (int64_t i = 1; i <= n; ++i) bv(i) = h(i) * v(i);
    return;
  }
  // The pairs by groups: the inner products of a group in one pass over V,
  // then its terms, in the order of the pairs, in one pass over BV (the
  // first group's pass writes the start matrix's term first).
  for (int64_t first = 1; first <= *NPAIR; first += kGroup) {
    const int64_t count = std::min(kGroup, *NPAIR - first + 1);
    const double* cols[2 * kGroup];
    double dots[2 * kGroup];
    for (int64_t g = 0; g < count; ++g) {
      cols[2 * g] = ym.col(first + g);
      cols[2 * g + 1] = bsm.col(first + g);
    }
    qor::qp::dots_with(n, V, cols, 2 * count, dots);
    double a[kGroup], b[kGroup];
    for (int64_t g = 0; g < count; ++g) {
      a[g] = rhoy(first + g) * dots[2 * g];
      b[g] = rhob(first + g) * dots[2 * g + 1];
    }
    const bool start = first == 1;
    switch (count) {
      case 1: add_terms<1>(start, n, BV, HDIAG, V, cols, a, b); break;
      case 2: add_terms<2>(start, n, BV, HDIAG, V, cols, a, b); break;
      case 3: add_terms<3>(start, n, BV, HDIAG, V, cols, a, b); break;
      default: add_terms<4>(start, n, BV, HDIAG, V, cols, a, b); break;
    }
  }
}
