// Test fixture of the basis solves: a small QP basis (two equations and the
// unit rows of the free variables, later active bounds), factorised through
// LUAFTS, with the update factors of the QP and a dense model of the current
// basis (the constraint at each basis position) to check every solve.
//
// Six variables.  Equations
//   1:  x1 +  x2 + 1.5 x3 + 2 x4        +   x6
//   2:  x1 + 2 x2        +   x4 +  x5 + 2 x6
// Lower bounds 3..8 on x1..x6, upper bounds 9..14 on x1..x6 (MLR 8).  At
// the start basis position j holds IBSAV = 1, 2, -3, -4, -5, -6, while the
// working set lists them as IACT = 1, 2, -5, -4, -3, -6 with ICOL = 1, 2, 5,
// -4, 3, 6 (working-set entry i sits at basis position |ICOL(i)|, entry 4
// with its sign flipped).  In this basis the lower bound on x1 is
// e1 = 2 eq1 - eq2 - 3 e3 - 3 e4 + e5: in working-set order 1, -3 (flipped
// to 3), -3, 0 at the free positions 3..6, a tie at positions 4 and 5, all
// values exact in binary.
#ifndef QOR_TESTS_LINALG_LINSYS_FIXTURE_H
#define QOR_TESTS_LINALG_LINSYS_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "linalg/la05.h"
#include "qor/basis.h"
#include "qor/basis_solve.h"
#include "qor/linalg.h"
#include "qor/sparse.h"
#include "runtime/message_fixture.h"

namespace linsys_test {

using Reals = std::vector<double>;
using Ints = std::vector<int64_t>;
using Lines = std::vector<std::string>;

constexpr int64_t kN = 6, kM = 2, kNlb = 6, kNub = 6, kMlr = kM + kNlb;
constexpr int64_t kLa = 400, kXdescLen = 30, kEdescLen = 40;
inline int64_t lower(int64_t j) { return kM + j; }
inline int64_t upper(int64_t j) { return kMlr + j; }

// Solves the dense system a x = b (row-major, order n) by elimination with
// partial pivoting.
inline Reals dense_solve(std::vector<Reals> a, Reals b) {
  const size_t n = b.size();
  for (size_t k = 0; k < n; ++k) {
    size_t p = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    std::swap(a[k], a[p]);
    std::swap(b[k], b[p]);
    for (size_t i = k + 1; i < n; ++i) {
      const double f = a[i][k] / a[k][k];
      for (size_t j = k; j < n; ++j) a[i][j] -= f * a[k][j];
      b[i] -= f * b[k];
    }
  }
  Reals x(n, 0.0);
  for (size_t k = n; k-- > 0;) {
    double s = b[k];
    for (size_t j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
    x[k] = s / a[k][k];
  }
  return x;
}

class BasisSolves : public qor_test::MessageChannels {
 public:  // the case tables prepare the state through these
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = Saved{QORPRT, QORLUW, LSOLVD, QPCNTS, OPTACT, QORFIX, QORPM3};
    QORPRT.LUPRT = 0;
    QORPRT.LUDUMP = 0;
    QORPRT.LUSING = 0;
    QORPRT.LUWUSE = 0;
    QORFIX.NFIX = 0;
    OPTACT.IDEPDG = 1;
    QORPM3.LA05FC = 20;
    nact = kM;
    iact = {1, 2, -5, -4, -3, -6};
    icol = {1, 2, 5, -4, 3, 6};
    anew.assign(kN, 0.0);
    MA48ID(cntl.data(), icntl.data());
    qor::la05::begin_qp();
    xdesc = std::string(kN * kXdescLen, ' ');
    for (int64_t j = 1; j <= kN; ++j)
      xdesc.replace((j - 1) * kXdescLen, 16, "Variable x" + std::to_string(j) + " (kg)");
    edesc = std::string(kM * kEdescLen, ' ');
    edesc.replace(0, 12, "Mass balance");
    edesc.replace(kEdescLen, 14, "Energy balance");
    factorise({1, 2, -3, -4, -5, -6});
  }
  void TearDown() override {
    QORPRT = saved_.prt;
    QORLUW = saved_.luw;
    LSOLVD = saved_.lsolvd;
    QPCNTS = saved_.cnts;
    OPTACT = saved_.act;
    QORFIX = saved_.fix;
    QORPM3 = saved_.pm3;
    MessageChannels::TearDown();
  }

  // The gradient of constraint k.
  static Reals gradient(int64_t k) {
    Reals g(kN, 0.0);
    if (k >= 1 && k <= kM) {
      for (int64_t e = jrow[k - 1]; e < jrow[k]; ++e) g[jcol[e - 1] - 1] = jac[e - 1];
    } else if (k > kMlr) {
      g[iub[k - kMlr - 1] - 1] = -1.0;
    } else if (k > kM) {
      g[ilb[k - kM - 1] - 1] = 1.0;
    } else {
      g[-k - 1] = 1.0;
    }
    return g;
  }
  // The current basis: row j is the gradient of the constraint at basis
  // position j; its transpose when `trans`.
  std::vector<Reals> basis(bool trans) const {
    std::vector<Reals> b(kN, Reals(kN, 0.0));
    for (int64_t j = 1; j <= kN; ++j) {
      const Reals g = gradient(pos[j - 1]);
      for (int64_t v = 1; v <= kN; ++v) (trans ? b[v - 1][j - 1] : b[j - 1][v - 1]) = g[v - 1];
    }
    return b;
  }

  // A new factorisation, as the QP makes one: the analysis path on the
  // basis list (the working set IACT unless given), the update factors
  // reset and ICOL the identity (unless a list is given: the start layout).
  void factorise(const Ints& list = {}) {
    const Ints basis_list = list.empty() ? iact : list;
    int64_t ifail = 0, lanal = qor::logical(true), ne = 0, jobf = 1, isave = 0, lustat = 0;
    int64_t ndep = 0, mxdep = 3, lkeep = 10 * kN + 7, iter = 0;
    Ints idepv(3), idepo(3), idepe(3);
    Reals x(kN, 0.0), xscale(kN, 1.0), rinfo(10);
    const std::string letters(kN, 'C');
    LUAFTS(&n, &m, &mlr, ilb.data(), iub.data(), &nact, basis_list.data(), ibsav.data(), &la, &ne,
           jcol.data(), jrow.data(), jac.data(), &lkeep, jcn.data(), irn.data(), a48.data(),
           keep.data(), iw48.data(), w48.data(), &jobf, cntl.data(), icntl.data(), info48.data(),
           rinfo.data(), &isave, &lustat, &ifail, &lanal, &iter, letters.data(), letters.data(),
           xdesc.data(), edesc.data(), ivusr.data(), ieusr.data(), x.data(), xscale.data(), &ndep,
           idepv.data(), idepo.data(), idepe.data(), &mxdep, 1, 1, kXdescLen, kEdescLen);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(info48[0], 0);
    ASSERT_EQ(ibsav, basis_list);
    reset_update(ia);
    pos = ibsav;
    if (list.empty())
      for (int64_t i = 1; i <= kN; ++i) icol[i - 1] = i;
  }

  // Update storage of length `length`, reset to the identity.
  void reset_update(int64_t length) {
    ia = length;
    a05.assign(length, 0.0);
    ind.assign(2 * length, 0);
    ASSERT_TRUE(
        qor::la05::reset_identity(a05.data(), ind.data(), ia, n, ip.data(), iw05.data(), g));
  }

  // LINSYS in `mode` on b; returns XSOL (RHS keeps what LINSYS left in it).
  Reals linsys(int64_t mode, const Reals& b, int64_t nrig, int64_t qpmode = 0) {
    rhs = b;
    Reals xsol(kN, -99.0);
    LINSYS(&n, &la, nullptr, irn.data(), keep.data(), a48.data(), rhs.data(), iw48.data(),
           w48.data(), cntl.data(), icntl.data(), &jobc, err48.data(), info48.data(), &mode,
           xsol.data(), &ia, ind.data(), ip.data(), a05.data(), iw05.data(), w05.data(), &g,
           &nrig, &qpmode, icol.data(), iperm.data());
    return xsol;
  }

  // UPDTLU adding kadd, with G as it stands (the QP sets it to 1 first).
  struct Added {
    int64_t flag, mcol, ifail;
    Reals xsol;
  };
  Added updtlu(int64_t kadd, double eps10 = 1e-10, int64_t qpmode = 0) {
    Added r{-9, -9, 0, Reals(kN, 0.0)};
    const double upiv = qor::la05::kQpPivotRatio;
    UPDTLU(&m, &mlr, ilb.data(), iub.data(), &nact, &kadd, iact.data(), ibsav.data(), &n, &la,
           nullptr, irn.data(), keep.data(), a48.data(), rhs.data(), iw48.data(), w48.data(),
           cntl.data(), icntl.data(), &jobc, err48.data(), info48.data(), r.xsol.data(), &ia,
           ind.data(), ip.data(), a05.data(), iw05.data(), w05.data(), &g, &upiv, anew.data(),
           &eps10, &QPCNTS.NRIG, &qpmode, icol.data(), iperm.data(), &r.mcol, &r.flag, &r.ifail,
           &nlb, &nub, xdesc.data(), edesc.data(), ivusr.data(), ieusr.data(), kXdescLen,
           kEdescLen);
    if (r.flag == 0 && r.ifail == 0) {
      pos[icol[nact - 1] - 1] = kadd;  // the dense model follows
      qor::la05::count_replacement();
    }
    return r;
  }

  // Every mode against the dense model of the current basis, for a few
  // right-hand sides; and the bookkeeping IACT(i) = constraint at |ICOL(i)|.
  void expect_solves(const std::string& where) {
    for (int64_t i = 1; i <= kN; ++i) {
      const int64_t j = std::abs(icol[i - 1]);
      ASSERT_TRUE(j >= 1 && j <= kN) << where;
      EXPECT_EQ(iact[i - 1], pos[j - 1]) << where << " working-set entry " << i;
    }
    for (int64_t t = 0; t < 3; ++t) {
      Reals b(kN);
      for (int64_t i = 0; i < kN; ++i) b[i] = std::sin(1.0 + 0.9 * i + 1.7 * t) + (t == 0 ? 1 : 0);
      const Reals x = linsys(2, b, QPCNTS.NRIG);
      const Reals want_x = dense_solve(basis(false), b);
      for (int64_t v = 0; v < kN; ++v)
        EXPECT_NEAR(x[v], want_x[v], 1e-12 * (1 + std::fabs(want_x[v]))) << where << " mode 2";
      const Reals y = dense_solve(basis(true), b);
      for (int64_t mode : {1, 3}) {
        const Reals xs = linsys(mode, b, QPCNTS.NRIG);
        for (int64_t i = 1; i <= kN; ++i) {
          const int64_t c = icol[i - 1];
          const double want = (c < 0 ? -1.0 : 1.0) * y[std::abs(c) - 1];
          EXPECT_NEAR(xs[i - 1], want, 1e-12 * (1 + std::fabs(want)))
              << where << " mode " << mode << " entry " << i;
        }
      }
    }
    EXPECT_EQ(info48[0], 0) << where;
  }

  // The dense B0^-T b of the last factorisation mapped to working-set
  // order with the signs of ICOL (what modes 1 and 3 give while E is left
  // out).
  Reals factor_only_transposed(const Reals& b) const {
    std::vector<Reals> b0t(kN, Reals(kN, 0.0));
    for (int64_t j = 1; j <= kN; ++j) {
      const Reals gr = gradient(ibsav[j - 1]);
      for (int64_t v = 1; v <= kN; ++v) b0t[v - 1][j - 1] = gr[v - 1];
    }
    const Reals y = dense_solve(b0t, b);
    Reals out(kN);
    for (int64_t i = 1; i <= kN; ++i) {
      const int64_t c = icol[i - 1];
      out[i - 1] = (c < 0 ? -1.0 : 1.0) * y[std::abs(c) - 1];
    }
    return out;
  }

  // The problem.
  static inline const Ints jrow = {1, 6, 11};
  static inline const Ints jcol = {1, 2, 3, 4, 6, 1, 2, 4, 5, 6};
  static inline const Reals jac = {1, 1, 1.5, 2, 1, 1, 2, 1, 1, 2};
  static inline const Ints ilb = {1, 2, 3, 4, 5, 6};
  static inline const Ints iub = {1, 2, 3, 4, 5, 6, 0};  // one slot past NUB
  Ints ivusr = {1, 2, 3, 4, 5, 6}, ieusr = {1, 2};
  std::string xdesc, edesc;
  int64_t n = kN, m = kM, mlr = kMlr, nlb = kNlb, nub = kNub, la = kLa, jobc = 1;

  // The working set.
  int64_t nact = kM;
  Ints iact;
  Ints ibsav = Ints(kN);
  Ints icol;
  Ints pos;  // dense model: the constraint at each basis position

  // The factors.
  Ints jcn = Ints(kLa), irn = Ints(kLa), keep = Ints(10 * kN + 7), iw48 = Ints(9 * kN);
  Ints icntl = Ints(20), info48 = Ints(20);
  Reals a48 = Reals(kLa), w48 = Reals(4 * kN), cntl = Reals(10), err48 = Reals(3);
  int64_t ia = 60;
  Reals a05, w05 = Reals(kN);
  Ints ind, ip = Ints(2 * kN), iw05 = Ints(4 * kN);
  double g = 0.0;
  Reals rhs = Reals(kN), anew;
  Ints iperm = Ints(kN);

 private:
  struct Saved {
    QORPRT_block prt;
    QORLUW_block luw;
    LSOLVD_block lsolvd;
    QPCNTS_block cnts;
    OPTACT_block act;
    QORFIX_block fix;
    QORPM3_block pm3;
  };
  Saved saved_{};
};

}  // namespace linsys_test

#endif
