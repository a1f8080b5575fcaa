// The measures of a point that a solve must meet before it may end
// converged, besides the objective and residual measures of CONVRG: its
// feasibility and, with degrees of freedom, its stationarity.  Internal to
// the layer; the driver calls it at every convergence test.
#ifndef QOR_SQP_KKT_MEASURES_H
#define QOR_SQP_KKT_MEASURES_H

#include <cstdint>

namespace qor::sqp {

// What the measures are computed from, all at the current point of the
// driver (X in scaled space, the Jacobian and objective gradient column
// scaled, RESID the equation residuals followed by the bound slacks in host
// units), with the multipliers and the working set of the last QP.
struct KktPoint {
  int64_t n = 0, m = 0, nlb = 0, nub = 0;
  const int64_t *ilb = nullptr, *iub = nullptr;  // variable of each bound entry (NLB, NUB)
  const double* resid = nullptr;                 // M + NLB + NUB
  const double* jac = nullptr;                   // column-scaled values, in the pattern of
  const int64_t *jcol = nullptr, *jrow = nullptr;  // JCOL and JROW
  const double* xscale = nullptr;                // N
  const double* gobj = nullptr;                  // N, column scaled
  const double* alam = nullptr;                  // M + NLB + NUB multipliers
  int64_t nactp = 0;                             // the last QP's working set, SQP numbering
  const int64_t* iactp = nullptr;
  bool degrees_of_freedom = false;               // false: stationarity is not measured
  // The smallest divisor of the stationarity: the largest magnitude of the
  // objective gradient stands for the objective's scale where it is larger.
  double gradient_floor = 1.0;
};

struct KktMeasures {
  // The largest equation residual divided by the largest magnitude in its
  // Jacobian row in host units (at least 1), and the largest bound
  // violation in host units, whichever is larger.
  double feasibility = 0;
  // The largest magnitude of the gradient of the Lagrangian (scaled space)
  // over the variables not on a bound of the working set, and of the
  // multipliers of the wrong sign (negative) of those that are, relative to
  // max(gradient_floor, largest magnitude of the objective gradient); 0
  // without degrees of freedom.
  double stationarity = 0;
};

// Any value that is not a number makes its measure not a number, so that
// it fails every test.  `glag` is N places of work.
KktMeasures kkt_measures(const KktPoint& p, double* glag) noexcept;

// The stationarity tolerance that goes with an Objective Convergence
// Tolerance.
double stationarity_tolerance(double accobj) noexcept;

// The objective's scale in the scaled variables: the largest magnitude of
// the objective gradient `gobj` (N), at least `floor`; not a number when a
// gradient is not one.  The divisor of the stationarity.
double gradient_scale(double floor, int64_t n, const double* gobj) noexcept;

// The divisor floor of a solve whose objective gradient at the start has
// the largest magnitude `start_gradient`: 1 for an objective of gradients
// of 1 and more, the start's own gradient below that, but never below the
// stationarity tolerance.
double gradient_floor(double start_gradient, double accobj) noexcept;

}  // namespace qor::sqp

#endif
