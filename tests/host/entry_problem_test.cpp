// The test problems through the solve entry with the default settings, as
// entry_problem.h hands them over: the entry takes every one of them (the
// solution case, the decisions and the objective variables it is given are
// consistent), and at a solution the multipliers it returns, read in the
// signs entry_problem.h states, make the Lagrangian stationary, on the free
// variables and, with the shadow prices, on the active bounds.
#include "host/entry_problem.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/solve_fixture.h"
#include "sqp/model_problems.h"
#include "sqp/point_measures.h"

namespace qor_test {
namespace {

class EntryProblemTest : public SolveTest {};

TEST_F(EntryProblemTest, TheEntryTakesEveryTestProblem) {
  std::vector<TestProblem> all = hs_problems();
  for (TestProblem& p : model_problems()) all.push_back(std::move(p));
  for (const TestProblem& p : all) {
    SolveArgs a(entry_problem(p), "ENTRY");
    a.size_workspaces();
    a.start();
    a.call();
    EXPECT_EQ(a.info, 1) << p.name << ": the first call asks for no evaluation";
  }
}

// Minimise (x1 - 2)^2 + (x2 - 2)^2 with x1 + x2 = 3 and x1 <= 1: the upper
// bound holds x1 at 1 with the multiplier 2, the equation's is 0.
TestProblem upper_bound_held() {
  TestProblem p;
  p.name = "Held";
  p.n = 2, p.m = 1;
  p.x0 = {0, 0};
  p.lower = {-10, -10};
  p.upper = {1, 10};
  set_pattern(p, {{0, 1}});
  p.objective = [](const double* x) { return (x[0] - 2) * (x[0] - 2) + (x[1] - 2) * (x[1] - 2); };
  p.gradient = [](const double* x, double* g) { g[0] = 2 * (x[0] - 2), g[1] = 2 * (x[1] - 2); };
  p.residuals = [](const double* x, double* c) { c[0] = x[0] + x[1] - 3; };
  p.jacobian = [](const double*, double* v) { v[0] = v[1] = 1; };
  return p;
}

// Problems the defaults solve: on no bound, on lower bounds, on upper
// bounds; a multiplier of the wrong sign leaves a residual of the order of
// the gradient.
TEST_F(EntryProblemTest, MultipliersAtASolutionMakeTheLagrangianStationary) {
  for (const TestProblem& p :
       {hs_problem("HS61"), hs_problem("HS119"), upper_bound_held(), elliptic_control(4)}) {
    SolveArgs a(entry_problem(p), "ENTRY");
    a.size_workspaces();
    a.solve({}, 100000);
    ASSERT_EQ(a.info, 0) << p.name;
    const EntryMultipliers lam = final_multipliers(a);
    const PointMeasures m =
        measure_point(p, a.x.data(), lam.equations.data(), lam.lower.data(), lam.upper.data());
    EXPECT_LT(m.residual, 1e-6) << p.name;
    EXPECT_LT(m.stationarity, 1e-3) << p.name;
  }
}

}  // namespace
}  // namespace qor_test
