// Small model problems of the kinds that plant hosts solve, in the
// description of the test problems (hs_problems.h), each a generator where
// a size is natural:
//
//   cubic_system()          x^2 + y^2 + z^2 = 14, xy = 2, y + z = 5, the root
//                           (1, 2, 3) from a start from which Newton's
//                           method reaches it: a square system
//   cubic_system_large_units()
//                           the same system with every equation in units
//                           10^5 times smaller (its residuals 10^5 times
//                           larger, its multipliers none: a square system)
//   valve_network()         a pump, two pipes and three valves in parallel in
//                           SI units (pressures near 1e6 Pa, flows in kg/s),
//                           the pump speed and the valve openings decided to
//                           minimise the pumping cost less the value of one
//                           product flow; residuals in Pa against an
//                           objective near 1e-3 $/s
//   chained_valley(n)       a chained nonconvex objective (Rosenbrock's
//                           valley linked variable to variable) under a few
//                           chained equations: n variables, n/100 equations
//                           (at least one)
//   elliptic_control(k)     distributed control of -Laplace y = u on a k x k
//                           interior grid of the unit square, y = 0 on the
//                           edges, tracking a target with a bounded control:
//                           n = 2 k^2, m = k^2, the controls the decisions
//   blend()                 three feeds of fixed qualities blended into a
//                           product of fixed flow at a quality between two
//                           bounds: four of its eight variables fixed by
//                           equal bounds, three of them and one free
//                           variable started outside their bounds
//
// The valve network and the blend know their optima; the cubic systems have f_opt 0; the
// chained and the control problems have f_opt NaN (unknown).
#ifndef QOR_TESTS_SQP_MODEL_PROBLEMS_H
#define QOR_TESTS_SQP_MODEL_PROBLEMS_H

#include <cstdint>
#include <vector>

#include "sqp/hs_problems.h"

namespace qor_test {

TestProblem cubic_system();
TestProblem cubic_system_large_units();
TestProblem valve_network();
TestProblem chained_valley(int64_t n);
TestProblem elliptic_control(int64_t k);
TestProblem blend();

// Every model problem at a small size (the chained problem at n = 12, the
// control problem at k = 4).
std::vector<TestProblem> model_problems();

}  // namespace qor_test

#endif
