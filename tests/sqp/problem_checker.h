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

// A point near x inside the bounds, reproducibly: each x_j moved by up to
// 5 % of 1 + |x_j|, then clamped to its bounds.
std::vector<double> point_near(const TestProblem& p, const std::vector<double>& x);

// Where the problem names its decisions: n - m of them, distinct, in range.
void check_decisions(const TestProblem& p);

// Where the problem knows its objective's Hessian diagonal: it agrees at x
// with central second differences of the objective.
void check_hessian_diagonal(const TestProblem& p, const std::vector<double>& x);

// x_opt within the bounds, its residuals at most 1e-6 and its objective
// f_opt within 1e-6 relative.
void check_optimum_value(const TestProblem& p);

// At x_opt the gradient is a combination of the equations' gradients and
// of the unit vectors of the active bounds with multipliers of the right
// sign (either sign on a variable fixed by equal bounds).
void check_optimum_stationary(const TestProblem& p);

}  // namespace qor_test

#endif
