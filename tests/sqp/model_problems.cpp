// The model problems (see model_problems.h).
#include "sqp/model_problems.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor_test {

namespace {

constexpr double kInf = kInfBound;
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
size_t z(int64_t i) { return static_cast<size_t>(i); }

TestProblem frame(std::string name, int64_t n, int64_t m) {
  TestProblem p;
  p.name = std::move(name);
  p.n = n;
  p.m = m;
  p.x0.assign(z(n), 0.0);
  p.lower.assign(z(n), -kInf);
  p.upper.assign(z(n), kInf);
  return p;
}

// A square system: no objective.
void no_objective(TestProblem& p) {
  const int64_t n = p.n;
  p.objective = [](const double*) { return 0.0; };
  p.gradient = [n](const double*, double* g) { std::fill(g, g + n, 0.0); };
  p.f_opt = 0;
}

// x^2 + y^2 + z^2 = 14, xy = 2, y + z = 5, each equation times `unit`.
// From (0.5, 2.5, 2.5) Newton's method reaches (1, 2, 3); the other real
// root is near (0.616, 3.249, 1.751).
TestProblem cubic(std::string name, double unit) {
  TestProblem p = frame(std::move(name), 3, 3);
  p.x0 = {0.5, 2.5, 2.5};
  set_pattern(p, {{0, 1, 2}, {0, 1}, {1, 2}});
  no_objective(p);
  p.residuals = [unit](const double* x, double* c) {
    c[0] = unit * (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] - 14);
    c[1] = unit * (x[0] * x[1] - 2);
    c[2] = unit * (x[1] + x[2] - 5);
  };
  p.jacobian = [unit](const double* x, double* v) {
    v[0] = unit * 2 * x[0], v[1] = unit * 2 * x[1], v[2] = unit * 2 * x[2];
    v[3] = unit * x[1], v[4] = unit * x[0];
    v[5] = unit, v[6] = unit;
  };
  p.x_opt = {1, 2, 3};
  return p;
}

// The valve network's data, SI units: the pump's head at full speed and its
// loss coefficient (Pa, Pa/(kg/s)^2), the pipes' loss coefficients, the
// sink's pressure, the valves' flow coefficients (kg/s per sqrt(Pa)), the
// two demands (kg/s), the price of electricity ($/J), the density
// (kg/m3), the pump's efficiency and the value of the product ($/kg).
namespace valve {
constexpr double kPmax = 1.5e6, kA = 200, kHeader = 100, kOutlet = 50, kPs = 5e5;
constexpr double kCv[3] = {0.02, 0.03, 0.03}, kDemand[2] = {12, 8};
constexpr double kPrice = 0.1 / 3.6e6, kRho = 1000, kEta = 0.75, kValue = 2.8e-5;
constexpr double kC = kPrice / (kRho * kEta);  // $ per (kg/s) Pa s
}  // namespace valve

}  // namespace

TestProblem cubic_system() { return cubic("Cubic", 1.0); }
TestProblem cubic_system_large_units() { return cubic("CubicScaled", 1e5); }

// A pump of speed s (its head s^2 Pmax - a Q^2) feeds a header pipe to node
// A; three valves in parallel lead from A to the collector B, from which a
// pipe leads to the sink at Ps. Pipes lose k Q^2; a valve passes
// q = Cv x sqrt(PA - PB). The first two branches must deliver at least
// their demands; the third's flow is a product of value v3 per kg. The
// cost is the pump's electric power at price ce, c Q (P0 - Ps) with
// c = ce / (rho eta). Variables: s, P0, PA, PB, Q, q1..q3, x1..x3; the
// decisions s and x1..x3.
//
// At the optimum the valve of the first branch is wide open and its flow
// at its demand, which fixes PA - PB = (d1 / Cv1)^2; the second branch is
// at its demand; the product flow satisfies c (3 (kA + kB) Q^2 + PA - PB)
// = v3.
TestProblem valve_network() {
  using namespace valve;
  enum { S, P0, PA, PB, Q, Q1, Q2, Q3, X1, X2, X3 };
  TestProblem p = frame("Valves", 11, 7);
  p.x0 = {1.0, 1.0e6, 9e5, 6e5, 30, 12, 8, 10, 0.8, 0.5, 0.5};
  p.lower = {0.5, 1e5, 7.5e5, kPs, 0, kDemand[0], kDemand[1], 0, 0, 0, 0};
  p.upper = {1.2, 3e6, 3e6, 7e5, 200, 100, 100, 100, 1, 1, 1};
  p.decisions = {S, X1, X2, X3};
  set_pattern(p, {{S, P0, Q},
                  {P0, PA, Q},
                  {PB, Q},
                  {Q, Q1, Q2, Q3},
                  {PA, PB, Q1, X1},
                  {PA, PB, Q2, X2},
                  {PA, PB, Q3, X3}});
  p.objective = [](const double* x) { return kC * x[Q] * (x[P0] - kPs) - kValue * x[Q3]; };
  p.gradient = [](const double* x, double* g) {
    std::fill(g, g + 11, 0.0);
    g[P0] = kC * x[Q];
    g[Q] = kC * (x[P0] - kPs);
    g[Q3] = -kValue;
  };
  p.hessian_diagonal = [](const double*, double* h) { std::fill(h, h + 11, 0.0); };
  // The bounds keep PA - PB >= 5e4 Pa; a point outside them still evaluates.
  auto drop = [](const double* x) { return std::max(x[PA] - x[PB], 1.0); };
  p.residuals = [drop](const double* x, double* c) {
    c[0] = x[P0] - x[S] * x[S] * kPmax + kA * x[Q] * x[Q];
    c[1] = x[P0] - x[PA] - kHeader * x[Q] * x[Q];
    c[2] = x[PB] - kPs - kOutlet * x[Q] * x[Q];
    c[3] = x[Q] - x[Q1] - x[Q2] - x[Q3];
    const double r = std::sqrt(drop(x));
    for (int i = 0; i < 3; ++i) c[4 + i] = x[Q1 + i] - kCv[i] * x[X1 + i] * r;
  };
  p.jacobian = [drop](const double* x, double* v) {
    v[0] = -2 * x[S] * kPmax, v[1] = 1, v[2] = 2 * kA * x[Q];
    v[3] = 1, v[4] = -1, v[5] = -2 * kHeader * x[Q];
    v[6] = 1, v[7] = -2 * kOutlet * x[Q];
    v[8] = 1, v[9] = -1, v[10] = -1, v[11] = -1;
    const double r = std::sqrt(drop(x));
    for (int i = 0; i < 3; ++i) {
      const double dr = kCv[i] * x[X1 + i] / (2 * r);
      double* row = v + 12 + 4 * i;
      row[0] = -dr, row[1] = dr, row[2] = 1, row[3] = -kCv[i] * r;
    }
  };
  const double dp = (kDemand[0] / kCv[0]) * (kDemand[0] / kCv[0]);
  const double q2 = (kValue / kC - dp) / (3 * (kHeader + kOutlet));
  const double q = std::sqrt(q2), r = std::sqrt(dp);
  const double pb = kPs + kOutlet * q2, pa = pb + dp, p0 = pa + kHeader * q2;
  const double q3 = q - kDemand[0] - kDemand[1];
  p.x_opt = {std::sqrt((p0 + kA * q2) / kPmax), p0, pa, pb, q, kDemand[0], kDemand[1], q3,
             1.0, kDemand[1] / (kCv[1] * r), q3 / (kCv[2] * r)};
  p.f_opt = p.objective(p.x_opt.data());
  return p;
}

// f = sum_{i < n-1} 100 (x_i^2 - x_{i+1})^2 + (x_i - 1)^2, under m =
// max(1, n / 100) equations spread along the chain, equation k on
// x_j, x_{j+1}, x_{j+2} with j = k ((n - 2) / m):
//   x_j x_{j+1} + x_{j+2}^2 - 3 - 0.5 sin(x_{j+1} - x_j) = 0.
// Start: -1.2 at even positions, 1 at odd ones.
TestProblem chained_valley(int64_t n) {
  if (n < 3) throw std::invalid_argument("chained_valley: n must be at least 3");
  const int64_t m = std::max<int64_t>(1, n / 100), gap = (n - 2) / m;
  TestProblem p = frame("Chained-" + std::to_string(n), n, m);
  for (int64_t j = 0; j < n; ++j) p.x0[z(j)] = j % 2 == 0 ? -1.2 : 1.0;
  std::vector<std::vector<int64_t>> rows;
  std::vector<int64_t> first;
  for (int64_t k = 0; k < m; ++k) {
    first.push_back(k * gap);
    rows.push_back({k * gap, k * gap + 1, k * gap + 2});
  }
  set_pattern(p, rows);
  p.objective = [n](const double* x) {
    double f = 0;
    for (int64_t i = 0; i + 1 < n; ++i) {
      const double a = x[i] * x[i] - x[i + 1], b = x[i] - 1;
      f += 100 * a * a + b * b;
    }
    return f;
  };
  p.gradient = [n](const double* x, double* g) {
    std::fill(g, g + n, 0.0);
    for (int64_t i = 0; i + 1 < n; ++i) {
      const double a = x[i] * x[i] - x[i + 1];
      g[i] += 400 * x[i] * a + 2 * (x[i] - 1);
      g[i + 1] -= 200 * a;
    }
  };
  p.hessian_diagonal = [n](const double* x, double* h) {
    std::fill(h, h + n, 0.0);
    for (int64_t i = 0; i + 1 < n; ++i) {
      h[i] += 1200 * x[i] * x[i] - 400 * x[i + 1] + 2;
      h[i + 1] += 200;
    }
  };
  p.residuals = [first](const double* x, double* c) {
    for (size_t k = 0; k < first.size(); ++k) {
      const double* y = x + first[k];
      c[k] = y[0] * y[1] + y[2] * y[2] - 3 - 0.5 * std::sin(y[1] - y[0]);
    }
  };
  p.jacobian = [first](const double* x, double* v) {
    for (size_t k = 0; k < first.size(); ++k) {
      const double* y = x + first[k];
      const double s = 0.5 * std::cos(y[1] - y[0]);
      v[3 * k] = y[1] + s, v[3 * k + 1] = y[0] - s, v[3 * k + 2] = 2 * y[2];
    }
  };
  p.f_opt = kUnknown;
  return p;
}

// On the k x k interior nodes of the unit square, mesh h = 1 / (k + 1):
// the five-point equation times h^2, 4 y_r - (neighbours) - h^2 u_r = 0
// (the edges at y = 0); minimise 0.5 h^2 sum (y - yd)^2 + 0.5 alpha h^2
// sum u^2 with yd(s, t) = sin(pi s) sin(pi t), alpha = 1e-3 and
// -1 <= u <= 10, which holds the control at its upper bound in the middle.
// Variables: y by rows of the grid, then u; start at zero.
TestProblem elliptic_control(int64_t k) {
  if (k < 1) throw std::invalid_argument("elliptic_control: k must be at least 1");
  const int64_t nodes = k * k;
  TestProblem p = frame("Control2D-" + std::to_string(k), 2 * nodes, nodes);
  const double h = 1.0 / static_cast<double>(k + 1), h2 = h * h, alpha = 1e-3;
  std::vector<double> target(z(nodes));
  const double pi = std::acos(-1.0);
  std::vector<std::vector<int64_t>> rows;
  for (int64_t i = 0; i < k; ++i)
    for (int64_t j = 0; j < k; ++j) {
      const int64_t r = i * k + j;
      target[z(r)] = std::sin(pi * h * static_cast<double>(i + 1)) *
                     std::sin(pi * h * static_cast<double>(j + 1));
      std::vector<int64_t> row{r};
      if (i > 0) row.push_back(r - k);
      if (j > 0) row.push_back(r - 1);
      if (j < k - 1) row.push_back(r + 1);
      if (i < k - 1) row.push_back(r + k);
      row.push_back(nodes + r);
      rows.push_back(row);
      p.lower[z(nodes + r)] = -1;
      p.upper[z(nodes + r)] = 10;
      p.decisions.push_back(nodes + r);
    }
  set_pattern(p, rows);
  const std::vector<int64_t> start = p.jac_start, col = p.jac_col;
  p.objective = [nodes, h2, alpha, target](const double* x) {
    double f = 0;
    for (int64_t r = 0; r < nodes; ++r) {
      const double d = x[r] - target[z(r)], u = x[nodes + r];
      f += 0.5 * h2 * (d * d + alpha * u * u);
    }
    return f;
  };
  p.gradient = [nodes, h2, alpha, target](const double* x, double* g) {
    for (int64_t r = 0; r < nodes; ++r) {
      g[r] = h2 * (x[r] - target[z(r)]);
      g[nodes + r] = h2 * alpha * x[nodes + r];
    }
  };
  p.hessian_diagonal = [nodes, h2, alpha](const double*, double* d) {
    for (int64_t r = 0; r < nodes; ++r) d[r] = h2, d[nodes + r] = h2 * alpha;
  };
  // Row r: y_r first, then the neighbours, then u_r last.
  p.residuals = [nodes, h2, start, col](const double* x, double* c) {
    for (int64_t r = 0; r < nodes; ++r) {
      double s = 4 * x[r] - h2 * x[nodes + r];
      for (int64_t q = start[z(r)] + 1; q + 1 < start[z(r + 1)]; ++q) s -= x[col[z(q)]];
      c[r] = s;
    }
  };
  p.jacobian = [nodes, h2, start](const double*, double* v) {
    for (int64_t r = 0; r < nodes; ++r) {
      v[start[z(r)]] = 4;
      for (int64_t q = start[z(r)] + 1; q + 1 < start[z(r + 1)]; ++q) v[q] = -1;
      v[start[z(r + 1)] - 1] = -h2;
    }
  };
  p.f_opt = kUnknown;
  return p;
}

// Feeds F1..F3 (t/h, 0..10) of qualities q1..q3, fixed by equal bounds at
// 88, 94 and 100, blend into the product P, fixed at 12 t/h, of quality Q
// in [93, 97]; qualities blend by the index e(q) = exp(q / 40):
//   F1 + F2 + F3 - P = 0,   F1 e(q1) + F2 e(q2) + F3 e(q3) - P e(Q) = 0.
// Minimise the feeds' cost sum c_i F_i + 0.1 F_i^2 with c = (1, 2, 5) $/t.
// Variables F1, F2, F3, q1, q2, q3, P, Q; the decisions F2, F3, the
// qualities and P. Start: F = (4, 4, 11), q3 at 98, P at 11, Q at 95 (F3,
// q3 and P outside their bounds). At the optimum Q is at its lower bound
// and every F_i = 5 (lambda + mu e(q_i) - c_i) inside its bounds, with
// lambda and mu from the two equations.
TestProblem blend() {
  TestProblem p = frame("Blend", 8, 2);
  p.x0 = {4, 4, 11, 88, 94, 98, 11, 95};
  p.lower = {0, 0, 0, 88, 94, 100, 12, 93};
  p.upper = {10, 10, 10, 88, 94, 100, 12, 97};
  p.decisions = {1, 2, 3, 4, 5, 6};
  set_pattern(p, {{0, 1, 2, 6}, {0, 1, 2, 3, 4, 5, 6, 7}});
  static constexpr double kCost[3] = {1, 2, 5};
  p.objective = [](const double* x) {
    double f = 0;
    for (int i = 0; i < 3; ++i) f += kCost[i] * x[i] + 0.1 * x[i] * x[i];
    return f;
  };
  p.gradient = [](const double* x, double* g) {
    std::fill(g, g + 8, 0.0);
    for (int i = 0; i < 3; ++i) g[i] = kCost[i] + 0.2 * x[i];
  };
  p.hessian_diagonal = [](const double*, double* h) {
    std::fill(h, h + 8, 0.0);
    for (int i = 0; i < 3; ++i) h[i] = 0.2;
  };
  auto index = [](double q) { return std::exp(q / 40); };
  p.residuals = [index](const double* x, double* c) {
    c[0] = x[0] + x[1] + x[2] - x[6];
    c[1] = -x[6] * index(x[7]);
    for (int i = 0; i < 3; ++i) c[1] += x[i] * index(x[3 + i]);
  };
  p.jacobian = [index](const double* x, double* v) {
    v[0] = v[1] = v[2] = 1, v[3] = -1;
    for (int i = 0; i < 3; ++i) {
      v[4 + i] = index(x[3 + i]);
      v[7 + i] = x[i] * index(x[3 + i]) / 40;
    }
    v[10] = -index(x[7]);
    v[11] = -x[6] * index(x[7]) / 40;
  };
  p.x_opt = {3.72861112481496, 6.89291217409466, 1.37847670109026, 88, 94, 100, 12, 93};
  p.f_opt = 30.7383166959881;
  return p;
}

std::vector<TestProblem> model_problems() {
  return {cubic_system(), cubic_system_large_units(), valve_network(), chained_valley(12),
          elliptic_control(4), blend()};
}

}  // namespace qor_test
