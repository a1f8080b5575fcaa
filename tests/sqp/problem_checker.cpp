// The checks of a test problem's description (see problem_checker.h).
#include "sqp/problem_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <vector>

#include "sqp/objective_structure.h"

namespace qor_test {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

std::vector<double> residuals_at(const TestProblem& p, const std::vector<double>& x) {
  std::vector<double> c(p.m);
  p.residuals(x.data(), c.data());
  return c;
}

// The Jacobian at x as a dense m x n matrix, row by row.
std::vector<double> dense_jacobian(const TestProblem& p, const std::vector<double>& x) {
  std::vector<double> v(p.nnz()), a(p.m * p.n, 0.0);
  p.jacobian(x.data(), v.data());
  for (int64_t i = 0; i < p.m; ++i)
    for (int64_t k = p.jac_start[i]; k < p.jac_start[i + 1]; ++k) a[i * p.n + p.jac_col[k]] += v[k];
  return a;
}

// A central difference of a derivative that the code gives as `exact`,
// accepted within the truncation error plus the rounding of the function
// values of magnitude `fmag` divided by the step.
bool derivative_agrees(double exact, double diff, double fmag, double h) {
  return std::fabs(exact - diff) <= 1e-6 * (1 + std::fabs(exact)) + 10 * kEps * (1 + fmag) / h;
}

// Least squares min || A y - b || by Householder QR of the r x k matrix A
// (column-major); returns the residual norm.
double least_squares_residual(std::vector<double> a, std::vector<double> b, int64_t r, int64_t k) {
  for (int64_t c = 0; c < k && c < r; ++c) {
    double norm = 0;
    for (int64_t i = c; i < r; ++i) norm += a[c * r + i] * a[c * r + i];
    norm = std::sqrt(norm);
    if (norm == 0) continue;
    const double alpha = a[c * r + c] > 0 ? -norm : norm;
    std::vector<double> v(r, 0.0);
    for (int64_t i = c; i < r; ++i) v[i] = a[c * r + i];
    v[c] -= alpha;
    double vv = 0;
    for (int64_t i = c; i < r; ++i) vv += v[i] * v[i];
    if (vv == 0) continue;
    for (int64_t cc = c; cc < k; ++cc) {
      double s = 0;
      for (int64_t i = c; i < r; ++i) s += v[i] * a[cc * r + i];
      for (int64_t i = c; i < r; ++i) a[cc * r + i] -= 2 * s / vv * v[i];
    }
    double s = 0;
    for (int64_t i = c; i < r; ++i) s += v[i] * b[i];
    for (int64_t i = c; i < r; ++i) b[i] -= 2 * s / vv * v[i];
  }
  // Columns of rank zero leave their rows in the residual; an exactly
  // dependent column has a zero diagonal after the reflections.
  double res = 0;
  for (int64_t i = std::min(k, r); i < r; ++i) res += b[i] * b[i];
  return std::sqrt(res);
}

}  // namespace

void PrintTo(const TestProblem& p, std::ostream* os) { *os << p.name; }

void check_well_formed(const TestProblem& p) {
  ASSERT_GT(p.n, 0);
  ASSERT_GE(p.m, 0);
  EXPECT_EQ(static_cast<int64_t>(p.x0.size()), p.n);
  EXPECT_EQ(static_cast<int64_t>(p.lower.size()), p.n);
  EXPECT_EQ(static_cast<int64_t>(p.upper.size()), p.n);
  ASSERT_EQ(static_cast<int64_t>(p.jac_start.size()), p.m + 1);
  EXPECT_EQ(p.jac_start[0], 0);
  EXPECT_EQ(static_cast<int64_t>(p.jac_col.size()), p.nnz());
  for (int64_t i = 0; i < p.m; ++i) {
    EXPECT_LT(p.jac_start[i], p.jac_start[i + 1]) << p.name << " row " << i + 1 << " is empty";
    std::set<int64_t> cols;
    for (int64_t k = p.jac_start[i]; k < p.jac_start[i + 1]; ++k) {
      EXPECT_GE(p.jac_col[k], 0);
      EXPECT_LT(p.jac_col[k], p.n);
      EXPECT_TRUE(cols.insert(p.jac_col[k]).second)
          << p.name << " row " << i + 1 << " repeats column " << p.jac_col[k] + 1;
    }
  }
  for (int64_t j = 0; j < p.n; ++j) EXPECT_LE(p.lower[j], p.upper[j]) << p.name << " x" << j + 1;
}

void check_derivatives(const TestProblem& p, const std::vector<double>& x0, const char* where) {
  std::vector<double> g(p.n);
  p.gradient(x0.data(), g.data());
  const std::vector<double> a = dense_jacobian(p, x0);
  const double f0 = p.objective(x0.data());
  for (int64_t j = 0; j < p.n; ++j) {
    const double h = 1e-6 * (1 + std::fabs(x0[j]));
    std::vector<double> xp = x0, xm = x0;
    xp[j] += h;
    xm[j] -= h;
    const double fp = p.objective(xp.data()), fm = p.objective(xm.data());
    const double fmag = std::max({std::fabs(f0), std::fabs(fp), std::fabs(fm)});
    EXPECT_TRUE(derivative_agrees(g[j], (fp - fm) / (2 * h), fmag, h))
        << p.name << " at " << where << ": df/dx" << j + 1 << " = " << g[j] << ", difference "
        << (fp - fm) / (2 * h);
    const std::vector<double> cp = residuals_at(p, xp), cm = residuals_at(p, xm);
    for (int64_t i = 0; i < p.m; ++i) {
      const double cmag = std::max(std::fabs(cp[i]), std::fabs(cm[i]));
      // An entry outside the pattern must be zero: the pattern is complete.
      EXPECT_TRUE(derivative_agrees(a[i * p.n + j], (cp[i] - cm[i]) / (2 * h), cmag, h))
          << p.name << " at " << where << ": dc" << i + 1 << "/dx" << j + 1 << " = "
          << a[i * p.n + j] << ", difference " << (cp[i] - cm[i]) / (2 * h);
    }
  }
}

std::vector<double> point_near(const TestProblem& p, const std::vector<double>& x) {
  std::vector<double> y = x;
  for (int64_t j = 0; j < p.n; ++j) {
    const double r = std::sin(1.7 * static_cast<double>(j) + 0.3);
    y[j] = std::clamp(x[j] + 0.05 * r * (1 + std::fabs(x[j])), p.lower[j], p.upper[j]);
  }
  return y;
}

void check_decisions(const TestProblem& p) {
  if (p.decisions.empty()) return;
  EXPECT_EQ(static_cast<int64_t>(p.decisions.size()), p.n - p.m) << p.name;
  std::vector<int64_t> d = p.decisions;
  std::sort(d.begin(), d.end());
  EXPECT_EQ(std::adjacent_find(d.begin(), d.end()), d.end()) << p.name << " repeats a decision";
  EXPECT_GE(d.front(), 0) << p.name;
  EXPECT_LT(d.back(), p.n) << p.name;
}

void check_hessian_diagonal(const TestProblem& p, const std::vector<double>& x) {
  if (!p.hessian_diagonal) return;
  std::vector<int64_t> all(p.n);
  for (int64_t j = 0; j < p.n; ++j) all[j] = j;
  std::vector<double> exact(p.n), diff(p.n);
  p.hessian_diagonal(x.data(), exact.data());
  differenced_hessian_diagonal(p, all, x.data(), diff.data());
  const double f = std::max(1.0, std::fabs(p.objective(x.data())));
  for (int64_t j = 0; j < p.n; ++j)
    EXPECT_NEAR(exact[j], diff[j], 1e-5 * (1 + std::fabs(exact[j])) + 1e-7 * f)
        << p.name << " x" << j + 1;
}

void check_optimum_value(const TestProblem& p) {
  const std::vector<double>& x = p.x_opt;
  for (int64_t j = 0; j < p.n; ++j) {
    EXPECT_GE(x[j], p.lower[j]) << p.name << " x" << j + 1;
    EXPECT_LE(x[j], p.upper[j]) << p.name << " x" << j + 1;
  }
  const std::vector<double> c = residuals_at(p, x);
  for (int64_t i = 0; i < p.m; ++i) EXPECT_LE(std::fabs(c[i]), 1e-6) << p.name << " c" << i + 1;
  EXPECT_LE(std::fabs(p.objective(x.data()) - p.f_opt), 1e-6 * std::max(1.0, std::fabs(p.f_opt)))
      << p.name << ": f(x*) = " << p.objective(x.data()) << ", published " << p.f_opt;
}

// The gradient at the optimum is a combination of the equations' gradients
// and of the unit vectors of the active bounds, those of lower bounds with
// nonnegative and those of upper bounds with nonpositive weights, those of
// variables fixed by equal bounds with either sign: least squares over the
// free variables leaves a small residual, and the gradient left on an
// active bound points into the feasible side.
void check_optimum_stationary(const TestProblem& p) {
  const std::vector<double>& x = p.x_opt;
  std::vector<double> g(p.n);
  p.gradient(x.data(), g.data());
  const std::vector<double> a = dense_jacobian(p, x);
  std::vector<int64_t> free;
  std::vector<int> active(p.n, 0);  // -1 lower, +1 upper, 2 fixed (either sign)
  for (int64_t j = 0; j < p.n; ++j) {
    const double tol = 1e-9 * (1 + std::fabs(x[j]));
    if (p.lower[j] == p.upper[j])
      active[j] = 2;
    else if (p.lower[j] > -kInfBound && x[j] - p.lower[j] <= tol)
      active[j] = -1;
    else if (p.upper[j] < kInfBound && p.upper[j] - x[j] <= tol)
      active[j] = 1;
    else
      free.push_back(j);
  }
  const int64_t r = static_cast<int64_t>(free.size());
  std::vector<double> at(r * p.m), gf(r);
  for (int64_t q = 0; q < r; ++q) {
    gf[q] = g[free[q]];
    for (int64_t i = 0; i < p.m; ++i) at[i * r + q] = a[i * p.n + free[q]];
  }
  double gnorm = 0;
  for (double v : g) gnorm = std::max(gnorm, std::fabs(v));
  const double scale = std::max(1.0, gnorm);
  EXPECT_LE(least_squares_residual(at, gf, r, p.m), 1e-5 * scale) << p.name;

  // The multipliers over the free variables, then the bound weights left.
  if (std::none_of(active.begin(), active.end(), [](int s) { return s != 0; })) return;
  // Normal equations of the (small, full-rank) free part.
  std::vector<double> ata(p.m * p.m, 0.0), atb(p.m, 0.0);
  for (int64_t i = 0; i < p.m; ++i) {
    for (int64_t q = 0; q < r; ++q) atb[i] += at[i * r + q] * gf[q];
    for (int64_t l = 0; l < p.m; ++l)
      for (int64_t q = 0; q < r; ++q) ata[i * p.m + l] += at[i * r + q] * at[l * r + q];
  }
  for (int64_t c = 0; c < p.m; ++c) {  // Gaussian elimination, partial pivoting
    int64_t piv = c;
    for (int64_t i = c + 1; i < p.m; ++i)
      if (std::fabs(ata[i * p.m + c]) > std::fabs(ata[piv * p.m + c])) piv = i;
    for (int64_t l = 0; l < p.m; ++l) std::swap(ata[c * p.m + l], ata[piv * p.m + l]);
    std::swap(atb[c], atb[piv]);
    ASSERT_NE(ata[c * p.m + c], 0.0) << p.name;
    for (int64_t i = c + 1; i < p.m; ++i) {
      const double f = ata[i * p.m + c] / ata[c * p.m + c];
      for (int64_t l = c; l < p.m; ++l) ata[i * p.m + l] -= f * ata[c * p.m + l];
      atb[i] -= f * atb[c];
    }
  }
  std::vector<double> lam(p.m);
  for (int64_t c = p.m - 1; c >= 0; --c) {
    double s = atb[c];
    for (int64_t l = c + 1; l < p.m; ++l) s -= ata[c * p.m + l] * lam[l];
    lam[c] = s / ata[c * p.m + c];
  }
  for (int64_t j = 0; j < p.n; ++j) {
    if (active[j] == 0) continue;
    double mu = g[j];
    for (int64_t i = 0; i < p.m; ++i) mu -= lam[i] * a[i * p.n + j];
    if (active[j] == 2) continue;
    if (active[j] < 0)
      EXPECT_GE(mu, -1e-5 * scale) << p.name << " lower bound of x" << j + 1;
    else
      EXPECT_LE(mu, 1e-5 * scale) << p.name << " upper bound of x" << j + 1;
  }
}

}  // namespace qor_test
