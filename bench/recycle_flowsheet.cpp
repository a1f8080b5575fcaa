// A flowsheet with a recycle (see sqp_problems.h): a feed of A 99 and B 1
// kmol/h meets the recycle in a mixer and passes t stirred tanks in series,
// where A -> B at the first-order rate k(T) c x_A V, k(T) = exp(2000 (1/350
// - 1/T)) per hour, the total concentration c = 10 kmol/m3 (the reaction
// keeps the moles, so every tank's outlet has the mole fraction x_A = a /
// (a + b) of its component flows a, b). The tanks hold 15 m3 together, their
// volumes falling linearly along the train, the first twice the last. A
// separator sends 90 % of the A and 5 % of the B to its top and the rest
// to the product; a splitter purges the fraction phi of the top and
// recycles the rest.
//
// Decided: the t temperatures (300-400 K) and the purge fraction (0.01 -
// 0.5). Cost in $/h: heating 0.05 V_i (T_i - 300)^2 per tank (V_i in m3; it
// grows with the square of the lift above the feed's 300 K, as the grade of
// the heating medium rises with it) less 100 $/kmol of B in the product.
// The product's purity B / (A + B) must be at least 0.95, written as the
// equation 0.05 pB - 0.95 pA - s = 0 with the slack s >= 0 (kmol/h). The
// conversion beyond the purity is worth far less than its heating, so the
// purity bound is active at the optimum; the temperatures settle inside
// their bounds (about 355-369 K for 5 tanks, 353 K for many), each tank's
// marginal heating matching its share of the conversion; nothing builds up
// in the loop, so the purge only loses material and sits at its lower bound.
//
// Variables: a_0, b_0 (the mixer's outlet); per tank T_i, a_i, b_i; then
// the top tA, tB, the product pA, pB, the recycle rA, rB, the purge wA, wB,
// phi and s: n = 3t + 12. Equations: the mixer's two balances, two per
// tank, the separator's four, the splitter's four and the purity: m = 2t +
// 11. Start: one sequential pass with the recycle torn (its guess zero),
// every tank at 350 K, phi = 0.1, the slack the pass's excess of B over the
// purity (at least 0): the recycle holds what the pass computes, so the
// mixer's balances are off, and the purity where the pass misses it.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "problem_frame.h"
#include "sqp_problems.h"

namespace qor_bench {
namespace {

constexpr double kFeedA = 99, kFeedB = 1, kConc = 10, kEa = 2000, kTref = 350;
constexpr double kVolume = 15, kTopA = 0.9, kTopB = 0.05, kPurity = 0.95;
constexpr double kHeat = 0.05, kTfeed = 300, kValue = 100;

// The rate constant per hour and its derivative in T.
double rate(double t) { return std::exp(kEa * (1 / kTref - 1 / t)); }
double rate_slope(double t) { return rate(t) * kEa / (t * t); }

// A tank's total flow, kept away from zero so that a point with every flow
// at its bound still evaluates.
double flow(double a, double b) { return std::max(a + b, 1e-6); }

}  // namespace

BenchProblem recycle_flowsheet(int64_t t) {
  if (t < 1) throw std::invalid_argument("recycle_flowsheet: t must be at least 1");
  BenchProblem p = frame("Recycle-" + std::to_string(t), 3 * t + 12, 2 * t + 11);
  auto temp = [](int64_t i) { return 2 + 3 * (i - 1); };  // tank i = 1..t
  auto a = [](int64_t i) { return i == 0 ? 0 : 3 + 3 * (i - 1); };
  auto b = [](int64_t i) { return i == 0 ? 1 : 4 + 3 * (i - 1); };
  const int64_t base = 2 + 3 * t;
  const int64_t ta = base, tb = base + 1, pa = base + 2, pb = base + 3, ra = base + 4,
                rb = base + 5, wa = base + 6, wb = base + 7, phi = base + 8, slack = base + 9;

  std::vector<double> vol(t);
  double weights = 0;
  for (int64_t i = 0; i < t; ++i) {
    vol[i] = t == 1 ? 1.0 : 2.0 - static_cast<double>(i) / static_cast<double>(t - 1);
    weights += vol[i];
  }
  for (double& v : vol) v *= kVolume / weights;

  for (int64_t j = 0; j < base + 8; ++j) p.lower[j] = 0;  // flows
  for (int64_t i = 1; i <= t; ++i) {
    p.lower[temp(i)] = 300;
    p.upper[temp(i)] = 400;
    p.decisions.push_back(temp(i));
  }
  p.lower[phi] = 0.01;
  p.upper[phi] = 0.5;
  p.lower[slack] = 0;
  p.decisions.push_back(phi);

  add_row(p, {a(0), ra});
  add_row(p, {b(0), rb});
  for (int64_t i = 1; i <= t; ++i) {
    add_row(p, {a(i - 1), temp(i), a(i), b(i)});
    add_row(p, {b(i - 1), temp(i), a(i), b(i)});
  }
  add_row(p, {ta, a(t)});
  add_row(p, {tb, b(t)});
  add_row(p, {pa, a(t)});
  add_row(p, {pb, b(t)});
  add_row(p, {ra, ta, phi});
  add_row(p, {rb, tb, phi});
  add_row(p, {wa, ta, phi});
  add_row(p, {wb, tb, phi});
  add_row(p, {pa, pb, slack});

  // One pass: the mixer with the recycle at its guess zero, the tanks in
  // order (the total flow is kept, so each tank's outlet follows in closed
  // form), the separator and the splitter.
  const double t0 = kTref, phi0 = 0.1;
  p.x0[a(0)] = kFeedA;
  p.x0[b(0)] = kFeedB;
  const double total = kFeedA + kFeedB;
  for (int64_t i = 1; i <= t; ++i) {
    p.x0[temp(i)] = t0;
    p.x0[a(i)] = p.x0[a(i - 1)] / (1 + rate(t0) * kConc * vol[i - 1] / total);
    p.x0[b(i)] = total - p.x0[a(i)];
  }
  p.x0[ta] = kTopA * p.x0[a(t)];
  p.x0[tb] = kTopB * p.x0[b(t)];
  p.x0[pa] = (1 - kTopA) * p.x0[a(t)];
  p.x0[pb] = (1 - kTopB) * p.x0[b(t)];
  p.x0[ra] = (1 - phi0) * p.x0[ta];
  p.x0[rb] = (1 - phi0) * p.x0[tb];
  p.x0[wa] = phi0 * p.x0[ta];
  p.x0[wb] = phi0 * p.x0[tb];
  p.x0[phi] = phi0;
  p.x0[slack] = std::max(0.0, (1 - kPurity) * p.x0[pb] - kPurity * p.x0[pa]);

  p.objective = [t, vol, temp, pb](const double* x) {
    double f = -kValue * x[pb];
    for (int64_t i = 1; i <= t; ++i) {
      const double lift = x[temp(i)] - kTfeed;
      f += kHeat * vol[i - 1] * lift * lift;
    }
    return f;
  };
  const int64_t n = p.n;
  p.gradient = [t, n, vol, temp, pb](const double* x, double* g) {
    for (int64_t j = 0; j < n; ++j) g[j] = 0;
    for (int64_t i = 1; i <= t; ++i) g[temp(i)] = 2 * kHeat * vol[i - 1] * (x[temp(i)] - kTfeed);
    g[pb] = -kValue;
  };
  p.hessian_diagonal = [t, n, vol, temp](const double*, double* h) {
    for (int64_t j = 0; j < n; ++j) h[j] = 0;
    for (int64_t i = 1; i <= t; ++i) h[temp(i)] = 2 * kHeat * vol[i - 1];
  };
  p.residuals = [=](const double* x, double* c) {
    c[0] = x[a(0)] - kFeedA - x[ra];
    c[1] = x[b(0)] - kFeedB - x[rb];
    for (int64_t i = 1; i <= t; ++i) {
      const double r = rate(x[temp(i)]) * kConc * vol[i - 1] * x[a(i)] / flow(x[a(i)], x[b(i)]);
      c[2 * i] = x[a(i - 1)] - x[a(i)] - r;
      c[2 * i + 1] = x[b(i - 1)] - x[b(i)] + r;
    }
    double* s = c + 2 * t + 2;
    s[0] = x[ta] - kTopA * x[a(t)];
    s[1] = x[tb] - kTopB * x[b(t)];
    s[2] = x[pa] - (1 - kTopA) * x[a(t)];
    s[3] = x[pb] - (1 - kTopB) * x[b(t)];
    s[4] = x[ra] - (1 - x[phi]) * x[ta];
    s[5] = x[rb] - (1 - x[phi]) * x[tb];
    s[6] = x[wa] - x[phi] * x[ta];
    s[7] = x[wb] - x[phi] * x[tb];
    s[8] = (1 - kPurity) * x[pb] - kPurity * x[pa] - x[slack];
  };
  p.jacobian = [=](const double* x, double* v) {
    int64_t q = 0;
    v[q++] = 1, v[q++] = -1;
    v[q++] = 1, v[q++] = -1;
    for (int64_t i = 1; i <= t; ++i) {
      const double ai = x[a(i)], bi = x[b(i)], s = flow(ai, bi), kv = kConc * vol[i - 1];
      const double k = rate(x[temp(i)]);
      const double dt = rate_slope(x[temp(i)]) * kv * ai / s;
      const double da = k * kv * bi / (s * s), db = -k * kv * ai / (s * s);
      v[q++] = 1, v[q++] = -dt, v[q++] = -1 - da, v[q++] = -db;
      v[q++] = 1, v[q++] = dt, v[q++] = da, v[q++] = -1 + db;
    }
    v[q++] = 1, v[q++] = -kTopA;
    v[q++] = 1, v[q++] = -kTopB;
    v[q++] = 1, v[q++] = -(1 - kTopA);
    v[q++] = 1, v[q++] = -(1 - kTopB);
    v[q++] = 1, v[q++] = -(1 - x[phi]), v[q++] = x[ta];
    v[q++] = 1, v[q++] = -(1 - x[phi]), v[q++] = x[tb];
    v[q++] = 1, v[q++] = -x[phi], v[q++] = -x[ta];
    v[q++] = 1, v[q++] = -x[phi], v[q++] = -x[tb];
    v[q++] = -kPurity, v[q++] = 1 - kPurity, v[q++] = -1;
  };
  return p;
}

}  // namespace qor_bench
