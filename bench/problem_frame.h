// The frame every generator of sqp_problems.h starts from: the sizes, a
// zero start, free bounds, an empty pattern that add_row fills row by row,
// and an unknown optimum.
#ifndef QOR_BENCH_PROBLEM_FRAME_H
#define QOR_BENCH_PROBLEM_FRAME_H

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "sqp/hs_problems.h"

namespace qor_bench {

inline qor_test::TestProblem frame(std::string name, int64_t n, int64_t m) {
  qor_test::TestProblem p;
  p.name = std::move(name);
  p.n = n;
  p.m = m;
  p.x0.assign(static_cast<size_t>(n), 0.0);
  p.lower.assign(static_cast<size_t>(n), -qor_test::kInfBound);
  p.upper.assign(static_cast<size_t>(n), qor_test::kInfBound);
  p.jac_start.assign(1, 0);
  p.f_opt = std::numeric_limits<double>::quiet_NaN();
  return p;
}

// Appends one row's columns to the pattern.
inline void add_row(qor_test::TestProblem& p, std::initializer_list<int64_t> cols) {
  p.jac_col.insert(p.jac_col.end(), cols);
  p.jac_start.push_back(static_cast<int64_t>(p.jac_col.size()));
}

}  // namespace qor_bench

#endif
