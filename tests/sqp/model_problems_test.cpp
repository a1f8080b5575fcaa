// The model problems themselves, before a solve or the benchmark relies on
// them: well formed, exact derivatives, the decisions and the Hessian
// diagonal they name consistent with them, the cubic system's start inside
// Newton's basin of (1, 2, 3), the valve network's optimum feasible,
// optimal and of the magnitudes that make the model what it is, and the
// blend's optimum and its fixed variables.
#include "sqp/model_problems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sqp/problem_checker.h"

namespace qor_test {
namespace {

class ModelProblem : public ::testing::TestWithParam<TestProblem> {};

TEST_P(ModelProblem, IsWellFormed) {
  const TestProblem& p = GetParam();
  check_well_formed(p);
  EXPECT_TRUE(p.x_opt.empty() || static_cast<int64_t>(p.x_opt.size()) == p.n) << p.name;
}

TEST_P(ModelProblem, DerivativesAgreeWithDifferences) {
  const TestProblem& p = GetParam();
  check_derivatives(p, p.x0, "the start");
  check_derivatives(p, point_near(p, p.x0), "a point near the start");
  if (!p.x_opt.empty()) check_derivatives(p, p.x_opt, "the optimum");
}

// The decisions and the Hessian diagonal where a problem names them.
TEST_P(ModelProblem, NamedDecisionsAreTheDegreesOfFreedom) { check_decisions(GetParam()); }

TEST_P(ModelProblem, HessianDiagonalAgreesWithDifferences) {
  const TestProblem& p = GetParam();
  check_hessian_diagonal(p, point_near(p, p.x0));
}

std::string problem_name(const ::testing::TestParamInfo<TestProblem>& info) {
  std::string s = info.param.name;
  std::replace(s.begin(), s.end(), '-', '_');
  return s;
}

INSTANTIATE_TEST_SUITE_P(Models, ModelProblem, ::testing::ValuesIn(model_problems()),
                         problem_name);

// Newton's method on a 3 x 3 system by Gaussian elimination with partial
// pivoting: the point after `steps` steps.
std::vector<double> newton(const TestProblem& p, int steps) {
  std::vector<double> x = p.x0, c(3), v(p.nnz());
  for (int it = 0; it < steps; ++it) {
    p.residuals(x.data(), c.data());
    p.jacobian(x.data(), v.data());
    double a[3][4] = {};
    for (int i = 0; i < 3; ++i) {
      for (int64_t k = p.jac_start[i]; k < p.jac_start[i + 1]; ++k) a[i][p.jac_col[k]] = v[k];
      a[i][3] = -c[i];
    }
    for (int col = 0; col < 3; ++col) {
      int piv = col;
      for (int i = col + 1; i < 3; ++i)
        if (std::abs(a[i][col]) > std::abs(a[piv][col])) piv = i;
      for (int k = 0; k < 4; ++k) std::swap(a[col][k], a[piv][k]);
      for (int i = col + 1; i < 3; ++i) {
        const double f = a[i][col] / a[col][col];
        for (int k = col; k < 4; ++k) a[i][k] -= f * a[col][k];
      }
    }
    double d[3];
    for (int i = 2; i >= 0; --i) {
      double s = a[i][3];
      for (int k = i + 1; k < 3; ++k) s -= a[i][k] * d[k];
      d[i] = s / a[i][i];
    }
    for (int j = 0; j < 3; ++j) x[j] += d[j];
  }
  return x;
}

TEST(CubicSystem, NewtonFromTheStartReachesTheRootInBothUnits) {
  for (const TestProblem& p : {cubic_system(), cubic_system_large_units()}) {
    const std::vector<double> x = newton(p, 20);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], p.x_opt[j], 1e-12) << p.name << " x" << j + 1;
  }
}

TEST(CubicSystem, LargeUnitsScaleTheResidualsOnly) {
  const TestProblem a = cubic_system(), b = cubic_system_large_units();
  std::vector<double> ca(3), cb(3);
  a.residuals(a.x0.data(), ca.data());
  b.residuals(b.x0.data(), cb.data());
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cb[i], 1e5 * ca[i]) << "c" << i + 1;
}

TEST(ValveNetwork, OptimumIsFeasibleWithItsValue) { check_optimum_value(valve_network()); }

// The objective is about 1e-3 and its gradient about 1e-9 per Pa, so the
// stationarity of the optimum shows only with the objective scaled to
// order one.
TEST(ValveNetwork, OptimumIsStationaryWithTheObjectiveOfOrderOne) {
  TestProblem p = valve_network();
  const auto f = p.objective;
  const auto g = p.gradient;
  p.objective = [f](const double* x) { return 1e4 * f(x); };
  p.gradient = [g](const double* x, double* out) {
    g(x, out);
    for (int j = 0; j < 11; ++j) out[j] *= 1e4;
  };
  p.f_opt *= 1e4;
  std::vector<double> grad(11);
  p.gradient(p.x_opt.data(), grad.data());
  double big = 0;
  for (double v : grad) big = std::max(big, std::abs(v));
  ASSERT_GT(big, 0.1);
  check_optimum_stationary(p);
}

// What the model is for: residuals in Pa far above 1 at the start, an
// objective and a gradient that are small beside them.
TEST(ValveNetwork, PressuresInPascalAgainstASmallObjective) {
  const TestProblem p = valve_network();
  std::vector<double> c(p.m), g(p.n);
  p.residuals(p.x0.data(), c.data());
  p.gradient(p.x_opt.data(), g.data());
  EXPECT_GT(std::abs(c[0]), 1e4);
  EXPECT_LT(std::abs(p.f_opt), 1e-2);
  EXPECT_GT(p.f_opt, 0);
  for (int j = 0; j < p.n; ++j) EXPECT_LT(std::abs(g[j]), 1e-3) << "x" << j + 1;
  EXPECT_NEAR(p.x_opt[1], 1e6, 1e5);  // the pump's pressure
}

// The blend's optimum, on the lower bound of the product quality with the
// qualities' multipliers of either sign, and what the model is for: fixed
// variables, some of them and one free variable started outside their
// bounds.
TEST(Blend, OptimumIsFeasibleAndStationaryWithItsValue) {
  const TestProblem p = blend();
  check_optimum_value(p);
  check_optimum_stationary(p);
  EXPECT_EQ(p.x_opt[7], p.lower[7]);
}

TEST(Blend, FixesVariablesAndStartsSomeOutsideTheirBounds) {
  const TestProblem p = blend();
  std::vector<int64_t> fixed, outside;
  for (int64_t j = 0; j < p.n; ++j) {
    if (p.lower[j] == p.upper[j]) fixed.push_back(j);
    if (p.x0[j] < p.lower[j] || p.x0[j] > p.upper[j]) outside.push_back(j);
  }
  EXPECT_EQ(fixed, (std::vector<int64_t>{3, 4, 5, 6}));
  EXPECT_EQ(outside, (std::vector<int64_t>{2, 5, 6}));
}

TEST(Generators, KeepTheirShapeAtTheBenchmarkSizes) {
  const TestProblem chained = chained_valley(1000);
  EXPECT_EQ(chained.m, 10);
  check_well_formed(chained);
  const TestProblem control = elliptic_control(32);
  EXPECT_EQ(control.n, 2048);
  EXPECT_EQ(control.m, 1024);
  EXPECT_EQ(static_cast<int64_t>(control.decisions.size()), 1024);
  check_well_formed(control);
}

}  // namespace
}  // namespace qor_test
