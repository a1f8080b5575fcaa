// QPSTEP with a scripted QP: the answers to the QP's requests, the trust
// region, the retries of an infeasible QP, the state it gives back on every
// way out and the working set it carries between iterations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qp/qp_state.h"
#include "sqp/qpstep_fixture.h"
#include "sqp/sqp_state.h"
#include "support/armed_call.h"

namespace qor_test {
namespace {

using Records = std::vector<std::string>;

// A record as the channels write it: 80 columns.
std::string pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

// A finished QP with slack psi and the working set `ws`.
QpReply finished(double psi, std::vector<int64_t> ws, std::vector<double> yact = {3, -5, 7, 0},
                 int64_t info = 1) {
  QpReply r;
  r.d = {0.125, -0.25, 0.5, psi};
  r.work_set = std::move(ws);
  r.yact = std::move(yact);
  r.info = info;
  return r;
}

QpReply failed(int64_t info, std::vector<int64_t> ws = {}) {
  QpReply r;
  r.info = info;
  r.work_set = std::move(ws);
  return r;
}

// ---- the answers to the QP's requests

TEST_F(QpStepTest, AnswersHessianProductAndGradientRequests) {
  QpReply gradient;  // at D = (0.5, -0.25, 0.125) and psi = 0.75
  gradient.irevcm = 3;
  gradient.d = {0.5, -0.25, 0.125, 0.75};
  QpReply product;
  product.irevcm = 2;
  product.sdir = {1, 2, -1, 5};
  QpReply after_step;  // at D = 0 and psi = 1
  after_step.irevcm = 4;
  after_step.d = {0, 0, 0, 1};
  step({gradient, product, after_step, finished(1, {1, 2, kSlackBound})});

  ASSERT_EQ(script.seen.size(), 4u);
  // B = diag(2, 4, 8) + 0.5 (1,0,1)(1,0,1)' - 0.25 (0,2,0)(0,2,0)', GOBJ = (1, 2, 3).
  EXPECT_EQ(script.seen[1].irevcm, 3);
  EXPECT_EQ(script.seen[1].grad, (std::vector<double>{2.3125, 1.25, 4.3125, -1000}));
  EXPECT_EQ(script.seen[1].qpval, 250.87890625);  // d'Bd/2 + g'd + PSIGRD (1 - psi)
  EXPECT_EQ(script.seen[2].irevcm, 2);
  EXPECT_EQ(script.seen[2].wqp, (std::vector<double>{2, 6, -8, 0}));
  EXPECT_EQ(script.seen[3].irevcm, 4);
  EXPECT_EQ(script.seen[3].grad, (std::vector<double>{1, 2, 3, -1000}));
  EXPECT_EQ(script.seen[3].qpval, 0);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(gobj[kN], -1000);
}

TEST_F(QpStepTest, QpSeesScaledRowsWithSlackColumnAndStepBounds) {
  step(feasible_qp());
  ASSERT_FALSE(script.seen.empty());
  const QpSeen& s = script.seen[0];
  EXPECT_EQ(s.irevcm, 1);
  EXPECT_EQ(s.qpmode, 2);
  // Row 1 (largest entry 4) scaled by 1/4, row 2 (largest 1) by 1; the
  // residual is the slack column's entry.
  EXPECT_EQ(s.jrow, (std::vector<int64_t>{1, 4, 7}));
  EXPECT_EQ(s.jcol, (std::vector<int64_t>{1, 2, 4, 2, 3, 4}));
  EXPECT_EQ(s.jac, (std::vector<double>{1, 0.5, 0.125, -1, 0.5, -0.25}));
  EXPECT_EQ(s.rscale, (std::vector<double>{0.25, 1}));
  // BL/XSCALE - X and BU/XSCALE - X; the slack between 0 and 1.
  EXPECT_EQ(s.xmin, (std::vector<double>{-11, -7, -23, 0}));
  EXPECT_EQ(s.xmax, (std::vector<double>{9, 3, 17, 1}));
  EXPECT_EQ(ilb[kN], kN + 1);
  EXPECT_EQ(iub[kN], kN + 1);
  EXPECT_EQ(xdesc.substr(30 * kN, 30), std::string("QP slack variable") + std::string(13, ' '));
}

TEST_F(QpStepTest, StepBoundsKeepToTheRadius) {
  radius = 2;
  step(feasible_qp());
  ASSERT_FALSE(script.seen.empty());
  EXPECT_EQ(script.seen[0].xmin, (std::vector<double>{-2, -2, -2, 0}));
  EXPECT_EQ(script.seen[0].xmax, (std::vector<double>{2, 2, 2, 1}));
}

// ---- the trust region

TEST_F(QpStepTest, TrustRegionNarrowsThenRampsThenRestoresTheBounds) {
  QORHSL.ITRMOD = 1;  // NTRFIX 2, NTRRMP 2, TRSIZE 0.1
  // Variable 1 (Optim) and 2 (Dec) are decision variables, 3 (Meas) is not;
  // at host values 1 and 4 within [-10, 10].
  struct Row {
    int64_t iter;
    double bl1, bu1, bl2, bu2;
  };
  const Row rows[] = {
      {0, 0, 2, 3, 5},       // Y = 0.1: half-width 1
      {1, 0, 2, 3, 5},       // Y = 0.1
      {2, -4.5, 6.5, -1.5, 9.5},  // Y = 0.55: half-width 5.5
      {3, -9, 10, -6, 10},   // Y = 1: half-width 10, never beyond the saved bounds
      {4, -10, 10, -10, 10}, // over: the saved bounds are back
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.iter);
    QORSQW.ITER = r.iter;
    script.seen.clear();
    step(feasible_qp());
    EXPECT_DOUBLE_EQ(bl[0], r.bl1);
    EXPECT_DOUBLE_EQ(bu[0], r.bu1);
    EXPECT_DOUBLE_EQ(bl[1], r.bl2);
    EXPECT_DOUBLE_EQ(bu[1], r.bu2);
    EXPECT_EQ(bl[2], -10);
    EXPECT_EQ(bu[2], 10);
    ASSERT_FALSE(script.seen.empty());
    EXPECT_DOUBLE_EQ(script.seen[0].xmin[0], r.bl1 - 1);  // the step bounds follow
    EXPECT_DOUBLE_EQ(script.seen[0].xmax[1], r.bu2 / 2 - 2);
  }
  EXPECT_EQ(blorg[0], -10);
  EXPECT_EQ(buorg[1], 10);
}

TEST_F(QpStepTest, TrustRegionWithoutFixedIterationsKeepsItsSize) {
  QORHSL.ITRMOD = 1;
  QORHSL.NTRFIX = 0;
  QORHSL.NTRRMP = 3;  // the region acts at iterations 0 to 2, all of size 0.1
  for (int64_t iter = 0; iter <= 3; ++iter) {
    SCOPED_TRACE(iter);
    QORSQW.ITER = iter;
    step(feasible_qp());
    EXPECT_DOUBLE_EQ(bl[0], iter < 3 ? 0 : -10);
    EXPECT_DOUBLE_EQ(bu[1], iter < 3 ? 5 : 10);
  }
}

TEST_F(QpStepTest, TrustRegionWritesTheNarrowedBounds) {
  QORHSL.ITRMOD = 1;
  QORPRT.LUPRT = 1;
  step(feasible_qp());
  auto line = [](const char* side, std::string desc, const char* value) {
    desc.resize(30, ' ');
    return pad(std::string(" Current ") + side + " Bound for " + desc + " = " + value);
  };
  EXPECT_EQ(out(), (Records{pad(""), pad("*** Trust Region Active ***"),
                            line("Lower", "Feed rate", " 0.00000D+00"),
                            line("Lower", "Reflux ratio", " 3.00000D+00"),
                            line("Upper", "Feed rate", " 2.00000D+00"),
                            line("Upper", "Reflux ratio", " 5.00000D+00")}));
}

TEST_F(QpStepTest, TrustRegionSparesFixedVariablesAndSquareProblems) {
  struct Row {
    const char* what;
    int64_t nodof;
    double trsize;
    char fix1;
    bool narrowed1, narrowed2;
  };
  const Row rows[] = {
      {"acts", 0, 0.1, ' ', true, true},
      {"variable 1 fixed", 0, 0.1, '*', false, true},
      {"no degrees of freedom", 1, 0.1, ' ', false, false},
      {"size 1", 0, 1.0, ' ', false, false},
      {"size 0", 0, 0.0, ' ', false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QORHSL.ITRMOD = 1;
    QORHSL.TRSIZE = r.trsize;
    QORFIX.NODOF = r.nodof;
    fixflg[0] = r.fix1;
    bl = {-10, -10, -10, 0};
    bu = {10, 10, 10, 0};
    step(feasible_qp());
    EXPECT_EQ(bl[0] == 0, r.narrowed1);
    EXPECT_EQ(bl[1] == 3, r.narrowed2);
  }
}

TEST_F(QpStepTest, TrustRegionThatNeverActedRestoresNothing) {
  QORHSL.ITRMOD = 1;
  QORHSL.TRSIZE = 1.0;  // the region never acts; BLORG and BUORG hold no bounds
  for (int64_t iter = 0; iter <= 5; ++iter) {
    QORSQW.ITER = iter;
    step(feasible_qp());
  }
  EXPECT_EQ(bl, (std::vector<double>{-10, -10, -10, 0}));
  EXPECT_EQ(bu, (std::vector<double>{10, 10, 10, 0}));
}

TEST_F(QpStepTest, NextSolveRestoresOnlyTheBoundsItSaved) {
  QORHSL.ITRMOD = 1;
  QORSQW.ITER = 0;
  step(feasible_qp());  // this solve saves [-10, 10]
  EXPECT_EQ(blorg[0], -10);
  // A new solve with a region that does not act: its restoring must not put
  // back the bounds of the last solve.
  QORHSL.TRSIZE = 1.0;
  bl = {-3, -3, -3, 0};
  QORSQW.ITER = 0;
  step(feasible_qp());
  QORSQW.ITER = 4;
  step(feasible_qp());
  EXPECT_EQ(bl, (std::vector<double>{-3, -3, -3, 0}));
}

// ---- an infeasible QP

TEST_F(QpStepTest, InfeasibleQpIsSolvedAgainWithLoweredSlackBound) {
  const std::vector<int64_t> without_slack{1, 2, 4};
  step({finished(0.6, without_slack), finished(0.54, {1, 2, kSlackBound})});
  ASSERT_EQ(script.seen.size(), 2u);
  EXPECT_EQ(script.seen[1].irevcm, 1);
  EXPECT_EQ(script.seen[1].qpmode, 4);
  EXPECT_EQ(script.seen[1].slack_bound, 0.9 * 0.6);
  EXPECT_EQ(script.seen[1].nact, kM);  // the active bounds are dropped
  EXPECT_EQ(info, 0);
  EXPECT_EQ(d[kN], 0.54);
  EXPECT_EQ(std_out(), (Records{pad("+Warning ...  QP slack variable =  5.40000D-01"), pad("")}));
  // The report line is a "+" line: a file receives it without column 1.
  EXPECT_EQ(out(),
            (Records{pad(""), pad("  Warning ...  QP slack variable =  5.40000D-01"), pad("")}));
}

TEST_F(QpStepTest, ConsoleWarningUnderTheExecutiveHasBlankControl) {
  QOREXE.LEXEC = -1;
  step({finished(0.6, {1, 2}), finished(0.54, {1, 2, kSlackBound})});
  EXPECT_EQ(history_.find("+Warning"), std::string::npos);
  EXPECT_NE(history_.find("Warning ...  QP slack variable =  5.40000D-01"), std::string::npos);
}

Records no_feasible_solution_box() {
  const std::string in(15, ' ');
  return {pad(""),
          pad(in + "+---------------------- ERROR -------------------------+"),
          pad(""),
          pad(in + "  Error return from [QOR] solver subroutine QORQPS"),
          pad(in + "  because the problem has NO FEASIBLE SOLUTION. "),
          pad(""),
          pad(in + "  Action : Check the diagnostic messages in the"),
          pad(in + "           EO Solver Report."),
          pad(""),
          pad(in + "+------------------------------------------------------+")};
}

TEST_F(QpStepTest, SlackAtZeroEndsWithNoFeasibleSolution) {
  step({finished(1e-10, {1, 2}), finished(1, {1, 2, kSlackBound})});
  EXPECT_EQ(script.seen.size(), 1u);
  EXPECT_EQ(info, 5);
  EXPECT_EQ(std_out(), no_feasible_solution_box());
  EXPECT_EQ(out(), no_feasible_solution_box());
}

TEST_F(QpStepTest, QpFailureCodes) {
  struct Row {
    int64_t qpinfo, info;
    Records out;
    bool phase1_limit = false;  // the QP stopped at its first-phase iteration limit
  };
  const Row rows[] = {
      {-150, 15, {}},
      {-100, 15, {}},
      {-199, 15, {}},
      {-6, 5, {pad(""), pad("     Error return from QP... QP info =      -6")}},
      {-200, 5, {pad(""), pad("     Error return from QP... QP info =    -200")}},
      {0, 5, {pad(""), pad("     Error return from QP... QP info =       0")}},
      // -QPITER after 150 iterations is not a basis failure.
      {-150, 5, {pad(""), pad("     Error return from QP... QP info =    -150")}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.qpinfo);
    const size_t before = out().size();
    info = 0;
    qor::qp::state().phase1_limit = r.phase1_limit;
    step({failed(r.qpinfo, {1, 2})});
    qor::qp::state().phase1_limit = false;
    EXPECT_EQ(info, r.info);
    const Records all = out();
    EXPECT_EQ(Records(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), r.out);
  }
  EXPECT_TRUE(std_out().empty());
}

TEST_F(QpStepTest, ResolveThatMissesItsSlackBoundFailsSilently) {
  step({finished(0.6, {1, 2}), finished(0.3, {1, 2})});
  EXPECT_EQ(info, 5);
  EXPECT_EQ(script.seen.size(), 2u);
  // Only the warning pair of the re-solve was written.
  EXPECT_EQ(out().size(), 3u);
}

TEST_F(QpStepTest, RetriesThatStayInfeasibleRunOutAcrossIterations) {
  // Each iteration needs a re-solve; the sixth one in a row gives up.
  for (int64_t iter = 1; iter <= 6; ++iter) {
    SCOPED_TRACE(iter);
    QORSQW.ITER = iter;
    info = 0;
    step({finished(0.6, {1, 2}), finished(0.54, {1, 2, kSlackBound})});
    EXPECT_EQ(info, iter < 6 ? 0 : 5);
  }
  const Records o = out();
  const Records box = no_feasible_solution_box();
  ASSERT_GE(o.size(), box.size());
  EXPECT_EQ(Records(o.end() - static_cast<std::ptrdiff_t>(box.size()), o.end()), box);
  // A feasible QP ends the run of retries.
  QORSQW.ITER = 7;
  step(feasible_qp());
  QORSQW.ITER = 8;
  info = 0;
  step({finished(0.6, {1, 2}), finished(0.54, {1, 2, kSlackBound})});
  EXPECT_EQ(info, 0);
}

Records too_many_relaxations_box() {
  const std::string in(15, ' ');
  return {pad(""),
          pad(in + "+---------------------- ERROR -------------------------+"),
          pad(""),
          pad(in + "  Error return from [QOR] solver subroutine QORQPS"),
          pad(in + "  because of too many invocations of micro-infeasibility"),
          pad(in + "  handling"),
          pad(""),
          pad(in + "  Action : Check the diagnostic messages in the"),
          pad(in + "           EO Solver Report."),
          pad(""),
          pad(in + "+------------------------------------------------------+")};
}

TEST_F(QpStepTest, NoRelaxationAllowedEndsAtTheFirstAttempt) {
  OPTACT.IMIFH = 1;
  OPTACT.MIFATT = 0;
  step({finished(0.6, {1, 2}), finished(1, {1, 2, kSlackBound})});
  EXPECT_EQ(info, 5);
  EXPECT_EQ(script.seen.size(), 1u);
  EXPECT_EQ(std_out(), too_many_relaxations_box());
}

TEST_F(QpStepTest, RelaxationWithoutCandidateSolvesTheSameQpAgain) {
  OPTACT.IMIFH = 1;
  OPTACT.MIFATT = 1;
  step({finished(0.6, {1, 2}), finished(0.6, {1, 2})});
  EXPECT_EQ(info, 5);
  ASSERT_EQ(script.seen.size(), 2u);
  EXPECT_EQ(script.seen[1].qpmode, 2);       // not a re-solve with a lowered bound
  EXPECT_EQ(script.seen[1].slack_bound, 1);
  const std::string in(15, ' ');
  Records want{pad(""),
               pad(in + "+--------------------- WARNING ------------------------+"),
               pad(""),
               pad(in + "  Warning from [QOR] solver subroutine QORSQP"),
               pad(in + "  Microinfeasibility handling is enabled but no"),
               pad(in + "  candidate for bound relaxation has been found."),
               pad(""),
               pad(in + "  Action : Please contact Velmora for assistance."),
               pad(""),
               pad(in + "+------------------------------------------------------+")};
  for (const std::string& l : too_many_relaxations_box()) want.push_back(l);
  EXPECT_EQ(std_out(), want);
}

// ---- what every way out gives back

TEST_F(QpStepTest, FinishRestoresJacobianAndHandsOverTheActiveSet) {
  struct Row {
    const char* what;
    std::vector<QpReply> replies;
    int64_t info;
    std::vector<int64_t> iactp;
    std::vector<double> alam;  // ALAM(1..NCON)
  };
  // YACT from the QP is (3, -5, 7, 0); the equation multipliers come back
  // times the row factors (0.25, 1).
  const Row rows[] = {
      {"feasible", feasible_qp(), 0, {1, 2}, {0.75, -5, 0, 0, 0, 0, 0, 0}},
      {"failure, equations only", {failed(-6, {1, 2})}, 5, {1, 2}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"reported failure with the slack bound",
       {failed(-150, {1, 2, 4, kSlackBound})},
       15,
       {1, 2, 4},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"slack at zero on its lower bound",
       {finished(0, {1, 2, kSlackLower, kM + kNlb + 1 + 3})},
       5,
       {1, 2, kM + kNlb + 3},
       {0.75, -5, 0, 0, 0, 0, 0, 0}},
      {"upper bound active",
       {finished(1, {1, 2, kM + kNlb + 1 + 2, kSlackBound}, {3, -5, 7, 11})},
       0,
       {1, 2, kM + kNlb + 2},
       {0.75, -5, 0, 0, 0, 0, 7, 0}},
      {"re-solve",
       {finished(0.6, {1, 2, 3}), finished(0.54, {1, 2, kSlackBound, 4}, {3, -5, 7, 11})},
       0,
       {1, 2, 4},
       {0.75, -5, 0, 11, 0, 0, 0, 0}},
  };
  const std::vector<double> jac0(jac.begin(), jac.begin() + kNz);
  const std::vector<int64_t> jcol0(jcol.begin(), jcol.begin() + kNz), jrow0 = jrow;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    info = 0;
    alam.assign(kNcon, -1);
    yact.assign(kNqp, 0);
    step(r.replies);
    EXPECT_EQ(info, r.info);
    EXPECT_EQ(std::vector<double>(jac.begin(), jac.begin() + kNz), jac0);
    EXPECT_EQ(std::vector<int64_t>(jcol.begin(), jcol.begin() + kNz), jcol0);
    EXPECT_EQ(jrow, jrow0);
    ASSERT_EQ(nactp, static_cast<int64_t>(r.iactp.size()));
    EXPECT_EQ(std::vector<int64_t>(iactp.begin(), iactp.begin() + nactp), r.iactp);
    EXPECT_EQ(alam, r.alam);
    EXPECT_GE(tqp, 0);
  }
}

TEST_F(QpStepTest, FinishKeepsTheEquationsWhenTheSlackBoundIsMissing) {
  // The re-solve keeps the slack bound at its position; a failure without it
  // must not drop the last equation.
  step({failed(-6, {1, 2})});
  EXPECT_EQ(QORQPW.NWS0, 2);
  EXPECT_EQ(iact[0], 1);
  EXPECT_EQ(iact[1], 2);
}

TEST_F(QpStepTest, FinishWithoutEquationsOrWorkingSet) {
  // M = 0 with no fixed variable: the working set is empty.
  QORSQW.ITER = 1;
  alpha = 0.5;
  jrow = {1};
  m = 0;
  script.replies = {failed(-6)};
  run_step();
  EXPECT_EQ(info, 5);
  EXPECT_EQ(nactp, 0);
  EXPECT_EQ(QORQPW.NWS0, 0);
  EXPECT_EQ(jrow, (std::vector<int64_t>{1}));
}

TEST_F(QpStepTest, NoRoomForTheSlackColumnChangesNothing) {
  ljac = kNz + kM - 1;
  const std::vector<double> jac0 = jac;
  step(feasible_qp());
  EXPECT_EQ(info, 6);
  EXPECT_TRUE(script.seen.empty());
  EXPECT_EQ(jac, jac0);
  EXPECT_EQ(jrow, (std::vector<int64_t>{1, 3, 5}));
}

TEST_F(QpStepTest, TimeOfTheStepIsAddedToTheQpTotal) {
  QORTIM.TQPTOT = 10;
  step(feasible_qp());
  EXPECT_GE(tqp, 0);
  EXPECT_EQ(QORTIM.TQPTOT, 10 + tqp);
}

TEST_F(QpStepTest, OutOfMemoryStillGivesTheJacobianBack) {
  const std::vector<double> jac0(jac.begin(), jac.begin() + kNz);
  script.record = false;
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    info = 0;
    script.replies = {finished(0.6, {1, 2}), finished(0.54, {1, 2, kSlackBound})};
    script.next = 0;
    const qor::test::Armed r = qor::test::run_armed(k, [&] { run_step(); });
    EXPECT_EQ(std::vector<double>(jac.begin(), jac.begin() + kNz), jac0);
    EXPECT_EQ(jrow, (std::vector<int64_t>{1, 3, 5}));
    if (!r.fired) {
      EXPECT_EQ(info, 0);
      break;
    }
    EXPECT_EQ(info, 5);
    EXPECT_EQ(r.unit20, "QPSTEP: out of memory\n");
  }
}

// ---- the working set carried between iterations

TEST_F(QpStepTest, FirstIterationStartsFromEquationsInitialListAndSlackBound) {
  newact = 1;
  step(feasible_qp());
  ASSERT_FALSE(script.seen.empty());
  EXPECT_EQ(script.seen[0].iact, (std::vector<int64_t>{1, 2, kM + 1, kSlackBound}));
  EXPECT_EQ(script.seen[0].nact, kM + 1);  // M + NFIX + NEWACT
  EXPECT_EQ(newact, 0);
}

TEST_F(QpStepTest, WorkingSetCarriedAfterFullStepDroppedAfterShortOne) {
  step({feasible_qp()[0], finished(1, {1, 2, 4, kSlackBound})});
  EXPECT_EQ(QORQPW.NWS0, 3);  // the slack bound left the set
  bl[1] = x[1] * xscale[1];   // the full step ended on the lower bound of variable 2
  struct Row {
    double alpha;
    int64_t nact;
  };
  for (const Row& r : {Row{1.0, 3}, Row{0.5, kM}}) {
    SCOPED_TRACE(r.alpha);
    QORSQW.ITER = 1;
    alpha = r.alpha;
    QORQPW.NWS0 = 3;
    newact = 7;  // only the first iteration adds it
    script.seen.clear();
    step({finished(1, {1, 2, 4, kSlackBound})});
    ASSERT_FALSE(script.seen.empty());
    EXPECT_EQ(script.seen[0].nact, r.nact);
  }
}

// The next QP starts from the step 0: a carried bound stays in the working
// set only where the variable sits on it (its step bound 0, or within the
// start check's tolerance); one that the step bound RADIUS made, or that
// the variable left, would hold the variable at 0 away from its bound.
TEST_F(QpStepTest, CarriedBoundStaysOnlyWhereTheVariableSitsOnIt) {
  struct Row {
    const char* what;
    double host_bound;  // lower bound of variable 2 in host units (x2 is 4 there)
    double radius;
    int64_t nact;
  };
  const Row rows[] = {
      {"on its bound", 4.0, 1e20, 3},
      {"within the tolerance", 4.0 - 1e-7, 1e20, 3},
      {"on the step bound", -10.0, 0.5, kM},
      {"away from its bound", 3.0, 1e20, kM},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QORSQW.ITER = 0;
    step({feasible_qp()[0], finished(1, {1, 2, 4, kSlackBound})});
    QORSQW.ITER = 1;
    alpha = 1.0;
    bl[1] = r.host_bound;
    radius = r.radius;
    script.seen.clear();
    step({finished(1, {1, 2, 4, kSlackBound})});
    ASSERT_FALSE(script.seen.empty());
    EXPECT_EQ(script.seen[0].nact, r.nact);
    bl[1] = -10.0;
    radius = 1e20;
  }
}

TEST_F(QpStepTest, UnstructuredFactorizationsChooseQpModeAndRowScaling) {
  struct Row {
    int64_t matrix2;
    std::vector<int64_t> modes;  // QP mode at iterations 0, 1, 2, 3
    bool scaled;
    int64_t stored;
  };
  const Row rows[] = {
      {2, {2, 2, 3, 3}, true, 2},
      {-3, {2, 2, 2, 3}, false, 3},
      {0, {2, 3, 3, 3}, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.matrix2);
    QORQPP.MATRIX2 = r.matrix2;
    std::vector<int64_t> modes;
    for (int64_t iter = 0; iter <= 3; ++iter) {
      QORSQW.ITER = iter;
      script.seen.clear();
      step(feasible_qp());
      ASSERT_FALSE(script.seen.empty());
      modes.push_back(script.seen[0].qpmode);
      EXPECT_EQ(script.seen[0].rscale[0], r.scaled ? 0.25 : 1.0);
    }
    EXPECT_EQ(modes, r.modes);
    EXPECT_EQ(QORQPP.MATRIX2, r.stored);
    EXPECT_EQ(QORQPW.MTX2SV, r.matrix2);
  }
}

}  // namespace
}  // namespace qor_test
