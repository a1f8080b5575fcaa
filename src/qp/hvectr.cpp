// HVECTR: Y := H*X for the reduced inverse Hessian of the QP, held as a
// diagonal plus an ordered list of corrections, each stored with the vector
// H*v (rank-one) or H*y (BFGS pair) of its moment.  Applying the corrections
// one after another to the same input X gives the exact product.  Their
// inner products with X are taken up to eight at a time in one pass
// (qp/dots_with.h), each summed as DOTPRD sums, and the terms of consecutive
// corrections of one kind are added in one pass over Y.
//
// Only the positions JF..NQP take part, JF = KH - (IDH - NQP); position i
// lives in row i + IDH - NQP of HZDIAG and of every stored column.  Y(1..JF-1)
// is not touched.  The caller keeps KH >= 1 and JF >= 1 (the QP passes
// KH = NACT + IDH - NQP + 1 with IDH >= NQP - M).
#pragma GCC optimize("fp-contract=off")

#include <cmath>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/views.h"
#include "qor/qp.h"
#include "qor/vectors.h"
#include "qp/dots_with.h"

namespace {

// Consecutive corrections of one kind whose terms are added in one pass over
// Y: each entry receives the same terms in the same order as a pass per
// correction would give it.  At most eight columns: four pairs or eight
// rank-ones.
struct Run {
  static constexpr int kMax = 8;
  int kind = 0;   // 0 none yet, 1 rank-ones, 2 pairs
  int count = 0;
  const double* u[kMax];  // s of a pair, u of a rank-one
  const double* hy[kMax];
  double rs[kMax], rh[kMax], a[kMax], rhb[kMax];  // a pair's (rs s + rh Hy) a + (rh b) s
  double c[kMax];                                 // a rank-one's c u

  void add_pair(const double* s, const double* h, double r2, double r3, double dot_s,
                double r3_dot_hy) {
    u[count] = s;
    hy[count] = h;
    rs[count] = r2;
    rh[count] = r3;
    a[count] = dot_s;
    rhb[count] = r3_dot_hy;
    ++count;
  }
  void add_rank_one(const double* v, double coefficient) {
    u[count] = v;
    c[count] = coefficient;
    ++count;
  }

  template <int C>
  void pairs(int64_t n, double* __restrict y) const {
    for (int64_t i = 0; i < n; ++i) {
      double t = y[i];
#pragma GCC unroll 8
      for (int g = 0; g < C; ++g) {
        const double si = u[g][i], hyi = hy[g][i];
        t += (rs[g] * si + rh[g] * hyi) * a[g] + rhb[g] * si;
      }
      y[i] = t;
    }
  }
  template <int C>
  void rank_ones(int64_t n, double* __restrict y) const {
    for (int64_t i = 0; i < n; ++i) {
      double t = y[i];
#pragma GCC unroll 8
      for (int g = 0; g < C; ++g) t += c[g] * u[g][i];
      y[i] = t;
    }
  }
  template <int C>
  void terms(int64_t n, double* y) const {
    if (kind == 2)
      pairs<C>(n, y);
    else
      rank_ones<C>(n, y);
  }

  // Adds the terms of the run to y(0..n-1) and empties it.
  void apply(int64_t n, double* y) {
    switch (count) {
      case 0: break;
      case 1: terms<1>(n, y); break;
      case 2: terms<2>(n, y); break;
      case 3: terms<3>(n, y); break;
      case 4: terms<4>(n, y); break;
      case 5: terms<5>(n, y); break;
      case 6: terms<6>(n, y); break;
      case 7: terms<7>(n, y); break;
      default: terms<8>(n, y); break;
    }
    count = 0;
  }
};

}  // namespace

extern "C" QOR_API void HVECTR(const int64_t* NQP,
                               const int64_t* /*NU2*/,   // not read
                               const int64_t* NUPD,      // in: corrections to apply
                               const int64_t* /*LHZ*/,   // not read
                               const int64_t* IDH,       // in: rows of a stored column
                               const int64_t* HZTYP,     // in: (NUPD) 1 rank-one, 2 pair
                               const int64_t* KH,        // in: row of the first position
                               const double* HZDIAG,     // in: (IDH)
                               const double* HZR1,       // in: rank-one scales
                               const double* HZR2,       // in: pair scales (s s')
                               const double* HZR3,       // in: pair scales (cross terms)
                               const double* HZV,        // in: (IDH, *) u of the rank-ones
                               const double* HZS,        // in: (IDH, *) s of the pairs
                               const double* HZHY,       // in: (IDH, *) H*y of the pairs
                               const double* X,          // in: (NQP)
                               double* Y)                // out: (NQP), rows JF..NQP
    noexcept {
  const int64_t nqp = *NQP, idh = *IDH, off = idh - nqp;
  const int64_t kh = *KH, jf = kh - off;  // row and position of the first entry
  const int64_t n = nqp - jf + 1;  // length of the products
  if (n < 1) return;

  const qor::Vec<const double> diag(HZDIAG), r1(HZR1), r2(HZR2), r3(HZR3), x(X);
  const qor::Vec<const int64_t> typ(HZTYP);
  const qor::Mat<const double> hzv(HZV, idh), hzs(HZS, idh), hzhy(HZHY, idh);
  const qor::Vec<double> y(Y);
  const double* xf = x.ptr(jf);
  double* y0 = y.ptr(jf);

  for (int64_t i = jf; i <= nqp; ++i) y(i) = diag(i + off) * x(i);

  // The corrections by groups of at most eight columns: their inner
  // products with X in one pass, then their terms in storing order.
  constexpr int64_t kColumns = 8;
  const double eps20 = QORCON.EPS20;
  int64_t p = 0, r = 0;  // pairs and rank-ones met so far
  for (int64_t first = 1; first <= *NUPD;) {
    const double* cols[kColumns];
    double dots[kColumns];
    int64_t used = 0, last = first - 1, gp = p, gr = r;
    while (last < *NUPD) {
      const bool pair = typ(last + 1) == 2;
      if (used + (pair ? 2 : 1) > kColumns) break;
      ++last;
      if (pair) {
        ++gp;
        cols[used++] = &hzs(kh, gp);
        cols[used++] = &hzhy(kh, gp);
      } else {
        ++gr;
        cols[used++] = &hzv(kh, gr);
      }
    }
    qor::qp::dots_with(n, xf, cols, used, dots);
    // The group's terms, a run of pairs or of rank-ones at a time.
    Run run;
    int64_t at = 0;
    for (int64_t k = first; k <= last; ++k) {
      if (typ(k) == 2) {
        ++p;
        if (run.kind != 2) run.apply(n, y0);
        run.kind = 2;
        const double a = dots[at++];
        const double b = dots[at++];
        run.add_pair(&hzs(kh, p), &hzhy(kh, p), r2(p), r3(p), a, r3(p) * b);
      } else {
        ++r;
        const double c = r1(r) * dots[at++];
        if (std::fabs(c) <= eps20) continue;  // a NaN coefficient is applied
        if (run.kind != 1) run.apply(n, y0);
        run.kind = 1;
        run.add_rank_one(&hzv(kh, r), c);
      }
    }
    run.apply(n, y0);
    first = last + 1;
  }
}
