// Whole solves through the solve entry: the host's call sequence, the
// stream of requests, the answers reaching the optimum, a warm re-solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/data_blocks.h"
#include "host/solve_fixture.h"

namespace {

using qor_test::SolveArgs;
using qor_test::SolveTest;

TEST_F(SolveTest, ParaboloidOnALineIsSolvedAtItsOptimum) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.solve();
  EXPECT_EQ(a.info, 0);
  EXPECT_EQ(a.ireq, 7);
  EXPECT_NEAR(a.x[0], 0.5, 1e-6);
  EXPECT_NEAR(a.x[1], 0.5, 1e-6);
  EXPECT_NEAR(a.x[2], 0.5, 1e-6);
  EXPECT_TRUE(a.pattern_kept);
  EXPECT_TRUE(a.x_finite);
  ASSERT_GE(a.requests.size(), 2u);
  EXPECT_EQ(a.requests[0], 1);
  EXPECT_EQ(a.requests[1], 9);
}

}  // namespace
