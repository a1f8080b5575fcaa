// The quasi-Newton Hessian: the damped pair vector, the product with the
// limited-memory store against the dense BFGS matrix it stands for, and the
// constant diagonal of the objective.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/data_blocks.h"
#include "qor/quasi_newton.h"
#include "sqp/pair_store.h"
#include "sqp/sqp_state.h"

namespace {

using Vector = std::vector<double>;

double dot(const Vector& a, const Vector& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// ------------------------------------------------------------------ HSUPDT

struct PairCase {
  const char* what;
  Vector s, gold, gnew, bs;
  double sbs, alpha;
  Vector want_y;
  double want_ys;
};

TEST(QuasiNewtonPair, DampingTable) {
  const PairCase cases[] = {
      {"curvature above a tenth of s'Bs is kept", {1, 0}, {0, 0}, {0.6, 3}, {5, 1}, 5.0, 1.0,
       {0.6, 3}, 0.6},
      {"the gradient difference is divided by the step length", {1, 1}, {1, 1}, {2, 3}, {1, 1},
       2.0, 0.5, {2, 4}, 6.0},
      {"y's = -s'Bs: theta 0.45, y's raised to a tenth of s'Bs", {1, 0}, {0, 0}, {-5, 2}, {5, 1},
       5.0, 1.0, {0.45 * -5 + 0.55 * 5, 0.45 * 2 + 0.55 * 1}, 0.5},
      {"negative curvature: theta 0.72, y's raised to a tenth of s'Bs", {2, 0}, {0, 0}, {-1, 0},
       {4, 0}, 8.0, 1.0, {0.72 * -1 + 0.28 * 4, 0}, 0.8},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t n = static_cast<int64_t>(c.s.size());
    Vector y(c.s.size(), -99.0);
    double ys = -99.0;
    HSUPDT(&n, c.s.data(), y.data(), c.gold.data(), c.gnew.data(), c.bs.data(), &c.sbs, &ys,
           &c.alpha);
    for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.want_y[i], 1e-15) << "i " << i;
    EXPECT_DOUBLE_EQ(ys, c.want_ys);
    // What the caller stores as y's agrees with the vector it stores.
    EXPECT_NEAR(dot(c.s, y), ys, 1e-14);
  }
}

TEST(QuasiNewtonPair, EqualToTheThresholdIsNotDamped) {
  // y's = 0.1*s'Bs exactly.  Damped, y would take in (1 - theta)*BS with
  // theta = 1, which the infinite entry turns into NaN.
  const int64_t n = 2;
  const Vector s = {1, 0}, gold = {0, 0}, gnew = {0.5, 3}, bs = {INFINITY, 11};
  const double sbs = 5.0, alpha = 1.0;
  Vector y(2);
  double ys = 0.0;
  HSUPDT(&n, s.data(), y.data(), gold.data(), gnew.data(), bs.data(), &sbs, &ys, &alpha);
  EXPECT_EQ(y, (Vector{0.5, 3}));
  EXPECT_EQ(ys, 0.5);
}

// ------------------------------------------------------------------ BVECTR

// The limited-memory store as the SQP driver keeps it.
struct Store {
  int64_t n, nu1;
  Vector hdiag, rhoy, rhob, ymat, bsmat;
  int64_t npair = 0;
  Store(int64_t n_, int64_t nu1_, Vector diag)
      : n(n_), nu1(nu1_), hdiag(std::move(diag)), rhoy(nu1_), rhob(nu1_),
        ymat(n_ * nu1_, std::nan("")), bsmat(n_ * nu1_, std::nan("")) {}
  Vector times(const Vector& v, int64_t pairs) const {
    Vector bv(v.size(), -1.0);
    BVECTR(&n, &pairs, hdiag.data(), rhoy.data(), rhob.data(), ymat.data(), bsmat.data(),
           v.data(), bv.data());
    return bv;
  }
  void append(const Vector& y, const Vector& bs, double ys, double sbs) {
    rhoy[npair] = 1.0 / std::fmax(1e-20, ys);
    rhob[npair] = -1.0 / std::fmax(1e-20, sbs);
    for (int64_t i = 0; i < n; ++i) {
      ymat[npair * n + i] = y[i];
      bsmat[npair * n + i] = bs[i];
    }
    ++npair;
  }
};

using Dense = std::vector<Vector>;

Vector dense_times(const Dense& b, const Vector& v) {
  Vector r(v.size(), 0.0);
  for (size_t i = 0; i < v.size(); ++i) r[i] = dot(b[i], v);
  return r;
}

// B + y y'/(y's) - Bs (Bs)'/(s'Bs).
void dense_bfgs(Dense& b, const Vector& s, const Vector& y) {
  const Vector bs = dense_times(b, s);
  const double ys = dot(y, s), sbs = dot(s, bs);
  for (size_t i = 0; i < s.size(); ++i)
    for (size_t j = 0; j < s.size(); ++j) b[i][j] += y[i] * y[j] / ys - bs[i] * bs[j] / sbs;
}

void expect_close(const Vector& got, const Vector& want, double rel) {
  double scale = 0.0;
  for (double w : want) scale = std::fmax(scale, std::fabs(w));
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], rel * scale) << "component " << i + 1;
}

TEST(QuasiNewtonProduct, MatchesTheDenseBfgsMatrixAndTheSecantCondition) {
  std::mt19937_64 rng(20261219);
  std::uniform_real_distribution<double> u(-1.0, 1.0), pos(0.5, 4.0);
  for (int trial = 0; trial < 20; ++trial) {
    const int64_t n = 6, nu1 = 5;
    Vector diag(n);
    for (double& d : diag) d = pos(rng);
    Store st(n, nu1, diag);
    Dense b(n, Vector(n, 0.0));
    for (int64_t i = 0; i < n; ++i) b[i][i] = diag[i];
    // A fixed SPD matrix supplies gradient differences of positive curvature.
    Dense a(n, Vector(n, 0.0));
    for (int64_t i = 0; i < n; ++i) {
      a[i][i] = 3.0 + pos(rng);
      for (int64_t j = 0; j < i; ++j) a[i][j] = a[j][i] = 0.3 * u(rng);
    }
    for (int64_t k = 0; k < nu1; ++k) {
      Vector s(n), v(n);
      for (double& x : s) x = u(rng);
      for (double& x : v) x = u(rng);
      const Vector y = dense_times(a, s);
      const Vector bs = st.times(s, st.npair);
      st.append(y, bs, dot(y, s), dot(s, bs));
      dense_bfgs(b, s, y);
      SCOPED_TRACE(testing::Message() << "trial " << trial << " pair " << k + 1);
      expect_close(st.times(v, st.npair), dense_times(b, v), 1e-12);
      expect_close(st.times(s, st.npair), y, 1e-12);  // B_k s_k = y_k
    }
  }
}

TEST(QuasiNewtonProduct, DampedPairsKeepTheSecantConditionAndPositiveCurvature) {
  // Pairs from HSUPDT with gradient differences of any sign: each damped
  // pair still satisfies B_k s_k = y_k and B stays positive definite.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int64_t n = 5, nu1 = 8;
  Store st(n, nu1, Vector{1.0, 2.0, 0.5, 3.0, 1.5});
  int damped = 0;
  for (int64_t k = 0; k < nu1; ++k) {
    Vector s(n), gold(n), gnew(n), y(n);
    for (double& x : s) x = u(rng);
    for (double& x : gold) x = u(rng);
    for (double& x : gnew) x = u(rng);
    const double alpha = 0.5;
    const Vector bs = st.times(s, st.npair);
    const double sbs = dot(s, bs);
    double ys = 0.0;
    HSUPDT(&n, s.data(), y.data(), gold.data(), gnew.data(), bs.data(), &sbs, &ys, &alpha);
    EXPECT_GE(ys, 0.1 * sbs * (1 - 1e-14));
    if (ys <= 0.1 * sbs * (1 + 1e-14)) ++damped;
    st.append(y, bs, ys, sbs);
    SCOPED_TRACE(testing::Message() << "pair " << k + 1);
    expect_close(st.times(s, st.npair), y, 1e-11);
    for (int probe = 0; probe < 5; ++probe) {
      Vector v(n);
      for (double& x : v) x = u(rng);
      EXPECT_GT(dot(v, st.times(v, st.npair)), 0.0);
    }
  }
  EXPECT_GT(damped, 0) << "the random gradients must exercise the damping";
}

TEST(QuasiNewtonProduct, NoPairsGiveTheDiagonalProduct) {
  const Store st(3, 2, Vector{2.0, 0.5, 4.0});  // pair columns hold NaN
  const Vector v = {1.0, -2.0, 0.25};
  for (int64_t pairs : {0, -1})
    EXPECT_EQ(st.times(v, pairs), (Vector{2.0, -1.0, 1.0})) << "NPAIR " << pairs;
}

// ------------------------------------------------------------------ the rolling store

// A full store drops its oldest pair: the products of the pairs it keeps
// are formed again from their steps, and the store is then the BFGS
// matrix of the kept pairs alone on the start diagonal, as it is after a
// new diagonal too.
TEST(RollingStore, IsTheBfgsMatrixOfTheKeptPairs) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(-1.0, 1.0), pos(0.5, 4.0);
  const int64_t n = 6, nu1 = 4, pairs = 9;
  qor::sqp::reset_state();
  ASSERT_TRUE(qor::sqp::reserve_steps(n, nu1));
  Vector diag(n);
  for (double& d : diag) d = pos(rng);
  Store st(n, nu1, diag);
  Dense a(n, Vector(n, 0.0));
  for (int64_t i = 0; i < n; ++i) {
    a[i][i] = 3.0 + pos(rng);
    for (int64_t j = 0; j < i; ++j) a[i][j] = a[j][i] = 0.3 * u(rng);
  }
  std::vector<Vector> steps, diffs;
  const auto view = [&st] {
    return qor::sqp::PairStore{st.n, &st.npair, st.hdiag.data(), st.rhoy.data(),
                               st.rhob.data(), st.ymat.data(), st.bsmat.data()};
  };
  for (int64_t k = 0; k < pairs; ++k) {
    SCOPED_TRACE(testing::Message() << "pair " << k + 1);
    Vector s(n);
    for (double& x : s) x = u(rng);
    const Vector y = dense_times(a, s);
    steps.push_back(s);
    diffs.push_back(y);
    if (st.npair == nu1) {
      qor::sqp::drop_oldest(view());
      if (k == 6)  // a new start diagonal on the way
        for (double& d : st.hdiag) d = pos(rng);
      qor::sqp::rebuild_products(view());
    }
    EXPECT_TRUE(qor::sqp::steps_known(st.npair));
    const Vector bs = st.times(s, st.npair);
    st.append(y, bs, dot(y, s), dot(s, bs));
    qor::sqp::record_step(st.npair, s.data());
    // The dense BFGS matrix of the last NU1 pairs on the diagonal of now.
    Dense b(n, Vector(n, 0.0));
    for (int64_t i = 0; i < n; ++i) b[i][i] = st.hdiag[static_cast<size_t>(i)];
    for (size_t j = steps.size() > static_cast<size_t>(nu1) ? steps.size() - nu1 : 0;
         j < steps.size(); ++j)
      dense_bfgs(b, steps[j], diffs[j]);
    Vector v(n);
    for (double& x : v) x = u(rng);
    expect_close(st.times(v, st.npair), dense_times(b, v), 1e-11);
    expect_close(st.times(s, st.npair), y, 1e-11);  // the newest secant condition
  }
  EXPECT_EQ(st.npair, nu1);
  qor::sqp::reset_state();
}

// ------------------------------------------------------------------ HESEST

TEST(ObjectiveHessianEstimate, ConstantBySearchModeAndStartValue) {
  struct Case {
    int64_t kmode;
    double hesval, want;
  };
  const Case cases[] = {
      {-1, 1.0, 1.0},   {-1, 0.5, 1.0},   {-1, 5e-10, 1.0},  //
      {0, 1.0, 1e-6},   {0, 0.5, 1e-6},   {0, 5e-10, 1e-6},  //
      {1, 1.0, 1.0},    {1, 0.5, 1.0},    {1, 5e-10, 1.0},   //
      {2, 1.0, 1.0},    {2, 0.5, 0.5},    {2, 5e-10, 1.0},  {2, 1e-9, 1.0}, {2, 7.0, 7.0},
      {3, 1.0, 1e-6},   {3, 0.5, 0.5},    {3, 5e-10, 1e-6}, {3, 1e-9, 1e-6},
      {7, 1.0, 1.0},    {7, 0.5, 0.5},    {7, 5e-10, 1.0},
  };
  const QORHES_block saved = QORHES;
  for (const Case& c : cases) {
    QORHES.HESVAL = c.hesval;
    const int64_t n = 3;
    Vector h(4, -5.0);
    HESEST(&n, h.data(), &c.kmode);
    EXPECT_EQ(h, (Vector{c.want, c.want, c.want, -5.0}))
        << "KMODE " << c.kmode << " HESVAL " << c.hesval;
  }
  QORHES = saved;
}

}  // namespace
