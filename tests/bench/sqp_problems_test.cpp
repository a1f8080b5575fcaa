// The generated problems of the benchmark of whole solves
// (bench/sqp_problems.h) before the benchmark relies on them: well formed,
// exact derivatives and Hessian diagonals, named decisions that complete a
// nonsingular basis at the start, the sizes the benchmark names them by,
// and the starts the families promise: the reconciliation at the
// measurements, the flowsheet after one pass with its recycle torn, the
// boundary control outside the bounds of some of its fixed variables (and
// of some states where they are bounded).
#include "sqp_problems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sqp/problem_checker.h"

namespace qor_bench {
namespace {

struct Generated {
  std::string name;
  std::function<BenchProblem()> make;
};

void PrintTo(const Generated& g, std::ostream* os) { *os << g.name; }

class GeneratedProblem : public ::testing::TestWithParam<Generated> {};

// The Jacobian's columns of the variables that are not decisions, at x,
// have full rank m (Gaussian elimination with partial pivoting on the
// dense matrix; small problems only).
bool basis_is_nonsingular(const BenchProblem& p, const std::vector<double>& x) {
  std::vector<int64_t> basic;
  for (int64_t j = 0; j < p.n; ++j)
    if (std::find(p.decisions.begin(), p.decisions.end(), j) == p.decisions.end())
      basic.push_back(j);
  const int64_t m = p.m;
  if (static_cast<int64_t>(basic.size()) != m) return false;
  std::vector<double> v(p.nnz()), a(m * m, 0.0);
  p.jacobian(x.data(), v.data());
  for (int64_t i = 0; i < m; ++i)
    for (int64_t k = p.jac_start[i]; k < p.jac_start[i + 1]; ++k) {
      const auto at = std::find(basic.begin(), basic.end(), p.jac_col[k]);
      if (at != basic.end()) a[i * m + (at - basic.begin())] = v[k];
    }
  for (int64_t c = 0; c < m; ++c) {
    int64_t piv = c;
    for (int64_t i = c + 1; i < m; ++i)
      if (std::abs(a[i * m + c]) > std::abs(a[piv * m + c])) piv = i;
    if (std::abs(a[piv * m + c]) < 1e-10) return false;
    for (int64_t l = 0; l < m; ++l) std::swap(a[c * m + l], a[piv * m + l]);
    for (int64_t i = c + 1; i < m; ++i) {
      const double f = a[i * m + c] / a[c * m + c];
      for (int64_t l = c; l < m; ++l) a[i * m + l] -= f * a[c * m + l];
    }
  }
  return true;
}

TEST_P(GeneratedProblem, IsWellFormedWithExactDerivatives) {
  const BenchProblem p = GetParam().make();
  qor_test::check_well_formed(p);
  qor_test::check_derivatives(p, p.x0, "the start");
  const std::vector<double> near = qor_test::point_near(p, p.x0);
  qor_test::check_derivatives(p, near, "a point near the start");
  qor_test::check_hessian_diagonal(p, near);
}

TEST_P(GeneratedProblem, NamedDecisionsCompleteANonsingularBasis) {
  const BenchProblem p = GetParam().make();
  if (p.decisions.empty()) return;
  qor_test::check_decisions(p);
  std::vector<double> start = p.x0;
  for (int64_t j = 0; j < p.n; ++j) start[j] = std::clamp(start[j], p.lower[j], p.upper[j]);
  EXPECT_TRUE(basis_is_nonsingular(p, start)) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Small, GeneratedProblem,
    ::testing::Values(Generated{"Bratu", [] { return bratu_2d(4); }},
                      Generated{"Pendulum", [] { return optimal_control(6); }},
                      Generated{"Column", [] { return tray_column(12); }},
                      Generated{"Reconcile", [] { return reconciliation(4); }},
                      Generated{"RecycleOneTank", [] { return recycle_flowsheet(1); }},
                      Generated{"Recycle", [] { return recycle_flowsheet(6); }},
                      Generated{"Boundary", [] { return boundary_control(5); }},
                      Generated{"BoundaryState", [] { return boundary_control(5, true); }}),
    [](const ::testing::TestParamInfo<Generated>& info) { return info.param.name; });

// The sizes the benchmark gives in its names: streams, tanks, unknowns.
TEST(Generators, HaveTheSizesTheBenchmarkNamesThemBy) {
  struct Shape {
    BenchProblem p;
    int64_t n, m;
  };
  const Shape shapes[] = {
      {reconciliation(25), 152, 50},           // 101 streams
      {reconciliation(7500), 45002, 15000},    // 30001 streams
      {recycle_flowsheet(2000), 6012, 4011},   // 2000 tanks
      {boundary_control(249), 63001, 62001},   // 1000 controls
  };
  for (const Shape& s : shapes) {
    EXPECT_EQ(s.p.n, s.n) << s.p.name;
    EXPECT_EQ(s.p.m, s.m) << s.p.name;
    EXPECT_EQ(static_cast<int64_t>(s.p.decisions.size()),
              s.p.decisions.empty() ? 0 : s.n - s.m) << s.p.name;
  }
  EXPECT_EQ(boundary_control(249).decisions.size(), 1000u);
}

// Weighted least squares started at the measurements: the gradient is zero there.
TEST(Reconciliation, StartsAtTheMeasurements) {
  const BenchProblem p = reconciliation(25);
  std::vector<double> g(p.n);
  p.gradient(p.x0.data(), g.data());
  for (int64_t j = 0; j < p.n; ++j) EXPECT_EQ(g[j], 0.0) << "x" << j + 1;
}

// After one pass with the recycle torn, only the mixer's two balances (the
// recycle they see is the pass's, not the guess) and, where the pass misses
// the purity (few tanks at 350 K) and the slack is held at its bound, the
// purity are off.
TEST(RecycleFlowsheet, StartsFromOnePassWithTheRecycleTorn) {
  for (int64_t t : {1, 5, 100}) {
    const BenchProblem p = recycle_flowsheet(t);
    std::vector<double> c(p.m);
    p.residuals(p.x0.data(), c.data());
    const bool misses = p.x0[p.n - 1] == 0;
    for (int64_t i = 0; i < p.m; ++i) {
      if (i < 2 || (misses && i == p.m - 1))
        EXPECT_LT(c[i], -1e-3) << p.name << " row " << i + 1;
      else
        EXPECT_NEAR(c[i], 0.0, 1e-9) << p.name << " row " << i + 1;
    }
    EXPECT_EQ(misses, t == 1) << p.name;
    for (int64_t j = 0; j < p.n; ++j) {
      EXPECT_GE(p.x0[j], p.lower[j]) << p.name << " x" << j + 1;
      EXPECT_LE(p.x0[j], p.upper[j]) << p.name << " x" << j + 1;
    }
  }
}

// The temperatures and the purge fraction are the decisions; the volumes
// fall along the train (the heating weight of each temperature is its
// tank's volume).
TEST(RecycleFlowsheet, DecidesTheTemperaturesAndThePurge) {
  const BenchProblem p = recycle_flowsheet(5);
  std::vector<double> h(p.n);
  p.hessian_diagonal(p.x0.data(), h.data());
  double last = 1e300;
  for (int64_t i = 0; i < 5; ++i) {
    const int64_t j = p.decisions[i];
    EXPECT_EQ(p.lower[j], 300);
    EXPECT_EQ(p.upper[j], 400);
    EXPECT_LT(h[j], last) << "tank " << i + 1;
    last = h[j];
  }
  EXPECT_EQ(p.lower[p.decisions[5]], 0.01);
  EXPECT_EQ(p.upper[p.decisions[5]], 0.5);
}

// The corners and the band are fixed by equal bounds, and the start (the
// target everywhere) lies outside the bounds of the corners, of the band
// and of the controls near s = 1; with state bounds, of the states near
// s = 1 too, and without them the states are free.
TEST(BoundaryControl, FixesCornersAndABandAndStartsOutsideSomeBounds) {
  const int64_t k = 9;  // h = 0.1: the band is s = 0.4, 0.5, 0.6
  for (const bool state : {false, true}) {
    const BenchProblem p = boundary_control(k, state);
    int64_t fixed = 0, outside_fixed = 0, outside_free = 0, outside_states = 0;
    for (int64_t j = k * k; j < p.n; ++j) {
      const bool out = p.x0[j] < p.lower[j] || p.x0[j] > p.upper[j];
      if (p.lower[j] == p.upper[j]) {
        ++fixed;
        outside_fixed += out ? 1 : 0;
      } else {
        outside_free += out ? 1 : 0;
      }
    }
    for (int64_t j = 0; j < k * k; ++j) {
      EXPECT_EQ(p.lower[j], state ? 0.0 : -qor_test::kInfBound) << p.name;
      EXPECT_EQ(p.upper[j], state ? 1.7 : qor_test::kInfBound) << p.name;
      outside_states += p.x0[j] > p.upper[j] ? 1 : 0;
    }
    EXPECT_EQ(fixed, 4 + 3) << p.name;
    EXPECT_EQ(outside_fixed, fixed) << p.name;
    EXPECT_GE(outside_free, k) << p.name;
    EXPECT_EQ(outside_states > 0, state) << p.name;
  }
}

}  // namespace
}  // namespace qor_bench
