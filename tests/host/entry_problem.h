// A test problem (tests/sqp/hs_problems.h) as a host hands it to the solve
// entry QOR_ZVKINT with the default settings: the host chooses the solution
// case, SIMULATE for a square system and OPTIMIZE otherwise, with the
// problem's own decisions or, where it names none, the n - m variables
// that elimination on the start Jacobian leaves free (letters O/O, every
// other variable B); the objective variables are those the objective
// depends on (objective_structure.h), and the host answers the objective
// Hessian diagonal with the problem's own where it knows it, else by
// differences. Drive it through SolveArgs (solve_args.h):
//
//   SolveArgs args(entry_problem(p), "NAME");
//   args.size_workspaces();
//   args.solve();                       // after QOR_ZVKINIT in this process
//   std::vector<double> lam = final_multipliers(args);
#ifndef QOR_TESTS_HOST_ENTRY_PROBLEM_H
#define QOR_TESTS_HOST_ENTRY_PROBLEM_H

#include <cstdint>
#include <vector>

#include "host/solve_args.h"
#include "sqp/hs_problems.h"

namespace qor_test {

HostProblem entry_problem(const TestProblem& p);

// The multipliers at the end of the solve of `args`, from RW at
// QORPTR.LALAM: one per equation, in the sign of L = f - lambda'c, then
// one per lower and one per upper bound of each variable, those of active
// bounds as shadow prices in host units, an upper bound's negative, the
// others 0. Here the upper bounds' are negated, so that at a solution
// both are >= 0 and dL/dx_j = lower_j - upper_j (point_measures.h).
struct EntryMultipliers {
  std::vector<double> equations, lower, upper;
};
EntryMultipliers final_multipliers(const SolveArgs& args);
// The same from a multiplier array ALAM of m + 2n entries in that layout.
EntryMultipliers split_multipliers(const double* alam, int64_t m, int64_t n);

}  // namespace qor_test

#endif
