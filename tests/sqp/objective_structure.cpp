// Probes of a test problem's objective (see objective_structure.h).
#include "sqp/objective_structure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qor_test {

namespace {

size_t z(int64_t i) { return static_cast<size_t>(i); }

// The start moved onto the bounds, and two points near it inside them.
std::vector<std::vector<double>> probe_points(const TestProblem& p) {
  std::vector<double> x0 = p.x0;
  // Clamping needs lower <= upper for each variable, which check_well_formed expects of a problem.
  for (int64_t j = 0; j < p.n; ++j)
    x0[z(j)] = std::clamp(x0[z(j)], p.lower[z(j)], p.upper[z(j)]);
  std::vector<std::vector<double>> points{x0};
  // The seed is fixed, so every call for the same problem returns the same three points and
  // objective_hessian_rows probes where objective_variables did.
  uint64_t seed = 2024;
  for (int k = 0; k < 2; ++k) {
    std::vector<double> x = x0;
    for (int64_t j = 0; j < p.n; ++j) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      // The top 53 bits fit a double exactly, so r lies in [-1, 1); seed >> 11 = 2^52 gives r = 0.
      const double r = static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53) * 2 - 1;
      x[z(j)] = std::clamp(x[z(j)] + 1e-3 * r * (1 + std::abs(x[z(j)])), p.lower[z(j)],
                           p.upper[z(j)]);
    }
    points.push_back(x);
  }
  return points;
}

// A step of x_j that stays inside its bounds where they leave room.
double probe_step(const TestProblem& p, int64_t j, double xj) {
  const double h = 1e-4 * (1 + std::abs(xj));
  // With xj = 1 on an upper bound of 1, h is 2e-4 and the step becomes -2e-4.
  return xj + h <= p.upper[z(j)] ? h : -h;
}

}  // namespace

std::vector<int64_t> objective_variables(const TestProblem& p) {
  std::vector<bool> used(z(p.n), false);
  std::vector<double> g(z(p.n));
  // Marks add up over the points, so an entry that happens to vanish at one of them can still be
  // found at another.
  for (const auto& x : probe_points(p)) {
    p.gradient(x.data(), g.data());
    for (int64_t j = 0; j < p.n; ++j)
      if (g[z(j)] != 0) used[z(j)] = true;
  }
  std::vector<int64_t> vars;
  for (int64_t j = 0; j < p.n; ++j)
    if (used[z(j)]) vars.push_back(j);
  return vars;
}

std::vector<std::vector<int64_t>> objective_hessian_rows(const TestProblem& p) {
  std::vector<std::vector<int64_t>> rows(z(p.n));
  // The diagonal goes in first, so even a variable the objective does not use has a nonempty list,
  // also on the early return.
  for (int64_t j = 0; j < p.n; ++j) rows[z(j)].push_back(j);
  const std::vector<int64_t> vars = objective_variables(p);
  if (static_cast<int64_t>(vars.size()) > kHessianProbeLimit) return rows;
  std::vector<double> g0(z(p.n)), g1(z(p.n));
  for (auto x : probe_points(p)) {
    p.gradient(x.data(), g0.data());
    for (int64_t j : vars) {
      const double xj = x[z(j)];
      x[z(j)] = xj + probe_step(p, j, xj);
      p.gradient(x.data(), g1.data());
      // Putting back the saved value, not subtracting the step, avoids rounding drift; g0 stays
      // the exact reference for the next j.
      x[z(j)] = xj;
      for (int64_t k : vars)
        if (k != j && g1[z(k)] != g0[z(k)]) rows[z(j)].push_back(k);
    }
  }
  // Several points may add the same k, and unique drops only adjacent repeats, hence the sort.
  for (auto& r : rows) {
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
  }
  return rows;
}

void differenced_hessian_diagonal(const TestProblem& p, const std::vector<int64_t>& vars,
                                  const double* x, double* h) {
  std::fill(h, h + p.n, 0.0);
  std::vector<double> xs(x, x + p.n);
  const double f0 = p.objective(xs.data());
  for (int64_t j : vars) {
    // The step that balances truncation against rounding in a second difference.
    const double step = 1.2e-4 * (1 + std::abs(x[j]));
    xs[z(j)] = x[j] + step;
    const double fp = p.objective(xs.data());
    xs[z(j)] = x[j] - step;
    const double fm = p.objective(xs.data());
    xs[z(j)] = x[j];
    // For f = x^2 at x_j = 1 the step is 2.4e-4 and the numerator 2 * step^2, which gives 2 up to
    // rounding.
    h[j] = (fp + fm - 2 * f0) / (step * step);
  }
}

}  // namespace qor_test
