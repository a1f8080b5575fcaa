// A whole solve through the solve entry from a start that the set-up has
// to move onto many bounds: a control problem on a grid, started above its
// state bounds.  Its first QP meets one bound after the other, and on a grid
// every bound a line replacement adds writes a dense column (the inverse of
// the five-point operator is dense) into update factors sized by the
// Jacobian: the QP must make room for them by a refactorisation instead of
// ending with "The active set workspace is not large enough".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/entry_problem.h"
#include "host/solve_fixture.h"
#include "sqp/point_measures.h"

namespace qor_test {
namespace {

// On a (k+2) x (k+2) grid of mesh h = 1 / (k + 1): the state y at every
// node, 4 y - (neighbours) = 0 at the k x k interior nodes, and at every
// other edge node the Robin condition (1 + h) y_b - y_in - h u_b = 0 with
// the neighbour y_in inside and the edge's control u_b in [0.5, 10]; the
// four corners are in no equation and fixed at 0 by equal bounds.  Minimise
// 0.5 h^2 sum (y - yd)^2 over the interior, yd = 1 + 2 sin(pi s) sin(pi t),
// plus 0.5 alpha h sum u^2 (alpha 1e-2), with y <= 1.5 inside, which holds
// the state on its bound in the middle.  The controls are the decisions;
// every variable starts at `start`.
TestProblem robin_control(int64_t k, double start) {
  const int64_t g = k + 2;
  auto id = [g](int64_t i, int64_t j) { return i * g + j; };
  auto edge = [g](int64_t i, int64_t j) { return i == 0 || j == 0 || i == g - 1 || j == g - 1; };
  auto corner = [g](int64_t i, int64_t j) {
    return (i == 0 || i == g - 1) && (j == 0 || j == g - 1);
  };
  std::vector<int64_t> y(static_cast<size_t>(g * g)), u(static_cast<size_t>(g * g), -1);
  int64_t n = 0;
  for (int64_t v = 0; v < g * g; ++v) y[static_cast<size_t>(v)] = n++;
  for (int64_t i = 0; i < g; ++i)
    for (int64_t j = 0; j < g; ++j)
      if (edge(i, j) && !corner(i, j)) u[static_cast<size_t>(id(i, j))] = n++;
  auto Y = [&](int64_t i, int64_t j) { return y[static_cast<size_t>(id(i, j))]; };
  auto U = [&](int64_t i, int64_t j) { return u[static_cast<size_t>(id(i, j))]; };

  TestProblem p;
  p.name = "RobinControl";
  p.n = n;
  p.x0.assign(static_cast<size_t>(n), start);
  p.lower.assign(static_cast<size_t>(n), -1e20);
  p.upper.assign(static_cast<size_t>(n), 1e20);
  const double h = 1.0 / static_cast<double>(k + 1), h2 = h * h, alpha = 1e-2;
  const double pi = std::acos(-1.0);
  std::vector<std::vector<int64_t>> rows;
  std::vector<double> coef, target(static_cast<size_t>(n), 0.0);
  std::vector<int> kind(static_cast<size_t>(n), 0);  // 1 interior state, 2 control
  for (int64_t i = 1; i <= k; ++i)
    for (int64_t j = 1; j <= k; ++j) {
      rows.push_back({Y(i, j), Y(i - 1, j), Y(i, j - 1), Y(i, j + 1), Y(i + 1, j)});
      coef.insert(coef.end(), {4, -1, -1, -1, -1});
      const size_t v = static_cast<size_t>(Y(i, j));
      target[v] = 1 + 2 * std::sin(pi * h * static_cast<double>(i)) *
                          std::sin(pi * h * static_cast<double>(j));
      kind[v] = 1;
      p.upper[v] = 1.5;
    }
  for (int64_t i = 0; i < g; ++i)
    for (int64_t j = 0; j < g; ++j) {
      if (!edge(i, j)) continue;
      if (corner(i, j)) {
        p.lower[static_cast<size_t>(Y(i, j))] = p.upper[static_cast<size_t>(Y(i, j))] = 0;
        p.decisions.push_back(Y(i, j));
        continue;
      }
      const int64_t ii = std::clamp<int64_t>(i, 1, k), jj = std::clamp<int64_t>(j, 1, k);
      rows.push_back({Y(i, j), Y(ii, jj), U(i, j)});
      coef.insert(coef.end(), {1 + h, -1, -h});
      const size_t c = static_cast<size_t>(U(i, j));
      kind[c] = 2;
      p.lower[c] = 0.5;
      p.upper[c] = 10;
      p.decisions.push_back(U(i, j));
    }
  p.m = static_cast<int64_t>(rows.size());
  set_pattern(p, rows);
  const std::vector<int64_t> start_of = p.jac_start, col = p.jac_col;
  const int64_t m = p.m;
  p.objective = [=](const double* x) {
    double f = 0;
    for (int64_t v = 0; v < n; ++v) {
      const size_t s = static_cast<size_t>(v);
      const double d = x[v] - target[s];
      if (kind[s] == 1) f += 0.5 * h2 * d * d;
      if (kind[s] == 2) f += 0.5 * alpha * h * x[v] * x[v];
    }
    return f;
  };
  p.gradient = [=](const double* x, double* gr) {
    for (int64_t v = 0; v < n; ++v) {
      const size_t s = static_cast<size_t>(v);
      gr[v] = kind[s] == 1 ? h2 * (x[v] - target[s]) : kind[s] == 2 ? alpha * h * x[v] : 0.0;
    }
  };
  p.hessian_diagonal = [=](const double*, double* d) {
    for (int64_t v = 0; v < n; ++v) {
      const size_t s = static_cast<size_t>(v);
      d[v] = kind[s] == 1 ? h2 : kind[s] == 2 ? alpha * h : 0.0;
    }
  };
  p.residuals = [=](const double* x, double* c) {
    for (int64_t r = 0; r < m; ++r) {
      double s = 0;
      for (int64_t q = start_of[static_cast<size_t>(r)]; q < start_of[static_cast<size_t>(r + 1)]; ++q)
        s += coef[static_cast<size_t>(q)] * x[col[static_cast<size_t>(q)]];
      c[r] = s;
    }
  };
  p.jacobian = [=](const double*, double* v) {
    for (size_t q = 0; q < coef.size(); ++q) v[q] = coef[q];
  };
  p.f_opt = std::nan("");
  return p;
}

class GridStart : public SolveTest {};

// From 2 the set-up moves the 36 interior states down to 1.5 and the
// corners to 0; the first QP then adds some 35 bounds by line replacements
// into update factors of about twice the Jacobian's length.  The same
// problem from 1 (the states inside their bounds) is the reference.
TEST_F(GridStart, StartAboveTheStateBoundsIsSolved) {
  double reference = 0;
  for (const double start : {1.0, 2.0}) {
    SCOPED_TRACE(start);
    const TestProblem p = robin_control(6, start);
    SolveArgs a(entry_problem(p), "GRID");
    a.size_workspaces();
    a.solve({}, 100000);
    ASSERT_EQ(a.info, 0);
    const EntryMultipliers lam = final_multipliers(a);
    const PointMeasures f =
        measure_point(p, a.x.data(), lam.equations.data(), lam.lower.data(), lam.upper.data());
    EXPECT_LT(f.residual, 1e-9);
    EXPECT_LT(f.bounds, 1e-9);
    EXPECT_LT(f.stationarity, 1e-5);
    if (start == 1.0) reference = f.f;
    EXPECT_NEAR(f.f, reference, 1e-7);
  }
}

}  // namespace
}  // namespace qor_test
