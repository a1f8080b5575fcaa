// What one whole solve of the benchmark of whole solves (sqp_bench.cpp)
// gives back: the solver's own account (status, iterations, evaluations,
// times) and the figures of the point it returned, computed by the
// benchmark from the problem alone (tests/sqp/point_measures.h).
#ifndef QOR_BENCH_SQP_RESULT_H
#define QOR_BENCH_SQP_RESULT_H

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sqp/point_measures.h"

namespace qor_bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Result {
  bool ran = false;
  std::string status;        // the solver's status: our INFO, the peer's return code, ...
  bool reported_ok = false;  // the solver says it solved the problem
  int64_t iterations = 0, residuals = 0, jacobians = 0, hessians = 0;
  double solver_s = 0, total_s = 0, peak_mb = 0;
  bool point = false;              // a point came back and `figures` are its
  qor_test::PointMeasures figures;  // with the solver's multipliers
  std::vector<double> lambda;      // equation multipliers, in the sign of L = f - lambda'c
};

}  // namespace qor_bench

#endif
