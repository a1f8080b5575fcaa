// The figures of a returned point (see point_measures.h).
#include "sqp/point_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace qor_test {

namespace {
size_t z(int64_t i) { return static_cast<size_t>(i); }
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Relative to the bound, but never below 1e-6: a bound of 100 allows a distance of 1e-4.
constexpr double kOnBound = 1e-6;

// acc := max(acc, v), a NaN on either side staying NaN: no solution.
void raise(double& acc, double v) {
  // std::max(acc, v) alone would return acc for a NaN v and so hide it.
  if (std::isnan(v) || std::isnan(acc)) acc = kNaN;
  else acc = std::max(acc, v);
}

// Whether x_j lies on one of its bounds.
bool on_bound(const TestProblem& p, const double* x, int64_t j) {
  const double lo = p.lower[z(j)], up = p.upper[z(j)];
  return (lo > -kInfBound && x[j] - lo <= kOnBound * std::max(1.0, std::abs(lo))) ||
         (up < kInfBound && up - x[j] <= kOnBound * std::max(1.0, std::abs(up)));
}

}  // namespace

PointMeasures measure_point(const TestProblem& p, const double* x, const double* lambda,
                            const double* lower, const double* upper) {
  PointMeasures r;
  r.f = p.objective(x);
  std::vector<double> c(z(std::max<int64_t>(p.m, 1)), 0.0), v(z(std::max<int64_t>(p.nnz(), 1)));
  if (p.m > 0) {
    p.residuals(x, c.data());
    p.jacobian(x, v.data());
  }
  for (int64_t i = 0; i < p.m; ++i) {
    // Starting at 1 keeps small rows from inflating the figure: a residual of 0.5 counts as 0.05
    // when the largest entry is 10, but stays 0.5 when it is 0.01.
    double big = 1;
    for (int64_t k = p.jac_start[z(i)]; k < p.jac_start[z(i + 1)]; ++k)
      big = std::max(big, std::abs(v[z(k)]));
    raise(r.residual, std::abs(c[z(i)]) / big);
  }
  for (int64_t j = 0; j < p.n; ++j) {
    // A bound that holds gives a value <= 0, which cannot lower r.bounds from its start at 0.
    if (p.lower[z(j)] > -kInfBound) raise(r.bounds, p.lower[z(j)] - x[j]);
    if (p.upper[z(j)] < kInfBound) raise(r.bounds, x[j] - p.upper[z(j)]);
  }
  // Set before the early return, so that an unmeasured stationarity cannot be taken for a perfect
  // 0.
  r.stationarity = kNaN;
  if (lambda == nullptr || p.n == p.m) return r;
  std::vector<double> g(z(p.n));
  p.gradient(x, g.data());
  double scale = 1;
  for (double gj : g) raise(scale, std::abs(gj));
  std::vector<double> dl = g;  // dL/dx = g - J'lambda
  for (int64_t i = 0; i < p.m; ++i)
    for (int64_t k = p.jac_start[z(i)]; k < p.jac_start[z(i + 1)]; ++k)
      dl[z(p.jac_col[z(k)])] -= lambda[i] * v[z(k)];
  r.stationarity = 0;
  for (int64_t j = 0; j < p.n; ++j) {
    // One missing array counts as both missing. A variable on a bound is then skipped, since its
    // dL/dx_j may rightly be nonzero there.
    if (lower == nullptr || upper == nullptr) {
      if (!on_bound(p, x, j)) raise(r.stationarity, std::abs(dl[z(j)]) / scale);
      continue;
    }
    raise(r.stationarity, std::abs(dl[z(j)] - (lower[j] - upper[j])) / scale);
    // A lower[j] of -0.2 adds 0.2 / scale as a candidate. A NaN multiplier could be lost in this
    // max, but the line before has already carried it into the result.
    raise(r.stationarity, std::max({0.0, -lower[j], -upper[j]}) / scale);
  }
  return r;
}

}  // namespace qor_test
