// The iterations of the SQP driver with a host that answers its requests:
// the stream of requests by Jacobian frequency and store size, every trial
// point and accepted point on the line from the base point along the step,
// the iteration limit, the cancellations of a convergence, the operator's
// commands and interrupt codes, and the end of a solve (X in host units,
// shadow prices, the status word, the Jacobian data file of a
// maximisation, the report iterations).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "platform/host_services.h"
#include "qor/blocks.h"
#include "sqp/driver_fixture.h"
#include "sqp/hs_problems.h"
#include "sqp/sqp_host.h"
#include "sqp/sqp_state.h"

namespace {

using qor_test::SqpHost;
using qor_test::TestProblem;

// min x1 + x2  s.t.  x1^2 + x2^2 = 2, from (-2, -0.5); optimum (-1, -1).
TestProblem circle() {
  TestProblem p = qor_test::two_variable(
      "Circle", {-2.0, -0.5}, [](const double* x) { return x[0] + x[1]; },
      [](const double*, double* g) { g[0] = 1.0, g[1] = 1.0; },
      [](const double* x, double* c) { c[0] = x[0] * x[0] + x[1] * x[1] - 2.0; },
      [](const double* x, double* v) { v[0] = 2 * x[0], v[1] = 2 * x[1]; }, {{0, 1}});
  p.f_opt = -2.0;
  p.x_opt = {-1.0, -1.0};
  return p;
}

// min (x1^2 + x2^2)/2  s.t.  x1 + x2 = 2, from the feasible (2, 0): without
// variable scaling and with the unit start matrix the first QP step is
// exact and taken in full, and iteration 1 meets the tests.
TestProblem exact_quadratic() {
  TestProblem p = qor_test::two_variable(
      "ExactQuadratic", {2.0, 0.0},
      [](const double* x) { return 0.5 * (x[0] * x[0] + x[1] * x[1]); },
      [](const double* x, double* g) { g[0] = x[0], g[1] = x[1]; },
      [](const double* x, double* c) { c[0] = x[0] + x[1] - 2.0; },
      [](const double*, double* v) { v[0] = 1.0, v[1] = 1.0; }, {{0, 1}});
  p.f_opt = 1.0;
  p.x_opt = {1.0, 1.0};
  return p;
}

// min (x1-3)^2 + (x2-3)^2  s.t.  x1 - x2 = 0, x1 <= 2, from (0.5, 0.5):
// optimum (2, 2), equation multiplier 2, upper-bound multiplier 4.
TestProblem upper_bound_active() {
  TestProblem p = qor_test::two_variable(
      "UpperBoundActive", {0.5, 0.5},
      [](const double* x) { return (x[0] - 3) * (x[0] - 3) + (x[1] - 3) * (x[1] - 3); },
      [](const double* x, double* g) { g[0] = 2 * (x[0] - 3), g[1] = 2 * (x[1] - 3); },
      [](const double* x, double* c) { c[0] = x[0] - x[1]; },
      [](const double*, double* v) { v[0] = 1.0, v[1] = -1.0; }, {{0, 1}});
  p.upper = {2.0, 10.0};
  p.f_opt = 2.0;
  p.x_opt = {2.0, 2.0};
  return p;
}

class Iterations : public qor_test::SqpDriverTest {
 protected:
  void SetUp() override {
    SqpDriverTest::SetUp();
    qor_test::host_run_settings();
    // qor.msg is looked for in the current directory.
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(file_of(kStd)).parent_path());
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    QOREXE.LEXEC = 0;
    SqpDriverTest::TearDown();
  }

  // X (host units) against (XOLD + ALPHA D) XSCALE at a trial or an
  // accepted point.
  static void expect_on_the_step(const SqpHost& h, const char* where) {
    const qor::sqp::WorkPartition& part = qor::sqp::state().driver.part;
    for (int64_t j = 1; j <= h.n; ++j) {
      const double xold = h.w[static_cast<size_t>(part.lxold + j - 2)];
      const double d = h.w[static_cast<size_t>(part.ld + j - 2)];
      const double want = (xold + h.alpha * d) * h.xscale(j);
      EXPECT_NEAR(h.x[static_cast<size_t>(j - 1)], want, 1e-12 * (1 + std::abs(want)))
          << where << " iteration " << QORSQW.ITER << " variable " << j;
    }
  }

  static void expect_at_optimum(const SqpHost& h) {
    const TestProblem& p = h.problem();
    for (int64_t j = 0; j < p.n; ++j)
      EXPECT_NEAR(h.x[static_cast<size_t>(j)], p.x_opt[static_cast<size_t>(j)], 1e-6) << j;
  }

  std::filesystem::path cwd_;
};

// ---- the stream of requests ----------------------------------------------------------
struct StreamCase {
  const char* what;
  int64_t njac, nu1;
  int64_t lsalg = 3;  // 0: the step control
};

TEST_F(Iterations, RequestsByJacobianFrequencyAndStoreSize) {
  const StreamCase cases[] = {
      {"every iteration, store of 10", 1, 10},
      {"every third iteration, store of 10", 3, 10},
      {"every iteration, store of 2", 1, 2},
      {"every second iteration, store of 10", 2, 10},
      // The step control accepts no trial that fails its tests (it has no
      // watchdog acceptance like the line search's): on this problem the
      // Jacobian of the start, kept into iteration 1 by a frequency of 2 or
      // more, makes the step of iteration 1 raise the true merit at every
      // length, and the step control ends there with its trial limit.
      {"step control, every iteration", 1, 10, 0},
  };
  const QORHES_block kept = QORHES;
  for (const int64_t rolling : {0, 1})
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(rolling == 1 ? "Hessian Store ROLL" : "Hessian Store RESTART");
    qor::sqp::reset_state();
    QORHES.IQNROL = rolling;
    QORPM3.NU1 = c.nu1;
    QORLSA.LSALG = c.lsalg;
    SqpHost h(circle());
    h.njac = c.njac;
    std::vector<std::pair<int64_t, int64_t>> seen;  // (iteration, request)
    h.on_request = [&](int64_t r) {
      seen.emplace_back(QORSQW.ITER, r);
      // Every trial point, and the accepted point when new derivatives are
      // asked for, lies on the step from the base point.
      if (r == -25 || r == -20) expect_on_the_step(h, r == -25 ? "trial" : "accepted");
    };
    h.solve();
    ASSERT_EQ(h.info, 1);
    EXPECT_EQ(h.iflag, 0);
    expect_at_optimum(h);
    const int64_t last = QORSQW.ITER;  // the converged iteration takes no step
    ASSERT_GE(last, 3);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(int64_t{0}, int64_t{-10}));
    std::map<int64_t, std::vector<int64_t>> by_iter;
    for (size_t k = 1; k < seen.size(); ++k) by_iter[seen[k].first].push_back(seen[k].second);
    // The store: a pair in every iteration that took new derivatives.
    // RESTART: the store emptied (-30) in the iteration that finds it full.
    // ROLL: a full store drops its oldest pair for the new one, and asks
    // for a new start diagonal (-30) at the first drop and every NU1-th
    // after it.
    // The solve ends only on derivatives of the point it ends at: the
    // iteration before the converged one takes new derivatives, on
    // schedule or not.
    int64_t npair = 0, evaluations = 1, drops = 0;
    for (int64_t it = 0; it < last; ++it) {
      SCOPED_TRACE(it);
      const std::vector<int64_t>& r = by_iter[it];
      ASSERT_FALSE(r.empty());
      // Trial points first, then the new derivatives, then the diagonal.
      size_t k = 0;
      while (k < r.size() && r[k] == -25) ++k;
      EXPECT_GE(k, 1u);
      const bool derivatives = (it + 1) % c.njac == 0 || it == last - 1;
      evaluations += derivatives ? 1 : 0;
      bool diagonal = false;
      if (rolling == 0) {
        diagonal = npair >= c.nu1;
        npair = diagonal ? 0 : npair + (derivatives ? 1 : 0);
      } else if (derivatives && npair >= c.nu1) {
        diagonal = drops++ % c.nu1 == 0;
      } else if (derivatives) {
        ++npair;
      }
      std::vector<int64_t> rest(r.begin() + static_cast<std::ptrdiff_t>(k), r.end());
      std::vector<int64_t> want;
      if (derivatives) want.push_back(-20);
      if (diagonal) want.push_back(-30);
      EXPECT_EQ(rest, want);
    }
    EXPECT_TRUE(by_iter[last].empty());
    EXPECT_EQ(QORCTR.NJEVAL, evaluations);
  }
  QORHES = kept;
}

TEST_F(Iterations, IterationLimitOfOne) {
  QORPM3.MAXIT = 1;
  SqpHost h(circle());
  h.solve();
  EXPECT_EQ(h.info, 2);
  EXPECT_EQ(QORHST.STAT, 2);
  EXPECT_EQ(QORSQW.ITER, 1);
  EXPECT_NE(h.iflag, 0);
  // Two iterations, each opened by its progress line.
  const std::vector<std::string> std_lines = lines(kStd);
  EXPECT_EQ(std::count(std_lines.begin(), std_lines.end(), "+[QOR] Computations..."), 2);
  const std::string pad(15, ' ');
  // The measures of the last test and their tolerances follow the message.
  const std::vector<std::string> box = {
      "",
      pad + "+---------------------- ERROR ----------------------+",
      "",
      pad + "  Error return from [QOR] solver due to the maximum",
      pad + "  number of iterations (    1) being reached.",
      "",
      pad + "  Measure              Value       Tolerance",
  };
  // The box closes the iterations on OUT: the final report follows it.
  const std::vector<std::string> out = lines(kOut);
  const auto at = std::search(out.begin(), out.end(), box.begin(), box.end());
  ASSERT_NE(at, out.end());
  const auto closing = std::find(out.begin(), out.end(), " Sparsity and Sizing Statistics");
  EXPECT_LT(at, closing);
  EXPECT_EQ(std::search(at + 1, out.end(), box.begin(), box.end()), out.end());
  ASSERT_GE(out.end() - at, static_cast<std::ptrdiff_t>(box.size() + 6));
  const auto rows = at + static_cast<std::ptrdiff_t>(box.size());
  const char* labels[] = {"  Objective", "  Residual", "  Feasibility", "  Stationarity"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[k].rfind(pad + labels[k], 0), 0u) << rows[k];
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], pad + "+---------------------------------------------------+");
  EXPECT_TRUE(has(kStd, pad + "  number of iterations (    1) being reached."));
}

// ---- cancellations of a convergence --------------------------------------------------
TEST_F(Iterations, ConvergenceCancelledByCreepOrTrustRegion) {
  struct Case {
    const char* what;
    int64_t citr, itrmod, ntrfix, ntrrmp;
    const char* notice;  // empty: none
    int64_t citr_after, ntrfix_after, ntrrmp_after;
    int64_t last_iter;
  };
  const Case cases[] = {
      {"no cancellation", 0, 0, 2, 2, "", 0, 2, 2, 1},
      {"forced creep still running", 10, 0, 2, 2,
       " *** Convergence criteria were met on Forced Creep Mode", 0, 2, 2, 2},
      {"trust region still acting", 0, 1, 2, 2,
       " *** Convergence criteria were met on Active Trust Mode", 0, 1, 0, 2},
      {"trust region over", 0, 1, 0, 0, "", 0, 0, 0, 1},
      // One cancellation per test: creep at iteration 1, then the trust
      // region at iteration 2 (2 <= 2 + 2), which it ends there.
      {"creep, then the trust region", 10, 1, 2, 2,
       " *** Convergence criteria were met on Forced Creep Mode", 0, 2, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    OPTCRP.CITR = c.citr;  // creep steps of full length
    QORHSL.ITRMOD = c.itrmod;
    QORHSL.NTRFIX = c.ntrfix;
    QORHSL.NTRRMP = c.ntrrmp;
    QORHSL.TRSIZE = 1.0;  // the region never confines the step
    OPTSRM.ISTEP = 1;     // the unit start matrix, the objective's Hessian
    OPTSCL.ISCFLG = 0;
    const size_t out0 = lines(kOut).size();
    SqpHost h(exact_quadratic());
    h.solve();
    EXPECT_EQ(h.info, 1);
    EXPECT_EQ(h.iflag, 0);
    expect_at_optimum(h);
    EXPECT_EQ(QORSQW.ITER, c.last_iter);
    EXPECT_EQ(OPTCRP.CITR, c.citr_after);
    EXPECT_EQ(QORHSL.NTRFIX, c.ntrfix_after);
    EXPECT_EQ(QORHSL.NTRRMP, c.ntrrmp_after);
    const std::string notice = c.notice;
    if (notice.empty()) {
      for (const std::string& l : lines_since(kOut, out0))
        EXPECT_EQ(l.find("Convergence criteria were met"), std::string::npos) << l;
    } else {
      const std::vector<std::string> want = {"", notice,
                                             "     Reseting Mode and attempting full step ...", ""};
      const std::vector<std::string> got = lines_since(kOut, out0);
      const auto at = std::search(got.begin(), got.end(), want.begin(), want.end());
      EXPECT_NE(at, got.end());
    }
  }
}

// The same equation twice: every basis is rank-deficient.  The first
// convergence is cancelled (the store is emptied at the end of that
// iteration, -30), the second ends the run with the singular-basis status
// and its box.
TEST_F(Iterations, SingularBasisAtTwoConvergenceTests) {
  TestProblem p;
  p.name = "TwiceTheSameEquation";
  p.n = 3;
  p.m = 2;
  p.x0 = {0.5, 0.5, 0.5};
  p.lower = {-10.0, -10.0, -10.0};
  p.upper = {10.0, 10.0, 10.0};
  qor_test::set_pattern(p, {{0, 1}, {0, 1}});
  p.objective = [](const double* x) { return x[0] * x[0] + x[1] * x[1] + x[2] * x[2]; };
  p.gradient = [](const double* x, double* g) {
    for (int k = 0; k < 3; ++k) g[k] = 2 * x[k];
  };
  p.residuals = [](const double* x, double* c) { c[0] = c[1] = x[0] + x[1] - 2.0; };
  p.jacobian = [](const double*, double* v) { v[0] = v[1] = v[2] = v[3] = 1.0; };
  SqpHost h(p);
  std::vector<std::pair<int64_t, int64_t>> seen;
  h.on_request = [&](int64_t r) { seen.emplace_back(QORSQW.ITER, r); };
  const size_t out0 = lines(kOut).size();
  h.solve();
  EXPECT_EQ(h.info, 10);
  EXPECT_EQ(QORHST.STAT, 10);
  EXPECT_NE(h.iflag, 0);
  const std::vector<std::string> got = lines_since(kOut, out0);
  const std::vector<std::string> notice = {
      "", " *** Convergence criteria were met with a singular Jacobian.",
      "     Reseting Hessian and attempting full step ...", ""};
  const auto at = std::search(got.begin(), got.end(), notice.begin(), notice.end());
  ASSERT_NE(at, got.end());
  const std::string pad(15, ' ');
  EXPECT_TRUE(has(kOut, pad + "  Error return from [QOR] due to a singular Jacobian", out0));
  EXPECT_TRUE(has(kOut, pad + "  in the last iteration.  Check largest residuals.", out0));
  EXPECT_TRUE(has(kOut, pad + "  If small, the solution may still be correct.", out0));
  EXPECT_TRUE(has(kStd, pad + "  If small, the solution may still be correct."));
  // The cancelled iteration ends with the emptied store.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().second, -30);
  EXPECT_EQ(seen.back().first, QORSQW.ITER - 1);
}

// A creep step of length 0 (a setting no check refuses) takes no step and
// gives no gradient difference: no pair is stored, and the run goes on.
TEST_F(Iterations, ZeroStepLengthAddsNoPair) {
  OPTCRP.ICREEP = 1;
  OPTCRP.CITR = 1;
  OPTCRP.STEP0 = 0.0;
  SqpHost h(circle());
  int64_t pairs_after_first = -1;
  h.on_request = [&](int64_t r) {
    if (r == -25 && QORSQW.ITER == 1 && pairs_after_first < 0) pairs_after_first = QORSQW.NPAIR;
  };
  h.solve();
  EXPECT_EQ(pairs_after_first, 0);
  EXPECT_TRUE(has(kOut, " *** Zero step length: no quasi-Newton update in this iteration."));
  EXPECT_EQ(h.info, 1);
  EXPECT_LE(std::abs(h.objective() + 2.0), 1e-6);
  EXPECT_LE(h.max_violation(), 1e-6);
}

// ---- operator input ------------------------------------------------------------------
TEST_F(Iterations, AbortFromTheUserCommunicationsFile) {
  SqpHost h(circle());
  h.on_request = [&](int64_t r) {
    if (r == -20 && QORSQW.ITER == 1) std::ofstream("qor.msg") << "ABORT\n";
  };
  h.solve();
  EXPECT_EQ(h.info, 9);
  EXPECT_EQ(QORHST.STAT, 9);
  EXPECT_EQ(QORSQW.ITER, 2);
  EXPECT_FALSE(std::filesystem::exists("qor.msg"));
  const std::string pad(15, ' ');
  EXPECT_TRUE(has(kOut, pad + "  Error return due to an ABORT message from the"));
  EXPECT_TRUE(has(kOut, pad + "  user communications file QOR.MSG."));
  // X is handed back in host units: the point accepted in the iteration
  // that read the file.
  expect_on_the_step(h, "end");
}

TEST_F(Iterations, OperatorInterruptCodes) {
  struct Case {
    int64_t code;
    int64_t info;  // at the end of the run
  };
  for (const Case& c : {Case{2, 1}, Case{3, 1}, Case{7, 9}, Case{0, 1}}) {
    SCOPED_TRACE(c.code);
    qor::sqp::reset_state();
    QOREXE.LEXEC = -1;
    OPTQPC.QPITPA = 10.0;
    OPTCNV.ACCOBJ = 1e-10;
    OPTCRP.ICREEP = 1;
    OPTCRP.CITR = 0;
    SqpHost h(circle());
    bool pushed = false;
    h.on_request = [&](int64_t r) {
      if (r == -20 && !pushed) {
        qor::host::push_interrupt_code(c.code);
        pushed = true;
      }
    };
    const size_t out0 = lines(kOut).size();
    h.solve();
    EXPECT_EQ(h.info, c.info);
    if (c.code == 2) {
      EXPECT_EQ(OPTQPC.QPITPA, 0.0);
      EXPECT_EQ(OPTCNV.ACCOBJ, 1.0);
    } else {
      EXPECT_EQ(OPTQPC.QPITPA, 10.0);
      EXPECT_EQ(OPTCNV.ACCOBJ, 1e-10);
    }
    EXPECT_EQ(OPTCRP.ICREEP, c.code == 3 ? 0 : 1);
    if (c.code == 7) {
      // An interrupt ends the run after the iteration it came in, without a
      // box of the driver.
      EXPECT_EQ(QORSQW.ITER, 1);
      for (const std::string& l : lines_since(kOut, out0))
        EXPECT_EQ(l.find("Error return"), std::string::npos) << l;
    }
  }
}

// ---- the end of a solve --------------------------------------------------------------
TEST_F(Iterations, EndOfSolveInHostUnitsWithShadowPrices) {
  SqpHost h(upper_bound_active());
  h.solve();
  ASSERT_EQ(h.info, 1);
  EXPECT_EQ(QORHST.STAT, 1);
  expect_at_optimum(h);
  // The equation's multiplier, and the upper bound of x1 (constraint
  // M+NLB+1) as a negative shadow price in host units.
  EXPECT_NEAR(h.alam[0], 2.0, 1e-6);
  EXPECT_NEAR(h.alam[3], -4.0, 1e-6);
  // Other bounds carry no price.
  EXPECT_EQ(h.alam[1], 0.0);
  EXPECT_EQ(h.alam[2], 0.0);
  EXPECT_EQ(h.alam[4], 0.0);
}

TEST_F(Iterations, MaximisationWithTheJacobianDataFile) {
  QORCAS.JACSAV = 1;
  QOR_QOROB1.IOBSNS = 0;
  SqpHost h(upper_bound_active());
  h.solve();
  ASSERT_EQ(h.info, 1);
  QOR_QOROB1.IOBSNS = 1;
  QORCAS.JACSAV = 0;
  // The listed gradient entries negated, the Jacobian in host units.
  std::vector<double> g(2);
  h.problem().gradient(h.x.data(), g.data());
  EXPECT_NEAR(h.gobj[0], -g[0] * h.xscale(1), 1e-9);
  EXPECT_NEAR(h.gobj[1], -g[1] * h.xscale(2), 1e-9);
  EXPECT_EQ(h.jac[0], 1.0);
  EXPECT_EQ(h.jac[1], -1.0);
  // A warm start scales the Jacobian again.
  EXPECT_TRUE(qor::sqp::state().driver.jac_unscaled);
}

TEST_F(Iterations, ReportIterationsByPrintFrequency) {
  for (const int64_t iprint : {int64_t{3}, int64_t{0}}) {
    SCOPED_TRACE(iprint);
    qor::sqp::reset_state();
    QORPM3.IPRINT = iprint;
    QORINF.JSTAT = 0;
    SqpHost h(qor_test::hs_problem("HS39"));
    std::vector<std::pair<int64_t, int64_t>> stages;  // (iteration, stage)
    h.on_request = [&](int64_t) {
      if (QORINF.JSTAT != 0) stages.emplace_back(QORSQW.ITER, QORINF.JSTAT);
      QORINF.JSTAT = 0;
    };
    h.solve();
    ASSERT_EQ(h.info, 1);
    const int64_t last = QORSQW.ITER;
    ASSERT_GE(last, 7);
    if (QORINF.JSTAT != 0) stages.emplace_back(last, QORINF.JSTAT);
    std::vector<std::pair<int64_t, int64_t>> want;
    if (iprint != 0) {
      want.emplace_back(0, 3);
      for (int64_t it = 3; it < last; it += 3) want.emplace_back(it, 4);
      want.emplace_back(last, 5);
    }
    EXPECT_EQ(stages, want);
  }
}

}  // namespace
