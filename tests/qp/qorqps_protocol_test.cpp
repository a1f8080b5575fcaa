// The protocol of QORQPS: the checks of IDH and of the work areas, the
// dispatch on the request code, the iteration limits, the settings a QP
// start changes, what a failed QP leaves, and running out of memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qp/qp_core.h"
#include "qp/qp_harness.h"
#include "qp/qp_state.h"
#include "support/armed_call.h"

namespace {

using qp_test::QpCaller;
using qp_test::QpFixture;
using qp_test::two_variable_qp;

constexpr double kP = 1e15;

class QpProtocol : public QpFixture {
 protected:
  static QpCaller two_variable(int64_t extra_lw = 0, int64_t extra_liw = 0, int64_t idh = 0) {
    QpCaller c(two_variable_qp(kP), 10, idh, extra_lw, extra_liw);
    c.set_working_set({1, 3, 7}, 1);
    return c;
  }
  // The two-variable QP whose slack reaches only 0.5 (two iterations in the
  // first phase).
  static QpCaller half_slack() {
    qp_test::QpProblem p = two_variable_qp(kP);
    p.rows = {{{1, 1.0}}};
    p.xu[0] = 1.0;
    QpCaller c(p);
    c.set_working_set({1, 3, 7}, 1);
    return c;
  }
  std::vector<std::string> no_feasible_point() const {
    return {"               +---------------------- ERROR ----------------------+",
            "",
            "                 Error return from [QOR] solver subroutine QORQPS",
            "                 because NO FEASIBLE POINT was found.",
            "",
            "                 Action : Check for consistency in the bounds for",
            "                          the problem.",
            "",
            "               +---------------------------------------------------+"};
  }
};

TEST_F(QpProtocol, AreasOfTheRequiredLengthsAreAccepted) {
  QpCaller c = two_variable();
  ASSERT_EQ(c.lw, c.need_lw);
  ASSERT_EQ(c.liw, c.need_liw);
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(QPCNTS.QPCONV, 3);
}

TEST_F(QpProtocol, ShortAreasEndTheQpBeforeAnyWork) {
  struct Case {
    int64_t extra_lw, extra_liw;
  };
  for (const Case k : {Case{-1, 0}, Case{0, -1}}) {
    SCOPED_TRACE(testing::Message() << "lw " << k.extra_lw << " liw " << k.extra_liw);
    QpCaller c = two_variable(k.extra_lw, k.extra_liw);
    OPTQPC.LPRINT = 3;
    QPCNTS.QPCONV = 5;
    EXPECT_EQ(c.solve(), -7);
    EXPECT_EQ(c.trace, (std::vector<int64_t>{1}));
    EXPECT_EQ(QPCNTS.QPCONV, 5);
    const std::string lw =
        std::string(24, ' ') + "LW  = " + std::string(9 - std::to_string(c.lw).size(), ' ') +
        std::to_string(c.lw) + " must be at least " +
        std::string(9 - std::to_string(c.need_lw).size(), ' ') + std::to_string(c.need_lw);
    for (int64_t unit : {kStd, kOut}) {
      EXPECT_TRUE(
          has_block(unit, {"               +---------------------- ERROR ----------------------+",
                           "", "                 Error return from [QOR] solver subroutine QORQPS",
                           "                 because of INSUFFICIENT WORK SPACE.", "", lw}))
          << unit;
    }
  }
}

TEST_F(QpProtocol, ShortReducedHessianRowsEndTheQp) {
  QpCaller c = two_variable(0, 0, 1);  // NQP - M = 2
  EXPECT_EQ(c.solve(), -6);
  EXPECT_EQ(c.trace, (std::vector<int64_t>{1}));
  for (int64_t unit : {kStd, kOut})
    EXPECT_TRUE(has_block(
        unit, {"", "     IDH =      1 is not large enough.", "     It must be at least      2"}))
        << unit;
}

TEST_F(QpProtocol, IterationLimitTable) {
  struct Case {
    double qpitpa;
    int64_t ndof, iter, limit;
  };
  const Case cases[] = {
      {10.0, 2, 0, 20}, {10.0, 2, 7, 20}, {12.5, 1, 0, 13},         {2.5, 1, 0, 4},
      {0.25, 2, 0, 2},  {5.0, 1, 1, 6},   {5.0, 3, 10, 31},         {5.0, 3, 25, 31},
      {-3.0, 2, 5, 7},  {0.0, 4, 3, 1},   {std::nan(""), 2, 0, 20},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.qpitpa << " " << k.ndof << " " << k.iter);
    EXPECT_EQ(qor::qp::iteration_limit(k.qpitpa, k.ndof, k.iter), k.limit);
  }
  // A huge setting stays a finite limit.
  const int64_t huge = qor::qp::iteration_limit(1e300, 1000, 0);
  EXPECT_GT(huge, 0);
  EXPECT_LT(huge, std::numeric_limits<int64_t>::max() / 2 + 2);
  EXPECT_EQ(qor::qp::iteration_limit(-1e300, 10, 0), huge + 1);
}

TEST_F(QpProtocol, LimitInTheSecondPhaseEndsTheQpSuccessfully) {
  QpCaller c = two_variable();
  OPTQPC.QPITPA = 0.25;  // two iterations for two degrees of freedom
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(QPCNTS.QPCONV, 7);
  EXPECT_EQ(QPCNTS.QPITER, 3);
  EXPECT_EQ(c.trace, (std::vector<int64_t>{3, 3, 2, 4, 1}));
}

TEST_F(QpProtocol, LimitInTheFirstPhaseIsNoFeasiblePoint) {
  QpCaller c = half_slack();
  OPTQPC.QPITPA = -0.001;  // one iteration
  OPTQPC.IP1LIM = 0;       // for the degrees of freedom alone
  QPCNTS.QPCONV = 9;
  EXPECT_EQ(c.solve(), -2);
  EXPECT_EQ(QPCNTS.QPCONV, 9);
  EXPECT_TRUE(has_block(kOut, no_feasible_point()));
}

// A first phase that has to move many bounds with few degrees of freedom:
// one decision u and k dependent variables x_i = psi - s_i u, bounded
// above, whose bounds in the plane of (u, psi) are the k tangents of the
// concave h(t) = e + (1 - e)(2t - t^2) at t = 0, 1/k, .., (k-1)/k.  From
// (0, 0) the first phase climbs the polygon edge by edge, one bound in and
// one out at each vertex, to the slack bound at psi = 1 near t = 1: about
// k iterations for two degrees of freedom (u and the slack).
qp_test::QpProblem tangent_polygon(int64_t k) {
  constexpr double e = 0.01;
  qp_test::QpProblem p;
  p.n = k + 1;  // x_1..x_k, then u
  const int64_t u = k + 1;
  for (int64_t i = 1; i <= k; ++i) {
    const double t = static_cast<double>(i - 1) / static_cast<double>(k);
    const double h = e + (1 - e) * (2 * t - t * t), slope = (1 - e) * (2 - 2 * t);
    // psi <= h + slope (u - t)  <=>  x_i = psi - slope u <= h - slope t.
    p.rows.push_back({{i, 1.0}, {u, slope}});
    p.c.push_back(-1.0);
    p.xl.push_back(-qp_test::kInf);
    p.xu.push_back(h - slope * t);
  }
  p.xl.push_back(-qp_test::kInf);
  p.xu.push_back(qp_test::kInf);
  p.b.assign(static_cast<size_t>(p.n * p.n), 0.0);
  for (int64_t j = 0; j < p.n; ++j) p.b[static_cast<size_t>(j * p.n + j)] = 1.0;
  p.g.assign(static_cast<size_t>(p.n), 0.0);
  p.psigrd = kP;
  return p;
}

TEST_F(QpProtocol, FirstPhaseLimitTakesTheBoundsItMayMove) {
  constexpr int64_t k = 40;  // 40 finite bounds, two degrees of freedom: limit 20 + 40
  struct Case {
    int64_t ip1lim, info;
  };
  for (const Case& w : {Case{1, 1}, Case{0, -21}}) {
    SCOPED_TRACE(w.ip1lim);
    OPTP13.LA = OPTP13.IA = 4000;
    QpCaller c(tangent_polygon(k));
    OPTQPC.IP1LIM = w.ip1lim;
    EXPECT_EQ(c.solve(), w.info);
    EXPECT_EQ(qor::qp::state().phase1_limit, w.info < 0);
    if (w.info < 0) {
      EXPECT_TRUE(has_block(kOut, no_feasible_point()));
      continue;
    }
    EXPECT_GT(QPCNTS.QPITER, 30);
    EXPECT_LE(QPCNTS.QPITER, 20 + k);
    EXPECT_NEAR(c.d[static_cast<size_t>(c.nqp - 1)], 1.0, 1e-12);
    EXPECT_LT(c.residual(), 1e-9);
    for (int64_t i = 1; i <= k; ++i)
      EXPECT_LE(c.d[static_cast<size_t>(i - 1)], c.xmax[static_cast<size_t>(i - 1)] + 1e-9) << i;
  }
}

TEST_F(QpProtocol, ZeroIterationParameterLiftsTheFirstPhaseLimitOnly) {
  QpCaller first = half_slack();
  OPTQPC.QPITPA = 0.0;
  EXPECT_EQ(first.solve(), 1);  // two iterations in the first phase
  EXPECT_EQ(QPCNTS.QPCONV, 3);

  QpCaller second = two_variable();
  EXPECT_EQ(second.solve(), 1);
  EXPECT_EQ(QPCNTS.QPCONV, 7);
  EXPECT_EQ(QPCNTS.QPITER, 2);
  EXPECT_EQ(second.trace, (std::vector<int64_t>{3, 3, 1}));
}

TEST_F(QpProtocol, AnyOtherCodeStartsANewQpInTheMiddleOfAnExchange) {
  for (int64_t code : {1, 0, 7, -1}) {
    SCOPED_TRACE(code);
    QpCaller c = two_variable();
    c.irevcm = 1;
    c.call();
    ASSERT_EQ(c.irevcm, 3);
    c.answer();
    c.call();
    ASSERT_EQ(c.irevcm, 3);  // the slack bound has entered
    QPCNTS.NADD = 11;
    QPCNTS.QPOBJ = 12.0;
    QPCNTS.QPCONV = 13;
    c.set_working_set({1, 3, 7}, 1);
    c.irevcm = code;
    c.call();
    EXPECT_EQ(c.irevcm, 3);
    EXPECT_EQ(QPCNTS.QPITER, 0);
    EXPECT_EQ(QPCNTS.NPERM, 0);
    EXPECT_EQ(QPCNTS.NADD, 11);
    EXPECT_EQ(QPCNTS.QPOBJ, 12.0);
    EXPECT_EQ(QPCNTS.QPCONV, 13);
    EXPECT_EQ(c.d, (std::vector<double>{0.0, 0.0, 0.0}));
    c.trace.clear();
    EXPECT_EQ(c.resume(), 1);
    EXPECT_EQ(c.trace, (std::vector<int64_t>{3, 2, 4, 1}));
    EXPECT_EQ(c.d, (std::vector<double>{1.0, 1.0, 1.0}));
  }
}

TEST_F(QpProtocol, ResumeCodesWithoutAQpInProgressStartANewQp) {
  for (int64_t code : {2, 3, 4}) {
    SCOPED_TRACE(code);
    qor::qp::reset_state();
    QpCaller c = two_variable();
    c.irevcm = code;
    c.call();
    EXPECT_EQ(c.irevcm, 3);
    EXPECT_EQ(c.info, 1);
    EXPECT_EQ(c.resume(), 1);
    EXPECT_EQ(c.d, (std::vector<double>{1.0, 1.0, 1.0}));
    // After the end, too.
    c.set_working_set({1, 3, 7}, 1);
    c.irevcm = code;
    c.call();
    EXPECT_EQ(c.irevcm, 3);
    EXPECT_EQ(c.d, (std::vector<double>{0.0, 0.0, 0.0}));
  }
}

TEST_F(QpProtocol, AResumeCodeThatIsNotTheAwaitedOneStartsANewQp) {
  QpCaller c = two_variable();
  c.irevcm = 1;
  c.call();
  ASSERT_EQ(c.irevcm, 3);
  c.answer();
  c.irevcm = 2;  // a product answered where a gradient was asked for
  c.call();
  EXPECT_EQ(c.irevcm, 3);
  EXPECT_EQ(QPCNTS.QPITER, 0);
}

TEST_F(QpProtocol, QpStartRaisesRigorousConstraintUpdates) {
  for (int64_t set : {-3, 1, 2, 7}) {
    OPTQPC.MATRIX1 = set;
    QpCaller c = two_variable();
    EXPECT_EQ(c.solve(), 1);
    EXPECT_EQ(OPTQPC.MATRIX1, std::max<int64_t>(set, 2));
  }
}

TEST_F(QpProtocol, OutOfMemoryEndsTheQpAsAFailure) {
  int64_t k = 1;
  for (;; ++k) {
    qor::qp::reset_state();
    QpCaller c = two_variable();
    const qor::test::Armed r = qor::test::run_armed(k, [&] { c.solve(); });
    if (!r.fired) break;
    EXPECT_LT(c.info, 0) << k;
    EXPECT_EQ(c.irevcm, 1) << k;
    EXPECT_NE(r.unit20.find("out of memory"), std::string::npos) << k;
    // The next QP runs.
    c.set_working_set({1, 3, 7}, 1);
    c.d.assign(3, 0.0);
    EXPECT_EQ(c.solve(), 1) << k;
    EXPECT_EQ(c.d, (std::vector<double>{1.0, 1.0, 1.0})) << k;
  }
  EXPECT_GT(k, 1);
}

}  // namespace

namespace {

// The iteration count on a bare working set of one degree of freedom in
// the first phase (the slack bound not active): the usual limit of a
// setting of 10 is 10.
class IterationCount : public QpFixture {
 protected:
  qor::qp::Stage count(int64_t qpiter, int64_t ipsi) {
    qor::qp::Qp q;
    q.a.INFO = &info;
    q.nqp = 3;
    q.m = 1;
    q.mnfix = 1;
    q.ndof = 2 - 1;
    q.iter = 0;
    qor::qp::state().ipsi = ipsi;
    qor::qp::state().nnoadd = 0;
    QPCNTS.QPITER = qpiter;
    QPCNTS.QPCONV = 0;
    info = 1;
    return qor::qp::count_iteration(q);
  }
  int64_t info = 1;
};

TEST_F(IterationCount, UnlimitedFirstPhaseStopsAtAHundredTimesTheUsualLimit) {
  OPTQPC.QPITPA = 0.0;
  EXPECT_EQ(count(999, 0), qor::qp::Stage::direction);
  EXPECT_EQ(info, 1);
  EXPECT_FALSE(qor::qp::state().phase1_limit);
  EXPECT_EQ(count(1000, 0), qor::qp::Stage::exit);
  EXPECT_EQ(info, -1001);
  EXPECT_TRUE(qor::qp::state().phase1_limit);
  EXPECT_TRUE(has_text(kOut, "because NO FEASIBLE POINT was found."));
  // The second phase still ends at the second iteration, successfully.
  EXPECT_EQ(count(1, 2), qor::qp::Stage::exit);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(QPCNTS.QPCONV, 7);
}

TEST_F(IterationCount, LimitOfTheFirstPhaseIsToldApartFromOtherCodes) {
  OPTQPC.QPITPA = 10.0;
  // -126 is also a factorisation failure's code.
  EXPECT_EQ(count(125, 0), qor::qp::Stage::exit);
  EXPECT_EQ(info, -126);
  EXPECT_TRUE(qor::qp::state().phase1_limit);
}

TEST_F(IterationCount, ConsecutiveUnconstrainedStepsEndTheQp) {
  OPTQPC.QPITPA = 10.0;
  qor::qp::Qp q;
  q.a.INFO = &info;
  q.nqp = 3;
  q.m = 1;
  q.mnfix = 1;
  q.ndof = 2;
  qor::qp::state().ipsi = 2;
  QPCNTS.QPITER = 0;
  qor::qp::state().nnoadd = 7;  // NDOF + 5
  EXPECT_EQ(qor::qp::count_iteration(q), qor::qp::Stage::direction);
  qor::qp::state().nnoadd = 8;
  EXPECT_EQ(qor::qp::count_iteration(q), qor::qp::Stage::exit);
  EXPECT_EQ(QPCNTS.QPCONV, 11);
}

}  // namespace
