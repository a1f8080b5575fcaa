// Boundary control of an elliptic equation (see sqp_problems.h): -Laplace
// y = 1 on the unit square by five-point differences times h^2 on the k x k
// interior nodes (mesh h = 1 / (k + 1)), 4 y_r - (neighbours) - h^2 = 0,
// where a neighbour on the edge is that node's control u, the state's
// boundary value. Minimise 0.5 h^2 sum (y - yd)^2 over the interior plus
// the control cost 0.5 alpha h sum u^2 over the edge, yd(s, t) = 1 + s^2,
// alpha = 1e-2, with 0 <= u <= 1.8: the target reaches 2 on the edge s = 1,
// so the controls there hold at their upper bound. Fixed by equal bounds:
// the four corners at 0 (they are in no equation) and, on the edge t = 0,
// the band 0.4 <= s <= 0.6 at 0.5. With state bounds, also 0 <= y <= 1.7
// in the interior, which the target passes near s = 1: a state-constrained
// problem whose active bounds fall on states, not on controls.
//
// Variables: y by rows of the grid from t = h, then the 4k + 4 controls:
// the edge t = 0 and the edge t = 1 (s = 0 .. 1, k + 2 each), the edge s
// = 0 and the edge s = 1 (t = h .. 1 - h, k each); n = k^2 + 4k + 4, m =
// k^2, the controls the decisions. Start: every node at the target, so the
// controls near s = 1, the corners and the fixed band (and, with state
// bounds, the states near s = 1) start outside their bounds.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "problem_frame.h"
#include "sqp_problems.h"

namespace qor_bench {
namespace {

constexpr double kAlpha = 1e-2, kUpper = 1.8, kBand = 0.5, kStateUpper = 1.7;

double target(double s) { return 1 + s * s; }

}  // namespace

BenchProblem boundary_control(int64_t k, bool state_bounds) {
  if (k < 2) throw std::invalid_argument("boundary_control: k must be at least 2");
  const int64_t nodes = k * k, edge = 4 * k + 4;
  BenchProblem p = frame((state_bounds ? "BoundaryState-" : "Boundary-") + std::to_string(k),
                         nodes + edge, nodes);
  const double h = 1.0 / static_cast<double>(k + 1), h2 = h * h;
  // The variable of grid node (I, J), 0 <= I, J <= k + 1 (I along t, J along s).
  auto node = [k, nodes](int64_t I, int64_t J) -> int64_t {
    if (I == 0) return nodes + J;
    if (I == k + 1) return nodes + (k + 2) + J;
    if (J == 0) return nodes + 2 * (k + 2) + (I - 1);
    if (J == k + 1) return nodes + 2 * (k + 2) + k + (I - 1);
    return (I - 1) * k + (J - 1);
  };
  std::vector<double> yd(nodes);
  for (int64_t I = 0; I <= k + 1; ++I)
    for (int64_t J = 0; J <= k + 1; ++J) {
      const int64_t v = node(I, J);
      const double s = h * static_cast<double>(J);
      p.x0[v] = target(s);
      if (v < nodes) {
        yd[v] = target(s);
        if (state_bounds) p.lower[v] = 0, p.upper[v] = kStateUpper;
        continue;
      }
      const bool corner = (I == 0 || I == k + 1) && (J == 0 || J == k + 1);
      const bool band = I == 0 && s >= 0.4 - 1e-12 && s <= 0.6 + 1e-12;
      p.lower[v] = corner ? 0 : band ? kBand : 0;
      p.upper[v] = corner ? 0 : band ? kBand : kUpper;
    }
  for (int64_t v = nodes; v < nodes + edge; ++v) p.decisions.push_back(v);
  for (int64_t I = 1; I <= k; ++I)
    for (int64_t J = 1; J <= k; ++J)
      add_row(p, {node(I, J), node(I - 1, J), node(I, J - 1), node(I, J + 1), node(I + 1, J)});

  const std::vector<int64_t> col = p.jac_col;
  p.objective = [nodes, edge, h, h2, yd](const double* x) {
    double f = 0, u = 0;
    for (int64_t r = 0; r < nodes; ++r) f += (x[r] - yd[r]) * (x[r] - yd[r]);
    for (int64_t j = nodes; j < nodes + edge; ++j) u += x[j] * x[j];
    return 0.5 * h2 * f + 0.5 * kAlpha * h * u;
  };
  p.gradient = [nodes, edge, h, h2, yd](const double* x, double* g) {
    for (int64_t r = 0; r < nodes; ++r) g[r] = h2 * (x[r] - yd[r]);
    for (int64_t j = nodes; j < nodes + edge; ++j) g[j] = kAlpha * h * x[j];
  };
  p.hessian_diagonal = [nodes, edge, h, h2](const double*, double* d) {
    for (int64_t r = 0; r < nodes; ++r) d[r] = h2;
    for (int64_t j = nodes; j < nodes + edge; ++j) d[j] = kAlpha * h;
  };
  // Row r: the node, then its four neighbours.
  p.residuals = [nodes, h2, col](const double* x, double* c) {
    for (int64_t r = 0; r < nodes; ++r) {
      const int64_t* nb = col.data() + 5 * r;
      c[r] = 4 * x[nb[0]] - x[nb[1]] - x[nb[2]] - x[nb[3]] - x[nb[4]] - h2;
    }
  };
  p.jacobian = [nodes](const double*, double* v) {
    for (int64_t r = 0; r < nodes; ++r) {
      v[5 * r] = 4;
      for (int q = 1; q < 5; ++q) v[5 * r + q] = -1;
    }
  };
  return p;
}

}  // namespace qor_bench
