// Scalable sparse problems for the benchmark of whole solves, in the
// description of the test problems (tests/sqp/hs_problems.h): each
// generator builds the problem for a given size.
//
//   bratu_2d(k)            the 2-D Bratu equation on the unit square, lambda 6,
//                          k x k interior grid: a square system, n = m = k^2
//   optimal_control(t)     a damped pendulum driven by a bounded torque over
//                          t steps: n = 3t, m = 2t (t degrees of freedom)
//   tray_column(s)         a binary column of s trays with a reboiler and a
//                          total condenser, minimum boil-up at two purity
//                          bounds: n = 2s + 5, m = 2s + 3 (two degrees of freedom)
//   reconciliation(k)      a network of k mixing nodes with main, bypass and
//                          side-draw streams, measured flows and compositions
//                          reconciled by weighted least squares under the
//                          total and component balances, started at the
//                          measurements: n = 6k + 2, m = 2k (4k + 1 streams)
//   recycle_flowsheet(t)   a feed mixer, t stirred tanks in series (A -> B),
//                          a separator, a purge and the recycle of the
//                          separator's top; the t temperatures and the purge
//                          fraction decided at a purity bound, started from
//                          one pass with the recycle torn: n = 3t + 12,
//                          m = 2t + 11 (recycle_flowsheet.cpp)
//   boundary_control(k, state_bounds)
//                          the boundary values of -Laplace y = 1 on a k x k
//                          interior grid decided to track a target, some of
//                          them fixed by equal bounds, started outside the
//                          bounds; with state_bounds also bounds on the
//                          interior states, active at the optimum: n = k^2 +
//                          4k + 4, m = k^2 (boundary_control.cpp)
//
// All but the Bratu equation and the column carry the diagonal of their
// objective's Hessian (their objectives are separable); the column, the
// flowsheet and the boundary control name their decisions.
#ifndef QOR_BENCH_SQP_PROBLEMS_H
#define QOR_BENCH_SQP_PROBLEMS_H

#include <cstdint>
#include <functional>
#include <vector>

#include "sqp/hs_problems.h"

namespace qor_bench {

using qor_test::TestProblem;

// A test problem; where its objective is a sum of squares it carries the
// diagonal of the objective's Hessian, and where the host names its
// decisions those (TestProblem::hessian_diagonal, TestProblem::decisions).
using BenchProblem = TestProblem;

BenchProblem bratu_2d(int64_t k);
BenchProblem optimal_control(int64_t t);
BenchProblem tray_column(int64_t s);
BenchProblem reconciliation(int64_t k);
BenchProblem recycle_flowsheet(int64_t t);
BenchProblem boundary_control(int64_t k, bool state_bounds = false);

}  // namespace qor_bench

#endif
