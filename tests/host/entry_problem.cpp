// A test problem as a host of the solve entry holds it (see entry_problem.h).
#include "host/entry_problem.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qor/blocks.h"
#include "sqp/free_variables.h"
#include "sqp/objective_structure.h"

namespace qor_test {

namespace {
size_t z(int64_t i) { return static_cast<size_t>(i); }
constexpr int64_t kOptimize = 1, kSimulate = 3;
}  // namespace

HostProblem entry_problem(const TestProblem& p) {
  HostProblem h;
  h.n = p.n;
  h.m = p.m;
  h.icase = p.n == p.m ? kSimulate : kOptimize;
  for (int64_t i = 0; i < p.m; ++i) {
    std::vector<int64_t> row;
    for (int64_t k = p.jac_start[z(i)]; k < p.jac_start[z(i + 1)]; ++k)
      row.push_back(p.jac_col[z(k)] + 1);
    h.rows.push_back(std::move(row));
  }
  h.x0 = p.x0;
  h.xlb = p.lower;
  h.xub = p.upper;
  h.prb = std::string(z(p.n), 'B');
  h.spc = std::string(z(p.n), ' ');
  if (h.icase == kOptimize) {
    std::vector<double> start = p.x0;
    for (int64_t j = 0; j < p.n; ++j)
      start[z(j)] = std::clamp(start[z(j)], p.lower[z(j)], p.upper[z(j)]);
    for (int64_t j : free_variables(p, start)) h.prb[z(j)] = h.spc[z(j)] = 'O';
  }
  // The problem is shared by the evaluation routines, which outlive this call.
  const auto problem = std::make_shared<const TestProblem>(p);
  const auto vars = std::make_shared<const std::vector<int64_t>>(
      h.icase == kOptimize ? objective_variables(p) : std::vector<int64_t>{});
  for (int64_t j : *vars) h.iobj.push_back(j + 1);
  h.residuals = [problem](const double* x, double* r) { problem->residuals(x, r); };
  h.jacobian = [problem](const double* x, double* v) { problem->jacobian(x, v); };
  h.objective = [problem](const double* x) { return problem->objective(x); };
  // Dense, zero off the objective variables.
  h.gradient = [problem, vars](const double* x, double* g) {
    std::vector<double> full(z(problem->n));
    problem->gradient(x, full.data());
    std::fill(g, g + problem->n, 0.0);
    for (int64_t j : *vars) g[j] = full[z(j)];
  };
  h.hessian = [problem, vars](const double* x, double* d) {
    if (!problem->hessian_diagonal) {
      differenced_hessian_diagonal(*problem, *vars, x, d);
      return;
    }
    std::vector<double> full(z(problem->n));
    problem->hessian_diagonal(x, full.data());
    std::fill(d, d + problem->n, 0.0);
    for (int64_t j : *vars) d[j] = full[z(j)];
  };
  return h;
}

EntryMultipliers final_multipliers(const SolveArgs& args) {
  return split_multipliers(args.rw.data() + (QORPTR.LALAM - 1), args.m, args.n);
}

EntryMultipliers split_multipliers(const double* alam, int64_t m, int64_t n) {
  EntryMultipliers r;
  r.equations.assign(alam, alam + m);
  r.lower.assign(alam + m, alam + m + n);
  for (int64_t j = 0; j < n; ++j) r.upper.push_back(-alam[m + n + j]);
  return r;
}

}  // namespace qor_test
