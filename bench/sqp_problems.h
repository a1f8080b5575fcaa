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
//                          total and component balances: n = 6k + 2, m = 2k
//
// The optimal-control and reconciliation problems carry the diagonal of
// their objective's Hessian (both objectives are separable quadratics);
// the column names its decisions, the reflux and the boil-up.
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

}  // namespace qor_bench

#endif
