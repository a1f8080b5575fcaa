// Whole solves through the solve entry: the host's call sequence, the
// stream of requests, the answers reaching the optimum, warm re-solves,
// start values the set-up moves onto their bounds, and the ends that are
// not a solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/solve_fixture.h"

namespace {

using qor_test::SolveArgs;
using qor_test::SolveTest;
using Requests = std::vector<int64_t>;

bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(want) != std::string::npos; });
}

// At the exact workspace lengths the sizing gives.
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
  // Residuals and Jacobian first, then only the codes of the protocol.
  ASSERT_GE(a.requests.size(), 2u);
  EXPECT_EQ(Requests(a.requests.begin(), a.requests.begin() + 2), (Requests{1, 9}));
  for (int64_t r : a.requests) EXPECT_TRUE(r == 1 || r == 9 || r == 11 || r == 12 || r == 13) << r;
  // Both equations are active at the solution: their multipliers, in the
  // workspace, have magnitude 1.
  const double* alam = a.rw.data() + QORPTR.LALAM - 1;
  EXPECT_NEAR(std::abs(alam[0]), 1.0, 1e-5);
  EXPECT_NEAR(std::abs(alam[1]), 1.0, 1e-5);
}

TEST_F(SolveTest, SquareSystemIsSolvedWithEveryBoundOpened) {
  SolveArgs a(qor_test::SquareLinearPair());
  a.size_workspaces();
  a.solve();
  EXPECT_EQ(a.info, 0);
  EXPECT_EQ(a.ireq, 7);
  EXPECT_NEAR(a.x[0], 2.0, 1e-8);
  EXPECT_NEAR(a.x[1], 1.0, 1e-8);
  EXPECT_EQ(QORFIX.NODOF, 1);
  EXPECT_TRUE(a.pattern_kept);
}

TEST_F(SolveTest, WarmResolveStartsWithResidualsOnly) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.solve();
  ASSERT_EQ(a.info, 0);
  a.requests.clear();
  a.iwarm = 1;
  a.solve();
  EXPECT_EQ(a.info, 0);
  EXPECT_EQ(a.iwarm, 1);
  ASSERT_FALSE(a.requests.empty());
  EXPECT_EQ(a.requests[0], 1);
  if (a.requests.size() > 1) {
    EXPECT_NE(a.requests[1], 9);
  }
  EXPECT_NEAR(a.x[0], 0.5, 1e-6);
  EXPECT_NEAR(a.x[2], 0.5, 1e-6);
}

// A warm start needs the scale factors of a solved problem of the same
// sizes: without them the solve starts cold, and says so.
TEST_F(SolveTest, WarmStartWithoutASolvedProblemStartsCold) {
  struct Case {
    const char* what;
    bool solve_first;
    bool spoil_scale;
  };
  const Case cases[] = {
      {"first solve of the process", false, false},
      {"scale factors overwritten", true, true},
  };
  for (const Case& c : cases) {
    qor::host::reset_host_state();
    SolveArgs a(qor_test::ParaboloidOnALine());
    a.size_workspaces();
    if (c.solve_first) {
      a.solve();
      ASSERT_EQ(a.info, 0) << c.what;
      a.x = {0, 0, 0};
    }
    if (c.spoil_scale) a.rw[static_cast<size_t>(QORPTR.LWSQP - 1)] = 0.0;
    a.requests.clear();
    a.iwarm = 1;
    a.solve();
    EXPECT_EQ(a.iwarm, 0) << c.what;
    EXPECT_EQ(a.info, 0) << c.what;
    ASSERT_GE(a.requests.size(), 2u) << c.what;
    EXPECT_EQ(Requests(a.requests.begin(), a.requests.begin() + 2), (Requests{1, 9})) << c.what;
    EXPECT_TRUE(has_line(solver_report(), "Warm Start Ignored")) << c.what;
    EXPECT_NEAR(a.x[0], 0.5, 1e-6) << c.what;
  }
}

// A start value outside its bounds is moved onto them: the objective and
// its gradient are asked for again after the first Jacobian, and the
// delivered gradient is scaled.
TEST_F(SolveTest, MovedStartValuesAskForObjectiveAndGradientAgain) {
  qor_test::HostProblem p = qor_test::ParaboloidOnALine();
  p.x0 = {12, -11, 0};
  SolveArgs a(p);
  a.size_workspaces();
  a.solve();
  EXPECT_EQ(a.info, 0);
  ASSERT_GE(a.requests.size(), 4u);
  EXPECT_EQ(Requests(a.requests.begin(), a.requests.begin() + 4), (Requests{1, 9, 11, 12}));
  EXPECT_NEAR(a.x[0], 0.5, 1e-6);
  EXPECT_NEAR(a.x[1], 0.5, 1e-6);
}

TEST_F(SolveTest, IterationLimitEndsWithItsStatus) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.iparm[0] = 1;  // at most one iteration
  a.size_workspaces();
  a.solve();
  EXPECT_EQ(a.info, -4);
  EXPECT_EQ(QORHST.STAT, 2);
}

// The shadow prices and the report words do not outlive what a solve
// set: a status an earlier solve recorded is not read as this one's.
TEST_F(SolveTest, StaleStatusOfAnEarlierSolveIsNotReported) {
  QORHST.STAT = 10;
  QORINF.JSTAT = -3;
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.solve();
  EXPECT_EQ(a.info, 0);
}

// A model routine that asks for an abort ends the solve with -5.  (The
// reports, which would set the report stage over it, are off; so is every
// message with them.)
TEST_F(SolveTest, ModelAbortDuringTheSolveEndsWithItsStatus) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.iparm[17 - 1] = 0;
  a.size_workspaces();
  a.solve([&] {
    if (a.requests.size() == 3) QORINF.JSTAT = -1;  // the model asks to abort
  });
  EXPECT_EQ(a.info, -5);
}

// Search modes that need degrees of freedom and an objective become the
// normal one on a problem without them, and say so; the advanced one stays.
TEST_F(SolveTest, SearchModeOfASquareProblemBecomesNormal) {
  struct Case {
    int64_t mode, want;
    bool notice;
  };
  const Case cases[] = {{0, 1, true}, {3, 1, true}, {2, 2, false}, {1, 1, false}};
  const std::string frame =
      std::string(15, ' ') + "+------------------ INFORMATION --------------------+";
  for (const Case& c : cases) {
    qor::host::reset_host_state();
    SolveArgs a(qor_test::SquareLinearPair());
    a.iparm[5 - 1] = c.mode;
    a.size_workspaces();
    a.start();
    a.call();
    EXPECT_EQ(OPTSRM.ISTEP, c.want) << c.mode;
    const std::vector<std::string> out = solver_report();
    EXPECT_EQ(has_line(out, frame), c.notice) << c.mode;
    EXPECT_EQ(has_line(out, "  Search mode set to Normal"), c.notice) << c.mode;
  }
}

}  // namespace

namespace {

// The multipliers mean what qor/solve.h says: the multiplier of equation i
// is the rate of change of the optimal objective when the equation is asked
// to hold r_i(x) = d; the entry of an active bound is the rate of change
// with the bound's value (an upper bound's at most 0, a lower bound's at
// least 0), 0 for the bounds that are not active.  Minimise x1^2 + 2 x2^2
// (the variable x3) on x1 + x2 = 1 with one bound holding the optimum away
// from (2/3, 1/3).
TEST_F(SolveTest, MultipliersAreTheRatesOfTheOptimalObjective) {
  struct Case {
    const char* what;
    double lb2, ub1;  // the bound that holds: x2 >= lb2 or x1 <= ub1
    double x1, x2;
    double lambda1, lambda2;
    int64_t bound;  // entry of the active bound after the equations: 0..N-1 lower, N.. upper
    double price;
  };
  const Case cases[] = {
      {"upper bound of x1", -10, 0.4, 0.4, 0.6, 2.4, 1.0, 3, -1.6},
      {"lower bound of x2", 0.7, 10, 0.3, 0.7, 0.6, 1.0, 1, 2.2},
  };
  for (const Case& c : cases) {
    qor_test::HostProblem p = qor_test::ParaboloidOnALine();
    p.residuals = [](const double* x, double* r) {
      r[0] = x[0] + x[1] - 1;
      r[1] = x[2] - (x[0] * x[0] + 2 * x[1] * x[1]);
    };
    p.jacobian = [](const double* x, double* j) {
      j[0] = 1, j[1] = 1;
      j[2] = -2 * x[0], j[3] = -4 * x[1], j[4] = 1;
    };
    p.x0 = {0.2, 0.8, 1.32};
    p.xlb[1] = c.lb2;
    p.xub[0] = c.ub1;
    SolveArgs a(p);
    a.size_workspaces();
    a.solve();
    ASSERT_EQ(a.info, 0) << c.what;
    EXPECT_NEAR(a.x[0], c.x1, 1e-6) << c.what;
    EXPECT_NEAR(a.x[1], c.x2, 1e-6) << c.what;
    const double* alam = a.rw.data() + QORPTR.LALAM - 1;
    EXPECT_NEAR(alam[0], c.lambda1, 1e-5) << c.what;
    EXPECT_NEAR(alam[1], c.lambda2, 1e-5) << c.what;
    for (int64_t k = 0; k < 2 * a.n; ++k)
      EXPECT_NEAR(alam[a.m + k], k == c.bound ? c.price : 0.0, 1e-5) << c.what << " entry " << k;
  }
}

// A square problem without objective is still asked for the objective and
// its gradient; zeros answer them.
TEST_F(SolveTest, SquareProblemWithoutObjectiveIsAskedForItAndZerosAnswer) {
  qor_test::HostProblem p = qor_test::SquareLinearPair();
  p.residuals = [](const double* x, double* r) {  // the tank with a valve and a leak
    r[0] = 3.0 - x[1] - 0.2 * x[0];
    r[1] = x[1] * x[1] - 4.0 * x[0];
  };
  p.jacobian = [](const double* x, double* j) {
    j[0] = -0.2, j[1] = -1, j[2] = -4, j[3] = 2 * x[1];
  };
  p.x0 = {1, 1};
  SolveArgs a(p);
  a.size_workspaces();
  a.solve();
  ASSERT_EQ(a.info, 0);
  EXPECT_NEAR(a.x[0], 1.754447, 1e-6);
  EXPECT_NE(std::find(a.requests.begin(), a.requests.end(), 11), a.requests.end());
  EXPECT_NE(std::find(a.requests.begin(), a.requests.end(), 12), a.requests.end());
}

}  // namespace
