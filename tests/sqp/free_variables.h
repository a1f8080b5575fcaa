// The variables a host frees when it does not name its decisions: N-M of
// them, chosen by elimination on the Jacobian at the start point, so that
// the other M columns form a nonsingular basis where the Jacobian allows.
#ifndef QOR_TESTS_SQP_FREE_VARIABLES_H
#define QOR_TESTS_SQP_FREE_VARIABLES_H

#include <cstdint>
#include <vector>

#include "sqp/hs_problems.h"

namespace qor_test {

// The problem's own decisions when it names n - m of them; otherwise the
// first n - m columns (0-based, ascending) that are not pivots of the
// elimination on the Jacobian at x (n values, host units). None for a
// square or overdetermined problem.
std::vector<int64_t> free_variables(const TestProblem& p, const std::vector<double>& x);

}  // namespace qor_test

#endif
