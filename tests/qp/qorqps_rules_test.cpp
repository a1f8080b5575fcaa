// The small rules of the QP iteration, case by case: the ratio test, the
// relabelling of a free position and the kinds of constraints, the slack
// bound's position, the sort of a list's tail, and the drop rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/qp_working_set.h"
#include "qp/objective_scale.h"
#include "qp/qp_core.h"
#include "qp/qp_harness.h"
#include "qp/qp_state.h"

namespace {

using qp_test::QpCaller;
using qp_test::QpFixture;

// Two variables, no equation: lower entries 1 (x1), 2 (x2), upper entries
// 3 (x1), 4 (x2).
struct Ratio {
  std::vector<double> d{0.0, 0.0}, sdir{0.0, 0.0}, xmin{-1.0, -1.0}, xmax{1.0, 1.0};
  std::string flags = "    ";
  double snrm = 1.0, stplen = 5.0;
  double beta = -99.0;
  int64_t iadd = -99;

  void run() {
    const int64_t m = 0, nlq = 2, nuq = 2;
    const std::vector<int64_t> ilb{1, 2}, iub{1, 2};
    const double tol = 1e-10;
    MAXSTP(&m, &nlq, &nuq, d.data(), sdir.data(), xmin.data(), xmax.data(), ilb.data(), iub.data(),
           flags.data(), &snrm, &stplen, &beta, &iadd, &tol, 1);
  }
};

TEST(RatioTest, Table) {
  struct Case {
    const char* what;
    Ratio r;
    int64_t iadd;
    double beta;
  };
  Ratio tie_upper;
  tie_upper.sdir = {-1.0, 1.0};
  Ratio tie_lower;
  tie_lower.sdir = {-1.0, -1.0};
  Ratio violated;
  violated.d = {-2.0, 0.0};
  violated.sdir = {-1.0, 0.0};
  Ratio tiny_gap_behind;
  tiny_gap_behind.d = {-1.0 - 5e-11, 0.0};
  tiny_gap_behind.sdir = {-1.0, 0.0};
  Ratio tiny_gap_ahead;
  tiny_gap_ahead.d = {-1.0 + 5e-11, 0.0};
  tiny_gap_ahead.sdir = {-1.0, 0.0};
  Ratio large_direction;  // a real violation along a direction of size 1e15
  large_direction.d = {-1.05, 0.0};
  large_direction.sdir = {-1e15, 0.0};
  large_direction.snrm = 1e15;
  Ratio rate_at_tolerance;
  rate_at_tolerance.sdir = {-1e-10, 0.0};
  Ratio rate_above_tolerance;
  rate_above_tolerance.sdir = {-1.1e-10, 0.0};
  rate_above_tolerance.stplen = 1e37;
  Ratio flagged;
  flagged.sdir = {-1.0, 1.0};
  flagged.flags = "*IH ";
  flagged.xmax = {1.0, 3.0};
  Ratio none;
  none.stplen = -3.0;
  const Case cases[] = {
      {"equal steps: the upper entry after the lower", tie_upper, 4, 1.0},
      {"equal steps: the later lower entry", tie_lower, 2, 1.0},
      {"a violated bound gives a negative step", violated, 1, -1.0},
      {"a violation within the tolerance is a zero step", tiny_gap_behind, 1, 0.0},
      {"a small positive step stays", tiny_gap_ahead, 1, 5e-11},
      {"a violation along a large direction is undone", large_direction, 1, -5e-17},
      {"a rate at the tolerance never blocks", rate_at_tolerance, 0, 5.0},
      {"a rate above the tolerance blocks", rate_above_tolerance, 1, 1.0 / 1.1e-10},
      {"active, infinite and held entries are passed over", flagged, 4, 3.0},
      {"no candidate", none, 0, 3.0},
  };
  for (Case k : cases) {
    SCOPED_TRACE(k.what);
    k.r.run();
    EXPECT_EQ(k.r.iadd, k.iadd);
    EXPECT_NEAR(k.r.beta, k.beta, 1e-6 * std::fabs(k.beta));
  }
}

// Lists longer than the blocks the test takes its entries in: every
// variable moves up at rate 0.5 (step 2 to its upper bound 1), and each case
// puts the nearest entry or a tie in a later block or at a block's edge.
TEST(RatioTest, LongLists) {
  constexpr int64_t n = 600;
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, double>> rates;  // variable, SDIR
    std::vector<int64_t> flagged;                   // lower entries flagged "*"
    int64_t no_variable;                            // lower entry naming variable 0, or 0
    int64_t iadd;
    double beta;
  };
  const Case cases[] = {
      {"a lower entry of the second block", {{300, -1.0}}, {}, 0, 300, 1.0},
      {"equal steps across a block edge: the later", {{256, -1.0}, {257, -1.0}}, {}, 0, 257, 1.0},
      {"the last upper entry", {{600, 2.0}}, {}, 0, n + 600, 0.5},
      {"a flagged nearest entry is passed over", {{300, -1.0}, {301, -0.8}}, {300}, 0, 301, 1.25},
      {"an entry without a variable is passed over", {{300, -1.0}, {513, -0.6}}, {}, 300, 513,
       1.0 / 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> d(n, 0.0), sdir(n, 0.5), xmin(n, -1.0), xmax(n, 1.0);
    std::vector<int64_t> ilb(n), iub(n);
    for (int64_t j = 1; j <= n; ++j) ilb[j - 1] = iub[j - 1] = j;
    std::string flags(2 * n, ' ');
    for (const auto& [v, rate] : c.rates) sdir[v - 1] = rate;
    for (int64_t e : c.flagged) flags[e - 1] = '*';
    if (c.no_variable > 0) ilb[c.no_variable - 1] = 0;
    const int64_t m = 0, nlq = n, nuq = n;
    const double snrm = 2.0, stplen = 1e37, tol = 1e-10;
    double beta = -99.0;
    int64_t iadd = -99;
    MAXSTP(&m, &nlq, &nuq, d.data(), sdir.data(), xmin.data(), xmax.data(), ilb.data(), iub.data(),
           flags.data(), &snrm, &stplen, &beta, &iadd, &tol, 1);
    EXPECT_EQ(iadd, c.iadd);
    EXPECT_EQ(beta, c.beta);
  }
}

// M = 1; lower entries 2, 3, 4 and upper entries 5, 6, 7 of variables 1, 2,
// 3 (3 the slack).
struct Bounds {
  int64_t nqp = 3, m = 1, nlq = 3, nuq = 3;
  std::vector<int64_t> ilb{1, 2, 3}, iub{1, 2, 3};
};

TEST(ConstraintKinds, Table) {
  const Bounds b;
  struct Case {
    int64_t c, var;
    const char* kind;
  };
  const Case cases[] = {{-2, 2, "None "}, {0, 1, "None "}, {1, 1, "Eqn  "},
                        {3, 2, "Lower"},  {6, 2, "Upper"}, {8, 1, "None "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c);
    int64_t var = -1;
    char kind[5];
    GETBND(&b.m, &b.nlq, &b.nuq, b.ilb.data(), b.iub.data(), &k.c, &var, kind, 5);
    EXPECT_EQ(var, k.var);
    EXPECT_EQ(std::string(kind, 5), k.kind);
  }
}

TEST(Relabelling, Table) {
  const Bounds b;
  struct Case {
    const char* what;
    std::vector<int64_t> iact;
    int64_t iadd;
    int64_t found, jpos;
    std::vector<int64_t> iact_after, icol_after;
  };
  const Case cases[] = {
      {"a lower bound over a free label keeps the sign",
       {1, -2, -1},
       3,
       1,
       2,
       {1, 3, -1},
       {1, 2, 3}},
      {"an upper bound over a lower bound", {1, 3, 4}, 6, 1, 2, {1, 6, 4}, {1, -2, 3}},
      {"a lower bound over an upper bound", {1, 4, 6}, 3, 1, 3, {1, 4, 3}, {1, 2, -3}},
      {"an upper bound over a free label", {1, -1, -2}, 6, 1, 3, {1, -1, 6}, {1, 2, -3}},
      {"the label is the bound itself", {1, 4, 3}, 3, 1, 3, {1, 4, 3}, {1, 2, 3}},
      {"no free position of the variable", {1, 4, 2}, 6, 0, 2, {1, 4, 2}, {1, 2, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<int64_t> iact = k.iact, icol{1, 2, 3};
    int64_t jpos = 2, found = -1;
    QOR_CHKSET(&b.nqp, &b.m, &b.nlq, &b.nuq, b.ilb.data(), b.iub.data(), &k.iadd, &jpos,
               iact.data(), icol.data(), &found);
    EXPECT_EQ(found, k.found);
    if (k.found == 1) {
      EXPECT_EQ(jpos, k.jpos);
    }
    EXPECT_EQ(iact, k.iact_after);
    EXPECT_EQ(icol, k.icol_after);
  }
}

TEST(SlackBoundPosition, FirstAfterTheFixedEntries) {
  const std::vector<int64_t> iact{7, 3, 7, 7, 5};
  struct Case {
    int64_t mnfix, nact, ipsi;
  };
  for (const Case k : {Case{1, 5, 3}, Case{0, 5, 1}, Case{3, 5, 4}, Case{1, 2, 0}, Case{4, 5, 0}}) {
    int64_t ipsi = -1;
    const int64_t kpsi = 7;
    CHKPSI(&k.mnfix, &kpsi, &k.nact, iact.data(), &ipsi);
    EXPECT_EQ(ipsi, k.ipsi) << k.mnfix << " " << k.nact;
  }
}

TEST(ListTail, SortedInPlace) {
  std::vector<int64_t> list{9, 4, 7, -2, 7, 1};
  const int64_t n = 6, k = 2;
  ACTSRT(&n, &k, list.data());
  EXPECT_EQ(list, (std::vector<int64_t>{9, 4, -2, 1, 7, 7}));
  const int64_t all = 6;
  ACTSRT(&n, &all, list.data());
  EXPECT_EQ(list, (std::vector<int64_t>{9, 4, -2, 1, 7, 7}));
}

// The drop rule on a working set of four positions: equation 1, the fixed
// variable's bound, two active bounds or labels; the slack bound is 11.
class DropRule : public QpFixture {
 protected:
  struct Run {
    qor::qp::Stage next;
    int64_t idrop, jpos;
  };
  Run run(std::vector<double> yact, std::vector<int64_t> iact, int64_t nact, double znrm,
          int64_t nfix = 0) {
    QORFIX.NFIX = nfix;
    std::vector<double> grad{1.0, 0.0, 0.0, -1.0};
    qor::qp::Qp q;
    q.a.YACT = yact.data();
    q.a.IACT = iact.data();
    q.a.GRAD = grad.data();
    q.a.NACT = &nact;
    q.nqp = 4;
    q.m = 1;
    q.nlq = q.nuq = 4;
    q.kpsi = 9;
    q.mnfix = 1 + nfix;
    q.qptol = 1e-10;
    qor::qp::QpState& st = qor::qp::state();
    st.znrm = znrm;
    st.idrop = st.jpos = -1;
    QPCNTS.QPCONV = 0;
    const qor::qp::Stage s = qor::qp::drop_search(q);
    return {s, st.idrop, st.jpos};
  }
};

TEST_F(DropRule, Table) {
  using qor::qp::Stage;
  struct Case {
    const char* what;
    std::vector<double> yact;
    std::vector<int64_t> iact;
    int64_t nact;
    double znrm;
    int64_t nfix;
    Stage next;
    int64_t idrop, jpos;
  };
  const Case cases[] = {
      {"a multiplier twice the direction is dropped",
       {0.5, -1.0, 2.0, 0.3},
       {1, 3, 4, -3},
       3,
       0.49,
       0,
       Stage::drop,
       3,
       2},
      {"a smaller one is not",
       {0.5, -1.0, 2.0, 0.3},
       {1, 3, 4, -3},
       3,
       0.51,
       0,
       Stage::search,
       3,
       2},
      {"a zero multiplier is never dropped",
       {0.5, 0.0, 2.0, 0.3},
       {1, 3, 4, -3},
       3,
       0.0,
       0,
       Stage::search,
       0,
       -1},
      {"equal minima drop the first position",
       {0.5, -1.0, -1.0, 0.3},
       {1, 3, 4, -3},
       3,
       0.1,
       0,
       Stage::drop,
       3,
       2},
      {"the slack bound is never dropped",
       {0.5, -1.0, 2.0, 0.3},
       {1, 9, 4, -3},
       3,
       0.1,
       0,
       Stage::search,
       0,
       -1},
      {"a fixed variable's bound is never dropped",
       {0.5, -1.0, 2.0, 0.3},
       {1, 3, 4, -3},
       3,
       0.1,
       1,
       Stage::search,
       0,
       -1},
      {"at a vertex the drop is made whatever the direction",
       {0.5, 2.0, 1.0, -1.0},
       {1, 9, 4, 3},
       4,
       100.0,
       0,
       Stage::drop,
       3,
       4},
      {"a vertex with nothing to drop ends the QP",
       {0.5, 2.0, 1.0, 1.0},
       {1, 9, 4, 3},
       4,
       0.0,
       0,
       Stage::exit,
       0,
       -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Run r = run(k.yact, k.iact, k.nact, k.znrm, k.nfix);
    EXPECT_EQ(r.next, k.next);
    EXPECT_EQ(r.idrop, k.idrop);
    if (k.idrop != 0) {
      EXPECT_EQ(r.jpos, k.jpos);
    }
    if (k.next == Stage::exit) {
      EXPECT_EQ(QPCNTS.QPCONV, 1);
    }
  }
}

// A step in the free direction too small to go on (s'y = 1e-12 below the
// QP's 1e-10) while the bound d2 >= 0 is held with the multiplier -1e-7:
// three variables, d3 - psi = 0, B = I, g = (1e-6, -1e-7, 0), the working
// set the equation and d2's lower bound.  END stops there, d2 held at 0;
// DROP frees d2 first, which moves into its interior by a step of its own
// (small again, so that the QP then ends with no bound left to free).
// Three variables, the equation d3 - psi = 0, B = diag(b2 on d2, 1 on the
// others), the gradient (g1, g2, 0), d2 >= xl2 and no other bound: the
// small-step cases below.
qp_test::QpProblem small_step_qp(double b2, double g1, double g2, double xl2) {
  qp_test::QpProblem p;
  p.n = 3;
  p.rows = {{{3, 1.0}}};
  p.c = {-1.0};
  p.b = {1.0, 0.0, 0.0, 0.0, b2, 0.0, 0.0, 0.0, 1.0};
  p.g = {g1, g2, 0.0};
  p.xl = {-qp_test::kInf, xl2, -qp_test::kInf};
  p.xu = {qp_test::kInf, qp_test::kInf, qp_test::kInf};
  return p;
}

TEST_F(DropRule, SmallStepFreesAWrongSignedBoundFirst) {
  const qp_test::QpProblem p = small_step_qp(1.0, 1e-6, -1e-7, 0.0);
  struct Case {
    int64_t iqdrop;
    int64_t ndrop;
  };
  for (const Case k : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(k.iqdrop);
    OPTQPC.IQDROP = k.iqdrop;
    QpCaller c(p);
    c.set_working_set({1, p.lower(2), p.lower(1), p.slack_bound()}, 2);
    EXPECT_EQ(c.solve(), 1);
    EXPECT_EQ(QPCNTS.QPCONV, 6);
    EXPECT_EQ(QPCNTS.NDROP, k.ndrop);
    EXPECT_NEAR(c.d[0], -1e-6, 2e-8);
    EXPECT_NEAR(c.d[3], 1.0, 1e-12);
    if (k.iqdrop == 1) {
      EXPECT_GT(c.d[1], 0.0);
      EXPECT_EQ(c.flag(p.lower(2)), ' ');
    } else {
      EXPECT_EQ(c.d[1], 0.0);
      EXPECT_NE(c.flag(p.lower(2)), ' ');
    }
  }
}

// A reduced Hessian far steeper than the gradient is large: two free
// variables, d3 - psi = 0, B = diag(1, 1e4, 1), g = (1e-5, 1e-5, 0), the
// working set the equation alone.  The first step along the reduced
// gradient has the curvature s'y = 4e-14, below the QP's 1e-10, and leaves
// the gradient near 1e-5; the minimum is d = (-1e-5, -1e-9).  END and DROP
// end there (nothing to drop), and so does STATIONARY without a target or
// with one the gradient meets; with a target of 1e-8 it goes on to the
// minimum.
TEST_F(DropRule, SmallStepShortOfTheStationarityTargetGoesOn) {
  const qp_test::QpProblem p = small_step_qp(1e4, 1e-5, 1e-5, -qp_test::kInf);
  struct Case {
    const char* what;
    int64_t iqdrop;
    double target;
    bool to_minimum;
  };
  const Case cases[] = {
      {"END", 0, 1e-8, false},
      {"DROP", 1, 1e-8, false},
      {"STATIONARY without a target", 2, 0.0, false},
      {"STATIONARY, the gradient below the target", 2, 1e-4, false},
      {"STATIONARY, the gradient above the target", 2, 1e-8, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    OPTQPC.IQDROP = k.iqdrop;
    qor::qp::set_stationarity_target(k.target);
    QpCaller c(p);
    const int64_t info = c.solve();
    qor::qp::set_stationarity_target(0.0);
    EXPECT_EQ(info, 1);
    EXPECT_NEAR(c.d[2], 1.0, 1e-12);
    if (k.to_minimum) {
      EXPECT_NEAR(c.d[0], -1e-5, 1e-10);
      EXPECT_NEAR(c.d[1], -1e-9, 1e-12);
    } else {
      EXPECT_EQ(QPCNTS.QPCONV, 6);
      EXPECT_GT(c.d[0], -1e-7);  // one short step
    }
  }
}

TEST_F(DropRule, NotANumberInTheGradientEndsTheQp) {
  qp_test::QpProblem p = qp_test::two_variable_qp();
  p.g = {std::nan(""), 0.0};
  QpCaller c(p);
  c.set_working_set({1, 3, 7}, 1);
  EXPECT_EQ(c.solve(), -335);
  EXPECT_TRUE(
      has_block(kOut, {"                 Error return due to an UNBOUNDED SOLUTION in the QP",
                       "                 subproblem.  The search direction was large and no",
                       "                 bound was encountered.", "",
                       "                 Action : Make sure all independent variables have",
                       std::string(26, ' ') + "bounds."}));
}

}  // namespace

namespace {

// The step to the minimum along a direction that goes uphill (g's > 0, a
// negative step): the direction is reversed and the step taken forward.
TEST(StepToMinimum, UphillDirectionIsReversed) {
  std::vector<double> sdir{1.0, 0.5}, grad{1.0, 0.0}, wqp{2.0, 0.0}, pz{9.0, 0.5};
  int64_t nact = 1;
  qor::qp::Qp q;
  q.a.SDIR = sdir.data();
  q.a.GRAD = grad.data();
  q.a.WQP = wqp.data();
  q.a.NACT = &nact;
  q.pz = pz.data();
  q.nqp = 2;
  qor::qp::reset_state();
  qor::qp::QpState& st = qor::qp::state();
  st.sscale = 1.0;
  const QORCON_block saved = QORCON;
  QORCON.EPS20 = 1e-20;
  EXPECT_EQ(qor::qp::to_minimum(q), qor::qp::Stage::ratio);
  QORCON = saved;
  EXPECT_EQ(sdir, (std::vector<double>{-1.0, -0.5}));
  EXPECT_EQ(pz, (std::vector<double>{9.0, -0.5}));  // the free position only
  EXPECT_EQ(st.stplen, 0.5);                        // g's = 1, s'Bs = 2
  EXPECT_EQ(st.to_min, 0.5);
  qor::qp::reset_state();
}

}  // namespace
