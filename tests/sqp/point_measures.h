// The figures by which a returned point is judged, computed from the
// problem alone, in host units, whichever solver returned it:
//   residual      max_i |c_i| / max(1, max_j |J_ij|), the residual of each
//                 equation scaled by the largest entry of its Jacobian row
//   bounds        the largest violation of a bound
//   stationarity  the gradient of the Lagrangian L = f - lambda'c with the
//                 solver's multipliers, over max(1, max_j |df/dx_j|): with
//                 the bound multipliers, max_j |dL/dx_j - (lower_j - upper_j)|
//                 over every variable, a multiplier of the wrong sign
//                 counting as its size (where the solver keeps the
//                 multipliers of its active bounds only, that is max |dL/dx_j|
//                 over the variables not on an active bound, and on the
//                 active ones the error of their shadow prices); without
//                 them, max_j |dL/dx_j| over the variables not within
//                 1e-6 max(1, |bound|) of a bound. NaN for a square system
//                 or without equation multipliers.
#ifndef QOR_TESTS_SQP_POINT_MEASURES_H
#define QOR_TESTS_SQP_POINT_MEASURES_H

#include <cstdint>
#include <vector>

#include "sqp/hs_problems.h"

namespace qor_test {

struct PointMeasures {
  double f = 0, residual = 0, bounds = 0, stationarity = 0;
};

// x: n values. lambda: the m equation multipliers in the sign of
// L = f - lambda'c, or null. lower, upper: the multipliers of the lower and
// of the upper bounds (n each, both >= 0 at a solution, so that
// dL/dx_j = lower_j - upper_j), or null.
PointMeasures measure_point(const TestProblem& p, const double* x, const double* lambda,
                            const double* lower = nullptr, const double* upper = nullptr);

}  // namespace qor_test

#endif
