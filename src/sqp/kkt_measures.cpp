// The feasibility and stationarity of the current point, measured for the
// convergence decision of the SQP driver.
//
// Feasibility is measured where the host stands: an equation residual in
// the units of its equation, relative to the largest entry of its Jacobian
// row in host units (the residual over a step of one unit of its steepest
// variable), at least 1; a bound violation in the units of its variable.
// Stationarity is the gradient of the Lagrangian with the last QP's
// multipliers, in the scaled variables of the SQP (a change of the
// objective for a relative change of each variable), over the variables
// that the working set does not hold on a bound; a bound of the working set
// whose multiplier has the wrong sign counts by its size.
#include "sqp/kkt_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/views.h"
#include "qor/sqp.h"

namespace qor::sqp {

namespace {

// The larger of the two; a term that is not a number makes the result one.
double max_keep_nan(double r, double term) {
  if (std::isnan(term) || term > r) return term;
  return r;
}

double feasibility(const KktPoint& p) {
  const Vec<const double> resid(p.resid), jac(p.jac), xscale(p.xscale);
  const Vec<const int64_t> jrow(p.jrow), jcol(p.jcol);
  double r = 0.0;
  for (int64_t i = 1; i <= p.m; ++i) {
    double rowmax = 1.0;
    for (int64_t k = jrow(i); k < jrow(i + 1); ++k)
      rowmax = max_keep_nan(rowmax, std::fabs(jac(k) / xscale(jcol(k))));
    r = max_keep_nan(r, std::fabs(resid(i)) / rowmax);
  }
  const int64_t ncon = p.m + p.nlb + p.nub;
  for (int64_t i = p.m + 1; i <= ncon; ++i) r = max_keep_nan(r, -resid(i));
  return r;
}

double stationarity(const KktPoint& p, double* glag) {
  const int64_t mnlb = p.m + p.nlb;
  const int64_t ncon = mnlb + p.nub;
  GRADLG(&p.n, &p.m, &mnlb, &ncon, p.ilb, p.iub, p.gobj, p.jrow, p.jcol, p.jac, p.alam, glag);
  const Vec<double> g(glag);
  const Vec<const int64_t> iactp(p.iactp), ilb(p.ilb), iub(p.iub);
  // A variable held on a bound by the working set has its bound multiplier
  // for the rest of its gradient: it counts only by a multiplier of the
  // wrong sign (negative: the objective falls off the bound), which a QP
  // that ended before its minimum leaves.
  const Vec<const double> alam(p.alam);
  for (int64_t k = 1; k <= p.nactp; ++k) {
    const int64_t c = iactp(k);
    if (c <= p.m || c > ncon) continue;
    const double wrong = alam(c) < 0.0 ? -alam(c) : 0.0;
    if (c <= mnlb) g(ilb(c - p.m)) = wrong;
    else g(iub(c - mnlb)) = wrong;
  }
  double glmax = 0.0;
  for (int64_t j = 1; j <= p.n; ++j) glmax = max_keep_nan(glmax, std::fabs(g(j)));
  return glmax / gradient_scale(p.gradient_floor, p.n, p.gobj);
}

}  // namespace

KktMeasures kkt_measures(const KktPoint& p, double* glag) noexcept {
  KktMeasures k;
  k.feasibility = feasibility(p);
  if (p.degrees_of_freedom) k.stationarity = stationarity(p, glag);
  return k;
}

double gradient_scale(double floor, int64_t n, const double* gobj) noexcept {
  double r = floor;
  for (int64_t j = 0; j < n; ++j) r = max_keep_nan(r, std::fabs(gobj[j]));
  return r;
}

// Near a solution the objective lies above its optimum by about half the
// squared gradient of the Lagrangian over the curvature; with the
// variables and the objective scaled to about 1, a stationarity of
// sqrt(ACCOBJ) leaves it about ACCOBJ above.
double stationarity_tolerance(double accobj) noexcept {
  return accobj > 0.0 ? std::sqrt(accobj) : accobj;
}

// Against a divisor of 1, an objective whose gradients are all far below 1
// (an objective in small units) looks stationary wherever its gradient is:
// a distributed control with its objective near 0.1 passed at its start
// point, 0.09 above its optimum.  Its own scale, the gradient at the start,
// takes the place of 1; the floor sqrt(ACCOBJ) keeps the test on the
// Lagrangian's gradient at ACCOBJ at most, as near the objective's change
// it stands for as rounding allows.
double gradient_floor(double start_gradient, double accobj) noexcept {
  const double tol = stationarity_tolerance(accobj);
  if (std::isnan(start_gradient)) return 1.0;
  return std::min(1.0, std::max(start_gradient, tol));
}

}  // namespace qor::sqp
