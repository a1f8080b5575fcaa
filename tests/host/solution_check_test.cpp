// Whole solves through the solve entry that used to end "solved" at a
// point that is not a solution, each with the status it ends with now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "common/data_blocks.h"
#include "host/solve_fixture.h"

namespace {

using qor_test::HostProblem;
using qor_test::SolveArgs;
using qor_test::SolveTest;

// min x3 s.t. x1 + x2 = 1 and x3 = 1/2 + k (x1^2 + x2^2 - 1/2): for every k
// the optimum is (1/2, 1/2, 1/2), with the multiplier k on the first
// equation and 1 on the second.
HostProblem bowl(const std::shared_ptr<double>& k) {
  HostProblem p = qor_test::ParaboloidOnALine();
  p.residuals = [k](const double* x, double* r) {
    r[0] = x[0] + x[1] - 1;
    r[1] = x[2] - 0.5 - *k * (x[0] * x[0] + x[1] * x[1] - 0.5);
  };
  p.jacobian = [k](const double* x, double* j) {
    j[0] = 1, j[1] = 1;
    j[2] = -2 * *k * x[0], j[3] = -2 * *k * x[1], j[4] = 1;
  };
  return p;
}

// A warm start asks for the residuals only and keeps the Jacobian of the
// last solve.  After the model's curvature changed (k from 1 to 3) the
// solution point is the same, and the measures on the old Jacobian pass at
// once; but its multipliers are those of the old model.  A convergence on
// derivatives of an earlier point is only provisional: the solve takes new
// derivatives and ends with the multipliers of the model it solves.
TEST_F(SolveTest, WarmStartConvergesOnDerivativesOfItsOwnPoint) {
  const auto k = std::make_shared<double>(1.0);
  SolveArgs a(bowl(k));
  a.size_workspaces();
  a.solve();
  ASSERT_EQ(a.info, 0);
  const double* alam = a.rw.data() + QORPTR.LALAM - 1;
  EXPECT_NEAR(std::abs(alam[0]), 1.0, 1e-5);
  *k = 3.0;
  a.requests.clear();
  a.iwarm = 1;
  a.solve();
  EXPECT_EQ(a.info, 0);
  EXPECT_EQ(a.iwarm, 1);
  EXPECT_NE(std::find(a.requests.begin(), a.requests.end(), 9), a.requests.end());
  EXPECT_NEAR(a.x[0], 0.5, 1e-6);
  EXPECT_NEAR(std::abs(alam[0]), 3.0, 1e-5);
  EXPECT_NEAR(std::abs(alam[1]), 1.0, 1e-5);
}

}  // namespace
