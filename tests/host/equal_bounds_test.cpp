// Variables whose lower and upper bounds are equal, through the solve entry:
// a degree of freedom of the case so bounded is fixed in the case once the
// set-up has moved its start onto the bounds (never free in a QP), and its
// multiplier is that of the bound on the side it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/data_blocks.h"
#include "host/entry_problem.h"
#include "host/solve_fixture.h"

namespace qor_test {
namespace {

// Minimise (x1 - 1)^2 + (x2 - 2)^2 + (x3 - 3)^2 with x1 + x2 + x3 = 6 and
// 1 <= x3 <= 1: the solution (2, 3, 1), the equation's multiplier 2, and
// x3 held by its upper bound with the multiplier 6 (it would rise).
HostProblem held_third(const std::string& letters, double x3) {
  HostProblem p;
  p.n = 3, p.m = 1, p.icase = 1;
  p.rows = {{1, 2, 3}};
  p.x0 = {0, 0, x3};
  p.xlb = {-10, -10, 1};
  p.xub = {10, 10, 1};
  p.prb = letters;
  p.spc = letters;
  for (char& c : p.spc)
    if (c == 'B') c = ' ';
  p.iobj = {1, 2, 3};
  p.residuals = [](const double* x, double* r) { r[0] = x[0] + x[1] + x[2] - 6; };
  p.jacobian = [](const double*, double* j) { j[0] = j[1] = j[2] = 1; };
  p.objective = [](const double* x) {
    return (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2) + (x[2] - 3) * (x[2] - 3);
  };
  p.gradient = [](const double* x, double* g) {
    g[0] = 2 * (x[0] - 1), g[1] = 2 * (x[1] - 2), g[2] = 2 * (x[2] - 3);
  };
  p.hessian = [](const double*, double* h) { h[0] = h[1] = h[2] = 2; };
  return p;
}

class EqualBounds : public SolveTest {};

TEST_F(EqualBounds, DegreeOfFreedomIsFixedAndHeldOnTheSideOfItsMultiplier) {
  struct Case {
    const char* letters;  // O: a decision, B: computed
    double x3;            // its start, on or outside its bounds
    int64_t nfix;
  };
  const Case cases[] = {
      {"OBO", 1, 1}, {"OBO", 4, 1}, {"OBO", -2, 1},  // x3 a decision
      {"OOB", 1, 0}, {"OOB", 4, 0},                  // x3 computed: no degree of freedom
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.letters << " x3 " << k.x3);
    SolveArgs a(held_third(k.letters, k.x3), "HELD");
    a.size_workspaces();
    a.solve();
    ASSERT_EQ(a.info, 0);
    EXPECT_EQ(QORFIX.NFIX, k.nfix);
    EXPECT_NEAR(a.x[0], 2, 1e-6);
    EXPECT_NEAR(a.x[1], 3, 1e-6);
    EXPECT_EQ(a.x[2], 1);
    const EntryMultipliers lam = final_multipliers(a);
    EXPECT_NEAR(lam.equations[0], 2, 1e-5);
    EXPECT_NEAR(lam.upper[2], 6, 1e-5);
    EXPECT_EQ(lam.lower[2], 0);
  }
}

}  // namespace
}  // namespace qor_test
