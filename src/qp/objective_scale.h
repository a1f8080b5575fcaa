// The scale of the objective of the QPs that follow, for the QP's test of a
// negligible step: after an unconstrained step of the second phase, a
// curvature s'y below 1e-10 times the scale ends the QP, the step having
// changed the QP's objective by less than that.  s'y is in the units of the
// objective: an objective whose gradients are all far below 1 (an objective
// in small units) makes every step look negligible against 1e-10 alone,
// and its QPs end after a few iterations far from their minimum.  The scale
// is 1 until set; a value that is not in (0, 1] counts as 1.
//
// The stationarity target: the largest reduced gradient, in the QP's units,
// that the caller's convergence test accepts.  With QP Small Step STATIONARY
// a step below that curvature test does not end the QP while the reduced
// gradient of its free directions is above the target (qp_iteration.cpp).
// 0 (until set, or any value that is not positive) sets no target.
#ifndef QOR_QP_OBJECTIVE_SCALE_H
#define QOR_QP_OBJECTIVE_SCALE_H

namespace qor::qp {

void set_objective_scale(double scale) noexcept;
void set_stationarity_target(double target) noexcept;

}  // namespace qor::qp

#endif
