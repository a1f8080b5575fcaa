// Whole solves of problems whose equation cannot be met inside the bounds,
// through the driver and a host that answers its requests: the slack
// diagnostics of the QP name the bounds that hold the infeasibility, the
// micro-infeasibility handling relaxes the one with the largest shadow
// value (each time with its box), and the solve ends in the QP failure,
// never in success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "sqp/driver_fixture.h"
#include "sqp/hs_problems.h"
#include "sqp/sqp_host.h"

namespace {

using qor_test::SqpHost;
using qor_test::TestProblem;

const std::string kPad15(15, ' ');

// min x2^2  s.t.  x1 - 10.5 = 0, from (9, 1): the upper bound 10 of x1
// alone keeps the equation from being met.
TestProblem held_by_one_bound() {
  return qor_test::two_variable(
      "OneBound", {9.0, 1.0}, [](const double* x) { return x[1] * x[1]; },
      [](const double* x, double* g) { g[0] = 0.0, g[1] = 2 * x[1]; },
      [](const double* x, double* c) { c[0] = x[0] - 10.5; },
      [](const double*, double* v) { v[0] = 1.0; }, {{0}});
}

// min (x1 - x2)^2  s.t.  x1 + x2 - 21 = 0, from (9, 9): both upper bounds
// hold it.
TestProblem held_by_two_bounds() {
  return qor_test::two_variable(
      "TwoBounds", {9.0, 9.0}, [](const double* x) { return (x[0] - x[1]) * (x[0] - x[1]); },
      [](const double* x, double* g) {
        g[0] = 2 * (x[0] - x[1]);
        g[1] = -2 * (x[0] - x[1]);
      },
      [](const double* x, double* c) { c[0] = x[0] + x[1] - 21.0; },
      [](const double*, double* v) { v[0] = v[1] = 1.0; }, {{0, 1}});
}

class InfeasibleSolve : public qor_test::SqpDriverTest {
 protected:
  void SetUp() override {
    SqpDriverTest::SetUp();
    qor_test::host_run_settings();
    saved_act_ = OPTACT;
  }
  void TearDown() override {
    OPTACT = saved_act_;
    SqpDriverTest::TearDown();
  }

  // How many lines of the unit begin with `prefix`.
  int64_t count_prefix(int64_t unit, const std::string& prefix) const {
    const std::vector<std::string> r = lines(unit);
    return std::count_if(r.begin(), r.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  static void expect_qp_failure(const SqpHost& h) {
    EXPECT_EQ(h.info, 5);
    EXPECT_EQ(QORHST.STAT, 5);
    EXPECT_NE(h.iflag, 0);
  }

  void expect_failure_boxes(const char* qp_reason) const {
    EXPECT_TRUE(has(kOut, kPad15 + "  Error return from [QOR] solver subroutine QORQPS"));
    EXPECT_TRUE(has(kOut, kPad15 + qp_reason));
    EXPECT_TRUE(has(kStd, kPad15 + qp_reason));
    EXPECT_TRUE(has(kOut, kPad15 + "  because of an error return from the QP subproblem."));
  }

 private:
  OPTACT_block saved_act_{};
};

struct HeldCase {
  const char* what;
  TestProblem (*problem)();
  std::vector<std::string> named;  // the bounds the diagnostics list
  std::vector<int64_t> relaxed;    // how often each is relaxed
};

TEST_F(InfeasibleSolve, DiagnosticsNameTheBoundsAndTheLargestIsRelaxed) {
  const HeldCase cases[] = {
      {"one bound", held_by_one_bound, {"Upper Bnd x1"}, {5}},
      // Equal shadow values: the first in the working set is relaxed; the
      // re-solves order the set anew, and the attempts go to x1, x2, x2,
      // x1, x2.
      {"two bounds", held_by_two_bounds, {"Upper Bnd x1", "Upper Bnd x2"}, {2, 3}},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.what);
    SqpDriverTest::TearDown();
    SqpDriverTest::SetUp();
    qor_test::host_run_settings();
    OPTACT.IMIFH = 1;
    OPTACT.MIFATT = 5;
    OPTACT.TOLMIF = 1e-12;
    SqpHost h(c.problem());
    h.solve();
    expect_qp_failure(h);

    const std::vector<std::string> out = lines(kOut);
    EXPECT_GE(count_prefix(kOut, " Active Bounds"), 1);
    for (const std::string& b : c.named) {
      // Row: its index as I6, five blanks, the description.
      const std::string row = "     " + b.substr(b.size() - 1) + "     " + b;
      EXPECT_GE(count_prefix(kOut, row), 1) << b;
    }
    // One box per attempt, each naming the bound; the host's bound has
    // moved by all the relaxations and keeps the move.
    EXPECT_EQ(count_prefix(kOut, std::string(10, ' ') +
                                     "+------------------- INFORMATION -------------------+"),
              OPTACT.MIFATT);
    for (size_t j = 0; j < c.named.size(); ++j) {
      const std::string number = std::to_string(j + 1);
      EXPECT_EQ(count_prefix(kOut, std::string(18, ' ') + number + "  " + c.named[j]),
                c.relaxed[j])
          << c.named[j];
      EXPECT_NEAR(h.bu[j] - 10.0, static_cast<double>(c.relaxed[j]) * OPTACT.TOLMIF, 1e-14);
    }
    EXPECT_TRUE(has(kOut, std::string(10, ' ') + "  Its value is increased by  1.00000D-12"));
    EXPECT_TRUE(has(kStd, kPad15 + "Micro-infeasibility handling is now active ..."));
    expect_failure_boxes("  because of too many invocations of micro-infeasibility");
  }
}

TEST_F(InfeasibleSolve, WithoutRelaxationTheSlackFallsUntilNoFeasiblePoint) {
  OPTACT.IMIFH = 0;
  SqpHost h(held_by_one_bound());
  h.solve();
  expect_qp_failure(h);
  EXPECT_GE(count_prefix(kOut, "     1     Upper Bnd x1"), 1);
  EXPECT_EQ(count_prefix(kOut, std::string(10, ' ') + "+------------------- INFORMATION"), 0);
  EXPECT_EQ(h.bu[0], 10.0);
  EXPECT_LE(h.x[0], 10.0);
  EXPECT_TRUE(has(kOut, kPad15 + "  will be IGNORED and the QP Slack variable upper"));
  expect_failure_boxes("  because the problem has NO FEASIBLE SOLUTION.");
}

}  // namespace
