// Checks of a test problem's description (hs_problems.h) before any solve
// relies on it, as gtest expectations that name the problem: the pattern
// is well formed, the derivatives agree with central differences, and a
// known optimum is feasible, has its objective value and satisfies the
// first-order optimality conditions.
#ifndef QOR_TESTS_SQP_PROBLEM_CHECKER_H
#define QOR_TESTS_SQP_PROBLEM_CHECKER_H

#include <ostream>
#include <vector>

#include "sqp/hs_problems.h"

namespace qor_test {

// Test names and failure messages show the problem's short name.
void PrintTo(const TestProblem& p, std::ostream* os);

// Sizes, row starts, columns in range and not repeated, lower <= upper.
void check_well_formed(const TestProblem& p);

// The gradient and the Jacobian at x against central differences of the
// objective and the residuals; an entry outside the pattern must be zero.
// `where` names the point in the messages.
void check_derivatives(const TestProblem& p, const std::vector<double>& x, const char* where);

// x_opt within the bounds, its residuals at most 1e-6 and its objective
// f_opt within 1e-6 relative.
void check_optimum_value(const TestProblem& p);

// At x_opt the gradient is a combination of the equations' gradients and
// of the unit vectors of the active bounds with multipliers of the right
// sign.
void check_optimum_stationary(const TestProblem& p);

}  // namespace qor_test

#endif
