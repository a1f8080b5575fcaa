// Test problems for whole solves: minimise f(x) subject to equations
// c(x) = 0 and bounds lower <= x <= upper, each with its standard start
// point and, where known, its published optimum. The small classical
// problems of the nonlinear-programming test collection are in
// hs_problems(); the scalable benchmark problems (bench/sqp_problems.h)
// use the same description.
//
// Indices are 0-based: x[0] is the first variable; the Jacobian is
// row-compressed, row i holding the entries jac_start[i] ..
// jac_start[i+1]-1 with columns jac_col[k]. A host that hands the
// problem to the solver adds 1 to both for its JROW and JCOL.
#ifndef QOR_TESTS_SQP_HS_PROBLEMS_H
#define QOR_TESTS_SQP_HS_PROBLEMS_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor_test {

// A bound at or beyond this magnitude is infinite.
inline constexpr double kInfBound = 1e20;

struct TestProblem {
  std::string name;  // short name, e.g. "HS71"
  int64_t n = 0;     // variables
  int64_t m = 0;     // equations
  std::vector<double> x0, lower, upper;  // start point and bounds, n each
  std::vector<int64_t> jac_start;        // m + 1 row starts
  std::vector<int64_t> jac_col;          // column of each Jacobian entry

  std::function<double(const double* x)> objective;
  std::function<void(const double* x, double* g)> gradient;   // g: n
  std::function<void(const double* x, double* c)> residuals;  // c: m
  std::function<void(const double* x, double* v)> jacobian;   // v: nnz, pattern order

  // Published optimum: the objective value and the point. A generated
  // problem whose optimum is not known has f_opt NaN and x_opt empty; a
  // square system has f_opt 0 and x_opt empty.
  double f_opt = 0.0;
  std::vector<double> x_opt;

  // What a host that knows its problem adds, both optional. The variables
  // it names as its decisions (n - m of them, 0-based), whose unit rows
  // complete the first basis; empty where the host chooses them itself
  // (free_variables.h). The diagonal of the objective's Hessian (h: n
  // entries at x, host units); empty where the host does not know it.
  std::vector<int64_t> decisions;
  std::function<void(const double* x, double* h)> hessian_diagonal;

  int64_t nnz() const { return jac_start.empty() ? 0 : jac_start.back(); }
};

// Builds the row-compressed pattern from the columns of each row.
inline void set_pattern(TestProblem& p, const std::vector<std::vector<int64_t>>& rows) {
  p.jac_start.assign(1, 0);
  p.jac_col.clear();
  for (const auto& row : rows) {
    p.jac_col.insert(p.jac_col.end(), row.begin(), row.end());
    p.jac_start.push_back(static_cast<int64_t>(p.jac_col.size()));
  }
}

// HS6, HS7, HS26, HS27, HS28, HS39, HS40, HS42, HS46-HS52, HS56, HS60,
// HS61, HS63, HS71 (its inequality an equation with a slack variable
// x5 >= 0), HS77-HS81, HS111, HS112, HS119.
const std::vector<TestProblem>& hs_problems();

// The problem of that short name; throws std::out_of_range when none.
const TestProblem& hs_problem(std::string_view name);

}  // namespace qor_test

#endif
