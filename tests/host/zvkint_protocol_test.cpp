// The request protocol of the solve entry: a fresh start during a solve, a
// host that hands back other INFO and IRQSTP values than it received, the
// diagonal start matrix, the status table, the untrapped end and running
// out of memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/solve_fixture.h"
#include "host/zvkint.h"
#include "support/armed_call.h"

namespace {

using qor_test::SolveArgs;
using qor_test::SolveTest;
namespace z = qor::host::zvkint;

TEST_F(SolveTest, FreshStartDuringASolveAbandonsIt) {
  SolveArgs a(qor_test::ParaboloidOnALine());
  a.size_workspaces();
  a.start();
  for (int k = 0; k < 3; ++k) {
    a.call();
    ASSERT_EQ(a.info, 1);
    a.answer();
  }
  a.x = {0, 0, 0};
  a.requests.clear();
  a.solve();
  EXPECT_EQ(a.info, 0);
  ASSERT_GE(a.requests.size(), 2u);
  EXPECT_EQ(a.requests[0], 1);
  EXPECT_EQ(a.requests[1], 9);
  EXPECT_NEAR(a.x[0], 0.5, 1e-6);
}

// A host that hands back another INFO or IRQSTP than it received has no
// request skipped: it sees the requests a compliant host sees and each
// return with a request pending says so.
TEST_F(SolveTest, HostHandingBackOtherCodesHasNoRequestSkipped) {
  SolveArgs compliant(qor_test::ParaboloidOnALine());
  compliant.size_workspaces();
  compliant.solve();
  ASSERT_EQ(compliant.info, 0);

  struct Case {
    const char* what;
    int64_t info, irqstp;
  };
  const Case cases[] = {{"INFO 0", 0, -1}, {"INFO 7", 7, -1}, {"IRQSTP 5", 1, 5},
                        {"INFO -3 and IRQSTP 0", -3, 0}};
  for (const Case& c : cases) {
    qor::host::reset_host_state();
    SolveArgs a(qor_test::ParaboloidOnALine());
    a.size_workspaces();
    a.solve([&] {
      a.info = c.info;
      if (c.irqstp >= 0) a.irqstp = c.irqstp;
    });
    EXPECT_EQ(a.info, 0) << c.what;
    EXPECT_EQ(a.requests, compliant.requests) << c.what;
    EXPECT_NEAR(a.x[0], 0.5, 1e-6) << c.what;
  }
}

// ---- the diagonal start matrix

TEST(HessianStart, ValueBySearchMode) {
  struct Case {
    int64_t mode;
    double hesval, want;
  };
  const Case cases[] = {{0, 0.5, 1e-6}, {1, 0.5, 1.0}, {2, 0.5, 0.5},
                        {3, 0.5, 5e-7}, {3, 1e-4, 1e-9}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(z::hessian_start(c.mode, c.hesval), c.want) << c.mode << " " << c.hesval;
}

// An objective variable takes |HOBJ| XSCALE^2, at least 1e-6, in the modes
// that use the objective's Hessian; every other entry the start value.
// With Objective Hessian Start (the default) every mode uses a positive
// entry, and an entry without a curvature (0, or negative outside ADVANCED
// and SCALED) keeps the start value; without it only ADVANCED and SCALED
// use the diagonal and an entry 0 gets 1e-6.
TEST(HessianStart, ObjectiveVariablesTakeTheirScaledCurvature) {
  struct Case {
    int64_t mode, objective_start;
    double hesval, hobj, want_obj, want_other;
  };
  const Case cases[] = {
      {2, 0, 0.5, 2.0, 18.0, 0.5}, {2, 0, 0.5, -2.0, 18.0, 0.5}, {2, 0, 0.5, 0.0, 1e-6, 0.5},
      {3, 0, 1e-4, 2.0, 18.0, 1e-9}, {0, 0, 0.5, 2.0, 1e-6, 1e-6}, {1, 0, 0.5, 2.0, 1.0, 1.0},
      {2, 1, 0.5, 2.0, 18.0, 0.5}, {2, 1, 0.5, -2.0, 18.0, 0.5}, {2, 1, 0.5, 0.0, 0.5, 0.5},
      {3, 1, 1e-4, 0.0, 1e-9, 1e-9}, {0, 1, 0.5, 2.0, 18.0, 1e-6}, {1, 1, 0.5, 2.0, 18.0, 1.0},
      {1, 1, 0.5, 0.0, 1.0, 1.0}, {1, 1, 0.5, -2.0, 1.0, 1.0}, {1, 1, 0.5, 1e-9, 1e-6, 1.0},
  };
  const OPTSRM_block srm = OPTSRM;
  const QORHES_block hes = QORHES;
  const QORPRT_block prt = QORPRT;
  QORPRT.LUPRT = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objective_start);
    OPTSRM.ISTEP = c.mode;
    QORHES.HESVAL = c.hesval;
    QORHES.IOBHES = c.objective_start;
    // Three variables, the second the objective's, with scale factor 3.
    std::vector<double> rw = {1, 3, 1, 1, -1, -1, -1, -1};
    std::vector<double> hobj = {7, c.hobj, 7};
    std::vector<int64_t> iobj = {2}, ivusr = {1, 2, 3};
    std::string xname(65 * 3, ' ');
    z::Args a{};
    a.RW = rw.data();
    a.HOBJ = hobj.data();
    a.IOBJ = iobj.data();
    a.IVUSR = ivusr.data();
    a.XNAME = xname.data();
    qor::host::SolveState s;
    s.n = 3, s.nobj = 1, s.lxscale = 1, s.lhdiag = 5;
    z::build_hdiag(a, s);
    EXPECT_DOUBLE_EQ(rw[5], c.want_obj) << c.mode << " " << c.hobj;
    EXPECT_DOUBLE_EQ(rw[4], c.want_other) << c.mode;
    EXPECT_DOUBLE_EQ(rw[6], c.want_other) << c.mode;
    EXPECT_DOUBLE_EQ(rw[7], c.want_other) << "the slack's entry, mode " << c.mode;
  }
  OPTSRM = srm;
  QORHES = hes;
  QORPRT = prt;
}

// ---- the end of a solve

// Every status of the driver, by STAT of QORHST (its regular exits) or by
// its INFO argument (its early exits); a later row wins.
TEST(StatusTable, EveryStatusOfTheDriverIsMapped) {
  struct Case {
    int64_t stat, status, want;
  };
  const Case cases[] = {
      {15, 15, -1}, {5, 5, -2},  {3, 3, -3},   {2, 2, -4},   {9, 9, -5},
      {0, 6, -6},   {0, 7, -7},  {0, 8, -8},   {6, 6, -9},   {10, 10, -10},
      {1, 1, 1},    {4, 4, 1},   {1, 1, 0},    {10, 1, -10}, {0, -1, 1},
  };
  for (const Case& c : cases) {
    const int64_t info = c.want == 0 ? 0 : 1;
    EXPECT_EQ(z::mapped_status(c.stat, c.status, info), c.want) << c.stat << " " << c.status;
  }
}

// A solve that ends with no status the table maps (the step control's
// direction failure among them) is an untrapped end.
TEST_F(SolveTest, UnmappedEndIsUntrapped) {
  int64_t info = 1;
  z::Args a{};
  a.INFO = &info;
  testing::internal::CaptureStderr();
  z::end_solve(a, z::mapped_status(4, 4, 1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(info, -99);
  EXPECT_EQ(err, " Warning - Untrapped Error Exit from QOR\n");
}

// Out of memory anywhere in a fresh start ends it with a failure status,
// never as solved nor with a request the solve cannot answer, and the next
// solve works.
TEST_F(SolveTest, OutOfMemoryAtAFreshStartIsAFailure) {
  bool fired = true;
  for (int64_t k = 1; fired && k < 400; ++k) {
    SolveArgs a(qor_test::ParaboloidOnALine());
    a.size_workspaces();
    a.start();
    const qor::test::Armed r = qor::test::run_armed(k, [&] { a.call(); });
    fired = r.fired;
    if (!fired) break;
    EXPECT_TRUE(a.info == 1 || a.info == -6 || a.info == -9 || a.info == -99)
        << "allocation " << k << ": INFO " << a.info;
    SolveArgs b(qor_test::ParaboloidOnALine());
    b.size_workspaces();
    b.solve();
    EXPECT_EQ(b.info, 0) << "after allocation " << k;
  }
  EXPECT_FALSE(fired);
}

}  // namespace
