// Generators of the scalable benchmark problems (see sqp_problems.h). The
// Jacobians are built row by row straight into the row-compressed arrays.
#include "sqp_problems.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "problem_frame.h"

namespace qor_bench {

// -Laplace(u) = lambda exp(u) on the unit square, u = 0 on its edges, by
// five-point differences scaled by h^2: 4 u_ij - (neighbours) - h^2 lambda
// exp(u_ij) = 0. Start u = 0; objective 0.
BenchProblem bratu_2d(int64_t k) {
  if (k < 1) throw std::invalid_argument("bratu_2d: k must be at least 1");
  BenchProblem p = frame("Bratu2D-" + std::to_string(k), k * k, k * k);
  const double h = 1.0 / static_cast<double>(k + 1), c = h * h * 6.0;
  for (int64_t i = 0; i < k; ++i)
    for (int64_t j = 0; j < k; ++j) {
      const int64_t r = i * k + j;
      p.jac_col.push_back(r);
      if (i > 0) p.jac_col.push_back(r - k);
      if (j > 0) p.jac_col.push_back(r - 1);
      if (j < k - 1) p.jac_col.push_back(r + 1);
      if (i < k - 1) p.jac_col.push_back(r + k);
      p.jac_start.push_back(static_cast<int64_t>(p.jac_col.size()));
    }
  const std::vector<int64_t> start = p.jac_start, col = p.jac_col;
  p.objective = [](const double*) { return 0.0; };
  const int64_t n = p.n;
  p.gradient = [n](const double*, double* g) {
    for (int64_t j = 0; j < n; ++j) g[j] = 0;
  };
  p.residuals = [start, col, c, n](const double* u, double* r) {
    for (int64_t i = 0; i < n; ++i) {
      double s = 4 * u[i] - c * std::exp(u[i]);
      for (int64_t q = start[i] + 1; q < start[i + 1]; ++q) s -= u[col[q]];
      r[i] = s;
    }
  };
  p.jacobian = [start, c, n](const double* u, double* v) {
    for (int64_t i = 0; i < n; ++i) {
      v[start[i]] = 4 - c * std::exp(u[i]);
      for (int64_t q = start[i] + 1; q < start[i + 1]; ++q) v[q] = -1;
    }
  };
  p.f_opt = 0;
  return p;
}

// A damped pendulum y1' = y2, y2' = -sin(y1) - 0.1 y2 + u over 10 time
// units in t explicit Euler steps from (1, 0), the torque |u| <= 0.3,
// minimising dt * sum(0.5 (y1^2 + y2^2) + 0.05 u^2). Variables per step
// t: u_t, y1_{t+1}, y2_{t+1}; equations per step: the two state updates.
// Start: u = 0 and the states held at the initial state.
BenchProblem optimal_control(int64_t t) {
  if (t < 1) throw std::invalid_argument("optimal_control: t must be at least 1");
  BenchProblem p = frame("Pendulum-" + std::to_string(t), 3 * t, 2 * t);
  const double dt = 10.0 / static_cast<double>(t), y10 = 1.0, y20 = 0.0;
  // The host decides the torques; the states follow from them step by step.
  for (int64_t s = 0; s < t; ++s) p.decisions.push_back(3 * s);
  for (int64_t s = 0; s < t; ++s) {
    p.lower[3 * s] = -0.3;
    p.upper[3 * s] = 0.3;
    p.x0[3 * s + 1] = y10;
    p.x0[3 * s + 2] = y20;
    if (s == 0) {
      add_row(p, {1});
      add_row(p, {0, 2});
    } else {
      const int64_t a = 3 * (s - 1) + 1, b = 3 * (s - 1) + 2;
      add_row(p, {a, b, 3 * s + 1});
      add_row(p, {a, b, 3 * s, 3 * s + 2});
    }
  }
  p.objective = [t, dt](const double* x) {
    double f = 0;
    for (int64_t s = 0; s < t; ++s)
      f += 0.5 * (x[3 * s + 1] * x[3 * s + 1] + x[3 * s + 2] * x[3 * s + 2]) +
           0.05 * x[3 * s] * x[3 * s];
    return dt * f;
  };
  p.gradient = [t, dt](const double* x, double* g) {
    for (int64_t s = 0; s < t; ++s) {
      g[3 * s] = dt * 0.1 * x[3 * s];
      g[3 * s + 1] = dt * x[3 * s + 1];
      g[3 * s + 2] = dt * x[3 * s + 2];
    }
  };
  p.hessian_diagonal = [t, dt](const double*, double* h) {
    for (int64_t s = 0; s < t; ++s) {
      h[3 * s] = dt * 0.1;
      h[3 * s + 1] = h[3 * s + 2] = dt;
    }
  };
  p.residuals = [t, dt, y10, y20](const double* x, double* c) {
    for (int64_t s = 0; s < t; ++s) {
      const double y1 = s == 0 ? y10 : x[3 * s - 2], y2 = s == 0 ? y20 : x[3 * s - 1];
      c[2 * s] = x[3 * s + 1] - y1 - dt * y2;
      c[2 * s + 1] = x[3 * s + 2] - y2 - dt * (-std::sin(y1) - 0.1 * y2 + x[3 * s]);
    }
  };
  p.jacobian = [t, dt](const double* x, double* v) {
    v[0] = 1;
    v[1] = -dt;
    v[2] = 1;
    int64_t q = 3;
    for (int64_t s = 1; s < t; ++s) {
      const double y1 = x[3 * s - 2];
      v[q++] = -1;
      v[q++] = -dt;
      v[q++] = 1;
      v[q++] = dt * std::cos(y1);
      v[q++] = -1 + 0.1 * dt;
      v[q++] = -dt;
      v[q++] = 1;
    }
  };
  return p;
}

// A binary column of s trays (numbered from the top), relative volatility
// 2, constant molar overflow, a saturated-liquid feed of 1 at mole fraction
// 0.5 onto tray s/2, a total condenser above tray 1 and a reboiler below
// tray s. Variables: x_1..x_s, y_1..y_s, x_B, y_B, the reflux L, the
// boil-up V and the distillate D. Equations: the equilibrium on every tray
// and in the reboiler, the light-component balance of every tray and of
// the reboiler, and D = V - L. Objective: V, with the purity bounds
// y_1 >= 0.95 and x_B <= 0.05; two degrees of freedom.
BenchProblem tray_column(int64_t s) {
  if (s < 12) throw std::invalid_argument("tray_column: s must be at least 12");
  BenchProblem p = frame("Column-" + std::to_string(s), 2 * s + 5, 2 * s + 3);
  constexpr double kAlpha = 2.0, kF = 1.0, kZ = 0.5;
  const int64_t xb = 2 * s, yb = 2 * s + 1, il = 2 * s + 2, iv = 2 * s + 3, id = 2 * s + 4;
  const int64_t feed = s / 2;  // 0-based feed tray
  auto y_of = [](double x) { return kAlpha * x / (1 + (kAlpha - 1) * x); };
  for (int64_t i = 0; i < s; ++i) {
    p.lower[i] = p.lower[s + i] = 0;
    p.upper[i] = p.upper[s + i] = 1;
    p.x0[i] = 0.95 - 0.9 * static_cast<double>(i) / static_cast<double>(s);
    p.x0[s + i] = y_of(p.x0[i]);
  }
  p.lower[s] = 0.95;  // y_1: distillate purity
  p.lower[xb] = 0;
  p.upper[xb] = 0.05;  // bottoms purity
  p.lower[yb] = 0;
  p.upper[yb] = 1;
  p.lower[il] = 0;
  p.upper[il] = 50;
  p.lower[iv] = 0.1;
  p.upper[iv] = 50;
  p.lower[id] = 0.01;
  p.upper[id] = 0.99;
  p.x0[xb] = 0.05;
  p.x0[yb] = y_of(0.05);
  p.x0[il] = 0.9;  // reflux ratio 1.8, just above its minimum 1.7
  p.x0[iv] = 1.4;
  p.x0[id] = 0.5;
  p.decisions = {il, iv};  // the distillate follows from the total balance

  for (int64_t i = 0; i < s; ++i) add_row(p, {i, s + i});
  add_row(p, {xb, yb});
  add_row(p, {s, s + 1, 0, il, iv});  // tray 1: reflux at y_1
  for (int64_t i = 1; i < s; ++i) add_row(p, {i - 1, i + 1 < s ? s + i + 1 : yb, i, s + i, il, iv});
  add_row(p, {s - 1, yb, xb, il, iv});
  add_row(p, {id, iv, il});

  // Liquid leaving tray i (0-based): the reflux, plus the feed from the feed tray down.
  auto lout = [feed](double l, int64_t i) { return i >= feed ? l + kF : l; };
  p.objective = [iv](const double* x) { return x[iv]; };
  const int64_t n = p.n;
  p.gradient = [n, iv](const double*, double* g) {
    for (int64_t j = 0; j < n; ++j) g[j] = 0;
    g[iv] = 1;
  };
  p.residuals = [=](const double* x, double* c) {
    const double l = x[il], v = x[iv];
    for (int64_t i = 0; i < s; ++i) c[i] = x[s + i] * (1 + (kAlpha - 1) * x[i]) - kAlpha * x[i];
    c[s] = x[yb] * (1 + (kAlpha - 1) * x[xb]) - kAlpha * x[xb];
    for (int64_t i = 0; i < s; ++i) {
      const double xin = i == 0 ? x[s] : x[i - 1], lin = i == 0 ? l : lout(l, i - 1);
      const double ybelow = i + 1 < s ? x[s + i + 1] : x[yb];
      c[s + 1 + i] = lin * xin + v * ybelow + (i == feed ? kF * kZ : 0.0) - lout(l, i) * x[i] -
                     v * x[s + i];
    }
    c[2 * s + 1] = lout(l, s - 1) * x[s - 1] - v * x[yb] - (l + kF - v) * x[xb];
    c[2 * s + 2] = x[id] - v + l;
  };
  p.jacobian = [=](const double* x, double* jv) {
    const double l = x[il], v = x[iv];
    int64_t q = 0;
    for (int64_t i = 0; i < s; ++i) {
      jv[q++] = x[s + i] * (kAlpha - 1) - kAlpha;
      jv[q++] = 1 + (kAlpha - 1) * x[i];
    }
    jv[q++] = x[yb] * (kAlpha - 1) - kAlpha;
    jv[q++] = 1 + (kAlpha - 1) * x[xb];
    // Tray 1: l y_1 + v y_2 - lout x_1 - v y_1.
    jv[q++] = l - v;
    jv[q++] = v;
    jv[q++] = -lout(l, 0);
    jv[q++] = x[s] - x[0];
    jv[q++] = x[s + 1] - x[s];
    for (int64_t i = 1; i < s; ++i) {
      const double ybelow = i + 1 < s ? x[s + i + 1] : x[yb];
      jv[q++] = lout(l, i - 1);
      jv[q++] = v;
      jv[q++] = -lout(l, i);
      jv[q++] = -v;
      jv[q++] = x[i - 1] - x[i];
      jv[q++] = ybelow - x[s + i];
    }
    jv[q++] = lout(l, s - 1);
    jv[q++] = -v;
    jv[q++] = -(l + kF - v);
    jv[q++] = x[s - 1] - x[xb];
    jv[q++] = -x[yb] + x[xb];
    jv[q++] = 1;
    jv[q++] = -1;
    jv[q++] = 1;
  };
  return p;
}

// A network of k mixing nodes in a row. Node i receives the main stream of
// node i-1, the bypass of node i-2 and a side feed (node 1 also the main
// feed of 100), and sends 60 % of what it receives to node i+1, 30 % to
// node i+2 and draws 10 % off; streams past the last node leave. Every
// stream's flow and every node's and feed's light-component fraction is
// measured (reproducible noise of 2 % on the flows and 0.01 on the
// fractions); the reconciled values minimise the weighted squared
// adjustments under each node's total and component balances, a node's
// outlets at the node's fraction. Variables: 4k + 1 flows, k node
// fractions, k + 1 feed fractions; start at the measurements.
BenchProblem reconciliation(int64_t k) {
  if (k < 2) throw std::invalid_argument("reconciliation: k must be at least 2");
  struct Stream {
    int64_t from, to, comp;  // node or -1; the variable of its fraction
  };
  const int64_t ns = 4 * k + 1, n = ns + 2 * k + 1;
  BenchProblem p = frame("Reconcile-" + std::to_string(k), n, 2 * k);
  auto node_comp = [ns](int64_t i) { return ns + i; };
  auto feed_comp = [ns, k](int64_t j) { return ns + k + j; };  // j = 0 main, i + 1 side
  std::vector<Stream> st;
  st.push_back({-1, 0, feed_comp(0)});
  for (int64_t i = 0; i < k; ++i) st.push_back({-1, i, feed_comp(i + 1)});
  for (int64_t i = 0; i < k; ++i) st.push_back({i, i + 1 < k ? i + 1 : -1, node_comp(i)});
  for (int64_t i = 0; i < k; ++i) st.push_back({i, i + 2 < k ? i + 2 : -1, node_comp(i)});
  for (int64_t i = 0; i < k; ++i) st.push_back({i, -1, node_comp(i)});

  // True values node by node, then the measurements.
  std::vector<double> truth(n, 0.0);
  truth[0] = 100;
  truth[feed_comp(0)] = 0.5;
  for (int64_t i = 0; i < k; ++i) {
    truth[1 + i] = 10 + static_cast<double>(i % 5);
    truth[feed_comp(i + 1)] = 0.2 + 0.06 * static_cast<double>((7 * i) % 10);
  }
  std::vector<double> inflow(k, 0.0), inlight(k, 0.0);
  for (int64_t i = 0; i < k; ++i) {
    for (int64_t s = 0; s < ns; ++s)
      if (st[s].to == i && st[s].from < i) {
        inflow[i] += truth[s];
        inlight[i] += truth[s] * truth[st[s].comp];
      }
    truth[node_comp(i)] = inlight[i] / inflow[i];
    truth[1 + k + i] = 0.6 * inflow[i];
    truth[1 + 2 * k + i] = 0.3 * inflow[i];
    truth[1 + 3 * k + i] = 0.1 * inflow[i];
    // The outlets reach later nodes only, so their totals are complete in order.
  }
  std::vector<double> meas(n), weight(n);
  uint64_t seed = 12345;
  auto noise = [&seed]() {  // uniform in [-1, 1], reproducible
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53) * 2 - 1;
  };
  for (int64_t j = 0; j < n; ++j) {
    if (j < ns) {
      meas[j] = truth[j] * (1 + 0.02 * noise());
      const double sigma = 0.02 * truth[j];
      weight[j] = 1 / (sigma * sigma);
      p.lower[j] = 0;
    } else {
      meas[j] = std::min(1.0, std::max(0.0, truth[j] + 0.01 * noise()));
      weight[j] = 1 / (0.01 * 0.01);
      p.lower[j] = 0;
      p.upper[j] = 1;
    }
    p.x0[j] = meas[j];
  }

  // Rows 2i (total) and 2i+1 (light component) of node i.
  std::vector<std::vector<int64_t>> in(k), out(k);
  for (int64_t s = 0; s < ns; ++s) {
    if (st[s].to >= 0) in[st[s].to].push_back(s);
    if (st[s].from >= 0) out[st[s].from].push_back(s);
  }
  for (int64_t i = 0; i < k; ++i) {
    for (int64_t s : in[i]) p.jac_col.push_back(s);
    for (int64_t s : out[i]) p.jac_col.push_back(s);
    p.jac_start.push_back(static_cast<int64_t>(p.jac_col.size()));
    for (int64_t s : in[i]) {
      p.jac_col.push_back(s);
      p.jac_col.push_back(st[s].comp);
    }
    for (int64_t s : out[i]) p.jac_col.push_back(s);
    p.jac_col.push_back(node_comp(i));
    p.jac_start.push_back(static_cast<int64_t>(p.jac_col.size()));
  }
  p.objective = [meas, weight, n](const double* x) {
    double f = 0;
    for (int64_t j = 0; j < n; ++j) f += 0.5 * weight[j] * (x[j] - meas[j]) * (x[j] - meas[j]);
    return f;
  };
  p.gradient = [meas, weight, n](const double* x, double* g) {
    for (int64_t j = 0; j < n; ++j) g[j] = weight[j] * (x[j] - meas[j]);
  };
  p.hessian_diagonal = [weight, n](const double*, double* h) {
    for (int64_t j = 0; j < n; ++j) h[j] = weight[j];
  };
  p.residuals = [in, out, st, k, node_comp](const double* x, double* c) {
    for (int64_t i = 0; i < k; ++i) {
      double tot = 0, light = 0, outsum = 0;
      for (int64_t s : in[i]) {
        tot += x[s];
        light += x[s] * x[st[s].comp];
      }
      for (int64_t s : out[i]) outsum += x[s];
      c[2 * i] = tot - outsum;
      c[2 * i + 1] = light - x[node_comp(i)] * outsum;
    }
  };
  p.jacobian = [in, out, st, k, node_comp](const double* x, double* v) {
    int64_t q = 0;
    for (int64_t i = 0; i < k; ++i) {
      for (size_t a = 0; a < in[i].size(); ++a) v[q++] = 1;
      for (size_t a = 0; a < out[i].size(); ++a) v[q++] = -1;
      double outsum = 0;
      for (int64_t s : out[i]) outsum += x[s];
      for (int64_t s : in[i]) {
        v[q++] = x[st[s].comp];
        v[q++] = x[s];
      }
      for (size_t a = 0; a < out[i].size(); ++a) v[q++] = -x[node_comp(i)];
      v[q++] = -outsum;
    }
  };
  return p;
}

}  // namespace qor_bench
