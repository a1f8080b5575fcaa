// The entry of the SQP driver: the sizes and work arrays it refuses, the
// start modes of INFO, the first evaluation (cold and warm), the codes that
// start a new solve, a problem without degrees of freedom and the
// active-set start's work space, with a fake host that answers the first
// request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qp/qp_sizes.h"
#include "sqp/driver_fixture.h"
#include "sqp/sqp_driver.h"
#include "sqp/sqp_state.h"
#include "support/armed_call.h"

namespace {

using qor_test::SqpProblem;

class Entry : public qor_test::SqpDriverTest {
 protected:
  // The work the default problem needs: W 1 + 10*4 + 5*7 + 2*2 + 2*3*2 =
  // 92 before the QP area, 10*4 + 2 + 3*3*3 + 20 + 10 = 99 for it; IW
  // 3*4 + 1 before the QP area, then the QP's own integer length.
  static constexpr int64_t kLwNeed = 92 + 99;
  static int64_t liw_need() { return 13 + qor::qp::qp_work_lengths(4, 3, 2, 20, 10, false).liw; }

  SqpProblem ready() {
    SqpProblem p;
    p.work(kLwNeed, liw_need());
    return p;
  }
  // A problem whose first QP runs: IDH as large as the null space, NQP - M
  // = 3, and room for the factors; the work arrays as long as they need.
  static qor::sqp::WorkPartition run_lengths() {
    OPTP13.LA = 400;
    OPTP13.IA = 400;
    qor::sqp::WorkPartition part;
    EXPECT_TRUE(qor::sqp::cut_work_arrays(3, 1, 3, 3, QORPM3.NU1, QORPM3.NU2, 3, OPTP13.LA,
                                          OPTP13.IA, false, part));
    return part;
  }
  SqpProblem running() {
    SqpProblem p;
    p.idh = 3;
    const qor::sqp::WorkPartition part = run_lengths();
    p.work(part.lw_need, part.liw_need);
    return p;
  }
  const qor::sqp::Driver& driver() { return qor::sqp::state().driver; }
  // The base point of the line search (scaled) and the Jacobian's entries.
  std::vector<double> base_point(const SqpProblem& p) {
    const auto at = p.w.begin() + driver().part.lxold - 1;
    return std::vector<double>(at, at + p.n);
  }
  static std::vector<double> jacobian(const SqpProblem& p) {
    return std::vector<double>(p.jac.begin(), p.jac.begin() + p.jrow[1] - 1);
  }
  double penwt(const SqpProblem& p, int64_t i) {
    return p.w[static_cast<size_t>(driver().part.lpenwt + i - 2)];
  }

  static std::string box_line(const std::string& s) { return std::string(15, ' ') + s; }
  static std::string lengths(const char* name, int64_t have, int64_t need) {
    char buf[100];
    std::snprintf(buf, sizeof buf, "%s%12lld must be at least %12lld", name,
                  static_cast<long long>(have), static_cast<long long>(need));
    return box_line(buf);
  }
};

// ---- work arrays ---------------------------------------------------------------------
struct WorkCase {
  const char* what;
  int64_t m, nu1, nu2, idh, la, ia;
  int64_t lw_need;  // by hand from the block table
};

TEST_F(Entry, WorkSpaceNeedPassesOneLessFails) {
  const std::vector<WorkCase> cases = {
      {"the default problem", 1, 2, 3, 2, 20, 10, 92 + 99},
      // 1 + 40 + 30, then 40 + 3 + 3*1*4 + 5
      {"no equation, no pairs", 0, 0, 1, 3, 5, 0, 71 + 60},
      // 1 + 40 + 35 + 6 + 18, then 40 + 2 + 0 + 20 + 10
      {"three pairs, no QP pairs", 1, 3, 0, 2, 20, 10, 100 + 72},
  };
  for (const WorkCase& c : cases) {
    QORPM3.NU1 = c.nu1;
    QORPM3.NU2 = c.nu2;
    OPTP13.LA = c.la;
    OPTP13.IA = c.ia;
    const int64_t liw =
        3 * 4 + 1 + qor::qp::qp_work_lengths(4, c.nu2, c.idh, c.la, c.ia, false).liw;
    struct Try {
      int64_t lw, liw;
      bool passes;
    };
    for (const Try t : {Try{c.lw_need, liw, true}, Try{c.lw_need - 1, liw, false},
                        Try{c.lw_need, liw - 1, false}}) {
      SCOPED_TRACE(testing::Message() << c.what << ": LW " << t.lw << " LIW " << t.liw);
      qor::sqp::reset_state();
      SqpProblem p;
      p.m = c.m;
      p.jrow = {1, 4};
      if (c.m == 0) p.jrow = {1};
      p.idh = c.idh;
      p.work(t.lw, t.liw);
      p.iflag = 1;
      p.info = 0;
      p.call();
      if (t.passes) {
        EXPECT_EQ(p.iflag, -10);
        EXPECT_EQ(p.info, 0);
        EXPECT_EQ(QORSQW.LQPW + QORQPZ.NQPW, c.lw_need);
        EXPECT_EQ(QORQPZ.LQPIW + QORQPZ.NQPIW, liw);
      } else {
        EXPECT_EQ(p.info, 6);
        EXPECT_EQ(p.iflag, 1);
        EXPECT_EQ(QORHST.STAT, 4711);
        for (int64_t unit : {kStd, kOut}) {
          EXPECT_TRUE(has(unit, box_line("  because of insufficient work space."))) << unit;
          EXPECT_TRUE(has(unit, lengths("         LW  = ", t.lw, c.lw_need))) << unit;
          EXPECT_TRUE(has(unit, lengths("         LIW = ", t.liw, liw))) << unit;
        }
      }
    }
  }
}

TEST_F(Entry, WorkBlocksFollowEachOther) {
  SqpProblem p = ready();
  p.call();
  ASSERT_EQ(p.iflag, -10);
  // N+1 = 4, NCON = 7, NU1 = 2.
  EXPECT_EQ(QORSQL.LXSCAL, 1);
  EXPECT_EQ(QORSQL.LXBEST, 5);
  EXPECT_EQ(QORSQL.LGLOLD, 9);
  EXPECT_EQ(QORSQL.LGLNEW, 13);
  EXPECT_EQ(QORSQL.LYDIF, 17);
  EXPECT_EQ(QORSQL.LBD, 21);
  EXPECT_EQ(QORSQW.LHDIAG, 33);
  EXPECT_EQ(QORSQL.LD, 37);
  EXPECT_EQ(QORSQL.LRESBST, 41 + 14);
  EXPECT_EQ(QORSQW.LRHOY, 76);
  EXPECT_EQ(QORSQW.LRHOB, 78);
  EXPECT_EQ(QORSQW.LYMAT, 80);
  EXPECT_EQ(QORSQW.LBSMAT, 86);
  EXPECT_EQ(QORSQW.LQPW, 92);
  EXPECT_EQ(QORSQW.NCON, 7);
  EXPECT_EQ(QORSQL.LIACTP, 1);
  EXPECT_EQ(QORQPZ.LQPIW, 13);
}

TEST_F(Entry, LengthsBeyondTheIntegerRangeAreRefused) {
  SqpProblem p = ready();
  p.n = 999999999;
  QORPM3.NU1 = int64_t{1} << 40;  // N*NU1 beyond 2^63
  p.call();
  EXPECT_EQ(p.info, 6);
  EXPECT_EQ(p.iflag, 1);
  EXPECT_TRUE(has(kOut, lengths("         LW  = ", p.lw, 0).substr(0, 15 + 15 + 12 + 18) +
                             std::string(12, '*')));
}

TEST_F(Entry, JacobianSpaceForTheSlackEntries) {
  for (const int64_t ljac : {int64_t{3}, int64_t{4}}) {
    SCOPED_TRACE(ljac);
    qor::sqp::reset_state();
    SqpProblem p = ready();
    p.ljac = ljac;  // NZ 3 + M 1 needed
    p.call();
    if (ljac == 4) {
      EXPECT_EQ(p.iflag, -10);
    } else {
      EXPECT_EQ(p.info, 6);
      EXPECT_EQ(p.iflag, 1);
      EXPECT_TRUE(has(kOut, box_line("  because of insufficient Jacobian space.")));
      EXPECT_TRUE(has(kOut, lengths("         LJAC= ", 3, 4)));
    }
  }
}

// ---- sizes ---------------------------------------------------------------------------
struct SizeCase {
  int64_t n, m, nlb, nub;
  int64_t info;  // 8 refused, 6 passed the size test but the arrays are short, 0 passed
};

TEST_F(Entry, Sizes) {
  const std::vector<SizeCase> cases = {
      {0, 0, 0, 0, 8},          {0, 1, 0, 0, 8},          {3, -1, 3, 3, 8},
      {3, 4, 3, 3, 8},          {1000000000, 1, 3, 3, 8}, {3, 1, -1, 3, 8},
      {3, 1, 3, -2, 8},         {999999999, 1, 3, 3, 6},  {3, 0, 3, 3, 0},
      {3, 3, 3, 3, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.n << " M " << c.m << " NLB " << c.nlb
                                    << " NUB " << c.nub);
    qor::sqp::reset_state();
    SqpProblem p;
    p.n = c.n;
    p.m = c.m;
    p.nlb = c.nlb;
    p.nub = c.nub;
    // Rows enough for M = 3; W and IW long enough for the small cases.
    p.jrow = {1, 2, 3, 4};
    p.ljac = 10;
    p.work(400, 400);
    const size_t out0 = lines(kOut).size(), std0 = lines(kStd).size();
    p.call();
    EXPECT_EQ(p.info, c.info);
    EXPECT_EQ(QORHST.STAT, 4711);
    if (c.info == 8) {
      EXPECT_EQ(p.iflag, 1);
      EXPECT_TRUE(has(kOut, box_line("  equations M have illegal values."), out0));
      char n_line[40], m_line[40];
      std::snprintf(n_line, sizeof n_line, "                    N = %10lld",
                    static_cast<long long>(c.n));
      std::snprintf(m_line, sizeof m_line, "                    M = %10lld",
                    static_cast<long long>(c.m));
      EXPECT_TRUE(has(kOut, box_line(n_line), out0));
      EXPECT_TRUE(has(kOut, box_line(m_line), out0));
      EXPECT_EQ(lines(kStd).size(), std0);
    } else {
      EXPECT_FALSE(has(kOut, box_line("  equations M have illegal values."), out0));
    }
  }
}

TEST_F(Entry, SizeBoxLayout) {
  SqpProblem p = ready();
  p.n = 0;
  p.call();
  const std::string frame(" +---------------------- ERROR ----------------------+");
  const std::vector<std::string> expected = {
      "",
      std::string(14, ' ') + frame,
      "",
      box_line("  Error return from [QOR] solver subroutine QORSQP"),
      box_line("  because number of variables N or the number of"),
      "",
      box_line("  equations M have illegal values."),
      box_line("                    N =          0"),
      box_line("                    M =          1"),
      "",
      box_line("  Action : Check the values of N and M in the MPD"),
      box_line("  data."),
      "",
      box_line("+---------------------------------------------------+"),
  };
  EXPECT_EQ(lines(kOut), expected);
}

// ---- start modes ---------------------------------------------------------------------
TEST_F(Entry, FullStartRequestsTheFirstEvaluation) {
  for (const int64_t filter : {int64_t{0}, int64_t{1}}) {
    SCOPED_TRACE(filter);
    qor::sqp::reset_state();
    QORFLTR.LFILTR = filter;
    SqpProblem p = ready();
    QORSQW.NPAIR = 5;
    QORCTR.NFEVAL = 4;
    QORCTR.NJEVAL = 9;
    QORTIM.TFUNC = 1.5;
    const std::vector<double> x0 = p.x;
    const size_t std0 = lines(kStd).size();
    p.call();
    EXPECT_EQ(p.iflag, -10);
    EXPECT_EQ(p.info, 0);
    EXPECT_EQ(QORSQW.NPAIR, 0);
    EXPECT_EQ(QORCTR.NFEVAL, 0);
    EXPECT_EQ(QORCTR.NJEVAL, 1);
    EXPECT_EQ(QORTIM.TFUNC, 0.0);
    EXPECT_EQ(p.x, x0);  // host units at the request
    for (int64_t i = 1; i <= 7; ++i) EXPECT_EQ(penwt(p, i), 1e-6) << i;
    const std::vector<std::string> std_lines = lines_since(kStd, std0);
    ASSERT_EQ(std_lines.size(), filter == 1 ? 7u : 4u);
    if (filter == 1) {
      EXPECT_EQ(std_lines[0], "");
      EXPECT_EQ(std_lines[1], "     USING FILTER METHOD");
      EXPECT_EQ(std_lines[2], "");
    }
    const size_t h = filter == 1 ? 3 : 0;
    EXPECT_EQ(std_lines[h], "             Residual   Objective   Objective    Overall       Model");
    EXPECT_EQ(std_lines[h + 1], "           Convergence Convergence  Function  Nonlinearity "
                                "Nonlinearity  Worst");
    EXPECT_EQ(std_lines[h + 2], " Iteration   Function    Function     Value       Ratio    "
                                "    Ratio     Model");
    EXPECT_EQ(std_lines[h + 3], " --------- ----------- ----------- ---------- ------------ "
                                "------------ --------");
  }
}

TEST_F(Entry, UnderTheExecutiveTheHeaderGoesToTheHistory) {
  QOREXE.LEXEC = -1;
  SqpProblem p = ready();
  const size_t std0 = lines(kStd).size();
  p.call();
  EXPECT_EQ(p.iflag, -10);
  EXPECT_EQ(driver().exe, 1);
  EXPECT_EQ(lines(kStd).size(), std0);
  EXPECT_NE(history_.find("Iteration   Function    Function"), std::string::npos);
  EXPECT_NE(history_.find("--------- ----------- -----------"), std::string::npos);
}

TEST_F(Entry, FirstEvaluationScalesTheProblem) {
  SqpProblem p = running();
  p.call();
  ASSERT_EQ(p.iflag, -10);
  // The fake host delivers residuals, Jacobian, objective and gradient.
  p.resid[0] = 0.25;
  p.jac = {1.0, 2.0, -1.0, 0.0};
  p.iflag = 2;
  p.call();
  // The first iteration runs up to the line search's first trial point,
  // whose base is the first point in scaled space: XSCALE = |x| + 1 = 2,
  // 3, 4.
  EXPECT_EQ(p.iflag, -25);
  EXPECT_EQ(p.info, 0);
  EXPECT_EQ(driver().step, qor::sqp::Driver::Step::trial_point);
  EXPECT_EQ(base_point(p), (std::vector<double>{0.5, -2.0 / 3.0, 0.75}));
  EXPECT_EQ(jacobian(p), (std::vector<double>{2.0, 6.0, -4.0}));
  // Bound slacks in host units: x - BL, then BU - x.
  EXPECT_EQ(p.resid, (std::vector<double>{0.25, 1.0, 3.0, 2.0, 9.0, 7.0, 1.0}));
  // A code that does not answer the trial request starts a new solve.
  p.iflag = 3;
  p.info = 0;
  p.call();
  EXPECT_EQ(p.iflag, -10);
}

TEST_F(Entry, KeepStoreCountersAndTimers) {
  SqpProblem p = running();
  p.info = -1;
  QORSQW.NPAIR = 5;
  QORCTR.NFEVAL = 4;
  QORCTR.NJEVAL = 9;
  QORTIM.TFUNC = 1.5;
  QORTIM.TQPTOT = 2.5;
  p.call();
  EXPECT_EQ(p.iflag, -10);
  EXPECT_EQ(QORSQW.NPAIR, 5);
  EXPECT_EQ(QORCTR.NFEVAL, 4);
  EXPECT_EQ(QORCTR.NJEVAL, 10);
  EXPECT_EQ(QORTIM.TFUNC, 1.5);
  EXPECT_EQ(QORTIM.TQPTOT, 2.5);
  EXPECT_TRUE(lines(kStd).empty());
  for (int64_t i = 1; i <= 7; ++i) EXPECT_EQ(penwt(p, i), 1e-6) << i;
  p.iflag = 2;
  p.call();
  EXPECT_EQ(p.iflag, -25);
  EXPECT_EQ(p.info, 0);
}

TEST_F(Entry, ValuesInPlaceAreTheFirstEvaluation) {
  for (const int64_t mode : {int64_t{-2}, int64_t{-3}, int64_t{-7}}) {
    SCOPED_TRACE(mode);
    qor::sqp::reset_state();
    SqpProblem p = running();
    // Penalty weights of an earlier run.
    std::vector<double> kept(7);
    for (int64_t i = 1; i <= 7; ++i) kept[i - 1] = 0.125 * static_cast<double>(i);
    p.call();  // a full start cuts W; the weights are then overwritten
    ASSERT_EQ(p.iflag, -10);
    for (int64_t i = 1; i <= 7; ++i) p.w[driver().part.lpenwt + i - 2] = kept[i - 1];
    QORCTR.NJEVAL = 3;
    QORCTR.NFEVAL = 2;
    p.x = {1.0, -2.0, 3.0};
    p.info = mode;
    p.iflag = 1;
    p.call();
    // No request: straight through the first evaluation into the first
    // QP; the first request is the line search's trial point, the one
    // function evaluation counted.
    EXPECT_EQ(p.iflag, -25);
    EXPECT_EQ(QORCTR.NJEVAL, 3);
    EXPECT_EQ(QORCTR.NFEVAL, 3);
    EXPECT_EQ(base_point(p), (std::vector<double>{0.5, -2.0 / 3.0, 0.75}));
    EXPECT_EQ(p.info, 0);
    for (int64_t i = 1; i <= 7; ++i)
      EXPECT_EQ(penwt(p, i), mode == -2 ? 1e-6 : kept[i - 1]) << i;
  }
}

TEST_F(Entry, WarmStartKeepsSlacksAndScaledJacobian) {
  SqpProblem p = running();
  p.iwarm = 1;
  p.resid = {0.5, -1.0, -2.0, -3.0, -4.0, -5.0, -6.0};
  p.jac = {2.0, 6.0, -4.0, 0.0};
  p.call();
  EXPECT_EQ(p.iflag, -15);
  EXPECT_EQ(QORCTR.NFEVAL, 1);
  EXPECT_EQ(QORCTR.NJEVAL, 0);
  EXPECT_EQ(p.x, (std::vector<double>{1.0, -2.0, 3.0}));
  p.iflag = 2;
  p.call();
  EXPECT_EQ(p.iflag, -25);
  EXPECT_EQ(p.resid, (std::vector<double>{0.5, -1.0, -2.0, -3.0, -4.0, -5.0, -6.0}));
  EXPECT_EQ(jacobian(p), (std::vector<double>{2.0, 6.0, -4.0}));
  EXPECT_EQ(base_point(p), (std::vector<double>{0.5, -2.0 / 3.0, 0.75}));
}

TEST_F(Entry, WarmStartScalesAJacobianThatWasUnscaled) {
  SqpProblem p = running();
  qor::sqp::state().driver.jac_unscaled = true;
  p.iwarm = 1;
  p.call();
  ASSERT_EQ(p.iflag, -15);
  p.iflag = 2;
  p.call();
  EXPECT_EQ(jacobian(p), (std::vector<double>{2.0, 6.0, -4.0}));
  EXPECT_FALSE(driver().jac_unscaled);
}

// ---- codes that start a new solve ----------------------------------------------------
TEST_F(Entry, CodesThatStartANewSolve) {
  struct Case {
    const char* what;
    int64_t iflag;
    bool awaiting_first_evaluation;
  };
  const std::vector<Case> cases = {
      {"0", 0, true},
      {"7", 7, true},
      {"-25", -25, true},
      {"-10 handed back unchanged", -10, true},
      {"2 with no solve in progress", 2, false},
      {"3 while the first evaluation is awaited", 3, true},
      {"4 with no request for it", 4, true},
      {"5 with no request for it", 5, false},
      {"6 with no request for it", 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    SqpProblem p = ready();
    if (c.awaiting_first_evaluation) {
      p.call();
      ASSERT_EQ(p.iflag, -10);
      p.x = {7.0, 7.0, 7.0};  // would be scaled by a resumed first evaluation
    }
    QORCTR.NJEVAL = 40;
    p.info = 0;
    p.iflag = c.iflag;
    p.call();
    EXPECT_EQ(p.iflag, -10);
    EXPECT_EQ(QORCTR.NJEVAL, 1);
    if (c.awaiting_first_evaluation) {
      EXPECT_EQ(p.x, (std::vector<double>{7.0, 7.0, 7.0}));
    }
  }
}

// ---- no degrees of freedom -----------------------------------------------------------
TEST_F(Entry, NoDegreesOfFreedom) {
  struct Case {
    int64_t nodof, lsalg, lsvar;
  };
  for (const Case c : {Case{1, 3, 1}, Case{1, 4, 2}, Case{1, 1, 0}, Case{0, 3, 0},
                       Case{0, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << "NODOF " << c.nodof << " LSALG " << c.lsalg);
    qor::sqp::reset_state();
    QORPM3.NU1 = 2;
    QORFIX.NODOF = c.nodof;
    QORLSA.LSALG = c.lsalg;
    SqpProblem p = ready();
    p.call();
    EXPECT_EQ(p.iflag, -10);
    EXPECT_EQ(QORPM3.NU1, c.nodof == 1 ? 0 : 2);
    EXPECT_EQ(driver().lsvar, c.lsvar);
    // Without pairs the QP area follows the constraint blocks at once.
    EXPECT_EQ(QORSQW.LQPW, c.nodof == 1 ? 76 : 92);
  }
  // The setting stays 0 for the next solve, which has degrees of freedom.
  QORFIX.NODOF = 1;
  SqpProblem p = ready();
  p.call();
  QORFIX.NODOF = 0;
  p.info = 0;
  p.iflag = 1;
  p.call();
  EXPECT_EQ(p.iflag, -10);
  EXPECT_EQ(QORPM3.NU1, 0);
}

TEST_F(Entry, JacobianFrequencyBelowOneCountsAsOne) {
  for (const int64_t njac : {int64_t{-4}, int64_t{0}, int64_t{1}, int64_t{3}}) {
    SCOPED_TRACE(njac);
    qor::sqp::reset_state();
    SqpProblem p = ready();
    p.njac = njac;
    p.call();
    EXPECT_EQ(driver().nextj, njac < 1 ? 1 : njac);
  }
}

// ---- the active-set start ------------------------------------------------------------
TEST_F(Entry, ActiveSetStartWorkSpace) {
  OPTACT.ISETF = 2;
  // Host numbers with a gap: the inverse map of the start needs a place
  // for every host number up to 5000, which makes its work the larger:
  // 2*(N-M) + 5000 + 1, behind the three areas from 2N-M+1.
  const int64_t need = 2 * 2 + 5000 + 1 + 2 * 3 - 1 + 1;
  for (const int64_t liw : {need - 1, need}) {
    SCOPED_TRACE(liw);
    qor::sqp::reset_state();
    SqpProblem p = running();
    p.ivusr = {1, 2, 5000, 4};
    // Type letters and descriptions are kept by host number, and so are
    // the bound letters, host bounds, step bounds and start values: those
    // of variable 3 stand at its host number.
    p.prbtyp = p.spctyp = std::string(5000, 'B');
    p.xdesc = std::string(30 * 5000, 'x');
    p.bndtyp = std::string(5000, 'D');
    p.xlb.resize(5000, 0.0);
    p.xub.resize(5000, 0.0);
    p.stepb.resize(5000, 0.0);
    p.xbase.resize(5000, 0.0);
    p.xlb[4999] = p.xlb[2];
    p.xub[4999] = p.xub[2];
    p.work(run_lengths().lw_need, liw);
    p.call();
    ASSERT_EQ(p.iflag, -10);
    const std::vector<double> x0 = p.x;
    const size_t out0 = lines(kOut).size();
    p.iflag = 2;
    p.call();
    if (liw == need) {
      EXPECT_EQ(p.iflag, -25);
      EXPECT_EQ(p.iz, (std::vector<int64_t>{2, 3}));
      EXPECT_EQ(driver().newact, 0);
    } else {
      EXPECT_EQ(p.info, 6);
      EXPECT_EQ(p.iflag, 2);
      EXPECT_EQ(QORHST.STAT, 4711);
      EXPECT_EQ(p.x, x0);  // nothing scaled
      const std::vector<std::string> expected = {
          "",
          box_line("+---------------------- ERROR ----------------------+"),
          "",
          box_line("  Error return from [QOR] solver subroutine QORSQP"),
          box_line("  because of insufficient work space for initializing"),
          box_line("  active set."),
          lengths("         LIW = ", liw, need),
          "",
          box_line("  Action : Please contact Velmora to report"),
          box_line("           the error."),
          "",
          box_line("+---------------------------------------------------+"),
      };
      EXPECT_EQ(lines_since(kOut, out0), expected);
      EXPECT_TRUE(has(kStd, lengths("         LIW = ", liw, need)));
      // The solve is over: a 2 now starts a new one.
      p.iflag = 2;
      p.info = 0;
      p.call();
      EXPECT_EQ(p.iflag, -10);
    }
  }
}

// ---- out of memory -------------------------------------------------------------------
TEST_F(Entry, OutOfMemoryEndsTheSolveAsAWorkSpaceFailure) {
  for (int64_t k = 1;; ++k) {
    qor::sqp::reset_state();
    SqpProblem p = ready();
    p.n = 0;  // the size box
    const qor::test::Armed r = qor::test::run_armed(k, [&] { p.call(); });
    if (!r.fired) {
      EXPECT_EQ(p.info, 8);
      break;
    }
    EXPECT_EQ(p.info, 6) << k;
    EXPECT_EQ(r.unit20, "QORSQP: out of memory\n") << k;
    p.n = 3;
    p.info = 0;
    p.iflag = 1;
    p.call();
    EXPECT_EQ(p.iflag, -10) << k;
  }
}

}  // namespace
