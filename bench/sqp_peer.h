// The peer of the benchmark of whole solves: IPOPT from
// coinor-libipopt-dev on a test problem, with its Hessian of the
// Lagrangian by differences of the exact first derivatives ("exact") or in
// its limited-memory mode (history 10). tol and constr_viol_tol 1e-8, at
// most 3000 iterations and 120 s of processor time.
#ifndef QOR_BENCH_SQP_PEER_H
#define QOR_BENCH_SQP_PEER_H

#include "sqp/hs_problems.h"
#include "sqp_result.h"

namespace qor_bench {

Result solve_peer(const qor_test::TestProblem& p, bool exact);

}  // namespace qor_bench

#endif
