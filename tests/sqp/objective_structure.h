// What a host learns of a test problem's objective without being told: the
// variables it depends on and the pattern of its Hessian, both by probing
// the exact gradient at the start point (moved onto the bounds) and at two
// points near it. An entry of the gradient that does not depend on x_j is
// computed from the same values whether x_j moves or not, so the probes
// compare exactly.
#ifndef QOR_TESTS_SQP_OBJECTIVE_STRUCTURE_H
#define QOR_TESTS_SQP_OBJECTIVE_STRUCTURE_H

#include <cstdint>
#include <vector>

#include "sqp/hs_problems.h"

namespace qor_test {

// Above this many objective variables the Hessian's pattern is not probed
// (a probe costs a gradient per variable): the objective is taken as
// separable, as the large generated problems' objectives are.
inline constexpr int64_t kHessianProbeLimit = 5000;

// The variables (0-based, ascending) whose gradient entry is nonzero at
// one of the probe points.
std::vector<int64_t> objective_variables(const TestProblem& p);

// Per column j (n lists), the rows k (ascending, j among them) where the
// objective's Hessian entry (k, j) is nonzero at one of the probe points,
// or {j} alone beyond kHessianProbeLimit objective variables.
std::vector<std::vector<int64_t>> objective_hessian_rows(const TestProblem& p);

// The objective's Hessian diagonal at x (n values) by central second
// differences over the variables `vars` (0-based), zero elsewhere: what a
// host that does not know the diagonal can answer.
void differenced_hessian_diagonal(const TestProblem& p, const std::vector<int64_t>& vars,
                                  const double* x, double* h);

}  // namespace qor_test

#endif
