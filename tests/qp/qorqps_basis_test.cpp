// The basis of QORQPS: which factorisation a QP start makes, the restart
// after the work-space threshold, the kept analysis (QP mode 3 and the LU
// data file), the refactorisation inside a QP after the set number of line
// replacements or when the update factors lost their accuracy, the failures
// of a factorisation with the kept analysis, and a bound addition the basis
// cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "linalg/linalg_state.h"
#include "qp/qp_harness.h"
#include "qp/qp_state.h"

namespace {

using qp_test::kInf;
using qp_test::QpCaller;
using qp_test::QpFixture;
using qp_test::QpProblem;
using qp_test::two_variable_qp;

constexpr double kP = 1e6;

// Four variables, one equation x1 + x2 + x3 + x4 = 4 psi, B = diag(1, 1,
// 1/4, 1), upper step bounds x1 <= 0.2, x3 <= 2, x4 <= 1; x1 is basic at
// the start.  The bounds of x1 and x3 and the slack bound fall on basic
// variables (three line replacements), the bound of x4 enters by a
// relabelling and leaves again.  The solution (0.2, 0.9, 2, 0.9, psi 1) has
// the bounds of x1 and x3 active with multipliers 0.7 and 0.4; the
// equation's is 0.9.
QpProblem three_update_qp() {
  QpProblem p;
  p.n = 4;
  p.rows = {{{1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 1.0}}};
  p.c = {-4.0};
  p.b.assign(16, 0.0);
  for (int64_t i = 0; i < 4; ++i) p.b[i * 4 + i] = i == 2 ? 0.25 : 1.0;
  p.g.assign(4, 0.0);
  p.xl.assign(4, -kInf);
  p.xu = {0.2, kInf, 2.0, 1.0};
  p.psigrd = kP;
  return p;
}

// The caller of a QP whose first variable is the basic one: the free
// positions labelled by the lower entries of the others, the slack bound
// last.
QpCaller first_basic(QpProblem p) {
  QpCaller c(std::move(p));
  std::vector<int64_t> list = {1};
  for (int64_t j = 2; j <= c.problem().n; ++j) list.push_back(c.problem().lower(j));
  list.push_back(c.problem().slack_bound());
  c.set_working_set(list, 1);
  return c;
}

class QpBasis : public QpFixture {
 protected:
  // The number of analyses reported on OUT at LU print level 1.
  int64_t analyses() const {
    int64_t n = 0;
    for (const std::string& l : lines(kOut))
      if (l.find("Information on ANALYZE phase of LU decomposition") != std::string::npos) ++n;
    return n;
  }
  static QpCaller two_variable(QpProblem p = two_variable_qp(kP)) {
    QpCaller c(std::move(p));
    c.set_working_set({1, 3, 7}, 1);
    return c;
  }
  // The multiplier of constraint k in the final working set.
  static double multiplier(const QpCaller& c, int64_t k) {
    for (int64_t i = 0; i < c.nact; ++i)
      if (c.iact[i] == k) return c.yact[i];
    ADD_FAILURE() << "constraint " << k << " is not active";
    return 0.0;
  }
  static void expect_three_update_solution(const QpCaller& c) {
    const std::vector<double> want = {0.2, 0.9, 2.0, 0.9, 1.0};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(c.d[i], want[i], 1e-12) << i;
    const QpProblem& p = c.problem();
    EXPECT_EQ(c.nact, 4);
    EXPECT_NEAR(multiplier(c, 1), 0.9, 1e-9);
    EXPECT_NEAR(multiplier(c, p.upper(1)), 0.7, 1e-9);
    EXPECT_NEAR(multiplier(c, p.upper(3)), 0.4, 1e-9);
    EXPECT_NEAR(multiplier(c, p.slack_bound()), kP - 3.6, 1e-6);
    EXPECT_EQ(c.flag(p.upper(4)), ' ');
  }
};

TEST_F(QpBasis, LineReplacementsGiveTheSolution) {
  QpCaller c = first_basic(three_update_qp());
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(QPCNTS.NRIG, 3);
  EXPECT_EQ(QPCNTS.NPERM, 1);
  EXPECT_EQ(QPCNTS.NDROP, 1);
  expect_three_update_solution(c);
  EXPECT_FALSE(has_text(kStd, "Recomputing LU factorization"));
}

// Under the default slack weight 1e15 the weight stays in the slack
// bound's multiplier: the other multipliers and the step are those of the
// weight 1e6 to the rounding of the data, also after the drop that moves
// the slack bound within the working set.
TEST_F(QpBasis, HeavySlackWeightStaysInTheSlackBoundsMultiplier) {
  QpProblem p = three_update_qp();
  p.psigrd = 1e15;
  QpCaller c = first_basic(p);
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(QPCNTS.NDROP, 1);
  const std::vector<double> want = {0.2, 0.9, 2.0, 0.9, 1.0};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(c.d[i], want[i], 1e-12) << i;
  EXPECT_NEAR(multiplier(c, 1), 0.9, 1e-12);
  EXPECT_NEAR(multiplier(c, p.upper(1)), 0.7, 1e-12);
  EXPECT_NEAR(multiplier(c, p.upper(3)), 0.4, 1e-12);
  EXPECT_EQ(multiplier(c, p.slack_bound()), 1e15 - 3.6);
}

TEST_F(QpBasis, RefactorisationAfterTwoReplacementsKeepsTheSolves) {
  OPTQPC.MATRIX1 = 1;  // raised to 2 by the QP start
  QpCaller c = first_basic(three_update_qp());
  EXPECT_EQ(c.solve(), 1);
  expect_three_update_solution(c);
  EXPECT_GE(QPCNTS.NRIG, 3);
  // The console line keeps its "+" to be overwritten; the report file
  // gets a blank in column 1.
  EXPECT_TRUE(has_block(kStd, {"+ Recomputing LU factorization [  1] ..."}));
  EXPECT_TRUE(has_block(kOut, {"  Recomputing LU factorization [  1] ..."}));
}

TEST_F(QpBasis, FactorisationChoiceAtAQpStart) {
  QORPRT.LUPRT = 1;
  struct Case {
    const char* what;
    QpProblem first;  // the QP before
    int64_t lustra;
    int64_t analyses_in_second;
  };
  const Case cases[] = {
      {"relabelled adds only", two_variable_qp(kP), 0, 0},
      {"a line replacement", three_update_qp(), 0, 1},
      {"new analysis at every QP", two_variable_qp(kP), 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    qor::qp::reset_state();
    qor::linalg::reset_state();
    QORPRT.LUSTRA = k.lustra;
    QpCaller c = k.first.n == 2 ? two_variable(k.first) : first_basic(k.first);
    reset_channels();
    ASSERT_EQ(c.solve(), 1);
    EXPECT_EQ(analyses(), 1);  // the first QP of a solve
    const std::vector<double> first = c.d;
    const std::vector<double> saved_w = c.wqp;
    const std::vector<int64_t> saved_iw = c.iwqp;
    c = k.first.n == 2 ? two_variable(k.first) : first_basic(k.first);
    c.wqp = saved_w, c.iwqp = saved_iw;
    c.iter = 1;
    reset_channels();
    ASSERT_EQ(c.solve(), 1);
    EXPECT_EQ(analyses(), k.analyses_in_second);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(c.d[i], first[i], 1e-12);
  }
}

TEST_F(QpBasis, ThresholdOfTheFastPathRestartsTheStartOnce) {
  QORPRT.LUPRT = 1;
  OPTQPC.LUSPED = 2;
  QpCaller c = two_variable();
  ASSERT_EQ(c.solve(), 1);
  ASSERT_GT(QORPRT.LUWUSE, 0);
  QORPRT.LUATHR = 1.0 / static_cast<double>(QORPRT.LUWUSE);  // a threshold of 1
  c.set_working_set({1, 3, 7}, 1);
  c.iter = 1;
  reset_channels();
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(analyses(), 1);
  int64_t reanalysed = 0;
  for (const std::string& l : lines(kOut)) reanalysed += l == "*** Reanalyzing Matrix ...";
  EXPECT_EQ(reanalysed, 1);
  EXPECT_EQ(c.d, (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(QpBasis, KeptAnalysisStartsFromTheEquationsAndTheListOfTheAnalysis) {
  QpCaller c = first_basic(three_update_qp());
  ASSERT_EQ(c.solve(), 1);
  c.iter = 1;
  c.qpmode = 3;
  c.nact = 4;  // the caller's final working set, put aside by the start
  c.d.assign(5, 0.0);
  EXPECT_EQ(c.solve(), 1);
  expect_three_update_solution(c);
  EXPECT_EQ(QPCNTS.NRIG, 3);  // the same way from the equation alone
}

TEST_F(QpBasis, ThresholdOnTheKeptAnalysisRestartsWithAnAnalysis) {
  QORPRT.LUPRT = 1;
  OPTQPC.LUSPED = 2;
  QpCaller c = first_basic(three_update_qp());
  ASSERT_EQ(c.solve(), 1);
  ASSERT_GT(QORPRT.LUWUSE, 0);
  QORPRT.LUATHR = 1.0 / static_cast<double>(QORPRT.LUWUSE);  // a threshold of 1
  c.iter = 1;
  c.qpmode = 3;
  reset_channels();
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(analyses(), 1);
  expect_three_update_solution(c);
}

TEST_F(QpBasis, ChangedStructureOnTheKeptAnalysisIsAFailure) {
  QpCaller first = two_variable();
  ASSERT_EQ(first.solve(), 1);
  // The same QP with one more Jacobian entry, on the same work areas.
  QpProblem p = two_variable_qp(kP);
  p.rows = {{{1, 1.0}, {2, 1.0}}};
  QpCaller c = two_variable(p);
  c.jcol = {1, 2, 2, 3};
  c.jac = {1.0, 1.0, 0.0, -2.0};
  c.jrow = {1, 5};
  c.wqp = first.wqp;
  c.iwqp = first.iwqp;
  c.iter = 1;
  c.qpmode = 3;
  QPCNTS.QPCONV = 21;
  reset_channels();
  EXPECT_EQ(c.solve(), -1);
  EXPECT_EQ(QPCNTS.QPCONV, 21);
  EXPECT_TRUE(
      has_block(kOut, {"", "               +-------------------  WARNING  ---------------------+",
                       "                 The structure of the matrix has changed.",
                       "               +---------------------------------------------------+"}));
}

TEST_F(QpBasis, SingularRefactorisationOnTheKeptAnalysisHasItsBox) {
  QpCaller first = two_variable();
  ASSERT_EQ(first.solve(), 1);
  QpCaller c = two_variable();
  c.jac[0] = 0.0;  // the equation loses variable 1: the kept basis is singular
  c.wqp = first.wqp;
  c.iwqp = first.iwqp;
  c.iter = 1;
  c.qpmode = 3;
  reset_channels();
  EXPECT_EQ(c.solve(), -100);
  for (int64_t unit : {kStd, kOut})
    EXPECT_TRUE(
        has_block(unit, {"                 Error return from [QOR] solver subroutine QORQPS",
                         "                 because of a SINGULAR MATRIX during a FACTORIZE",
                         "                 phase of LU decomposition in a parametric case.", "",
                         "                 The matrix is RANK DEFICIENT.", "",
                         "                 The dimension of the matrix is     3",
                         std::string(22, ' ') + "and the estimated rank is     2"}))
        << unit;
}

TEST_F(QpBasis, KeptAnalysisWithoutAValidKeepHasTheOtherBox) {
  QpCaller first = two_variable();
  ASSERT_EQ(first.solve(), 1);
  QpCaller c = two_variable();
  c.wqp = first.wqp;
  c.iwqp = first.iwqp;
  const int64_t la = OPTP13.LA;
  for (int64_t k = 0; k < 10 * 3 + 7; ++k) c.iwqp[2 * la + k] = 0;  // KEEP48
  c.iter = 1;
  c.qpmode = 3;
  reset_channels();
  EXPECT_EQ(c.solve(), -100);
  EXPECT_TRUE(has_block(
      kOut, {"                 during a FACTORIZE phase of LU decomposition in",
             "                 a parametric case.", "", std::string(26, ' ') + "INFO(1) = -10"}));
  // The next QP does not refactorise the unusable analysis again.
  c.set_working_set({1, 3, 7}, 1);
  c.iter = 2;
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(c.d, (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(QpBasis, LuDataFileIsWrittenThenTakenByTheNextProcess) {
  OPTQPC.ISAVE = 0;
  QORPRT.LUPRT = 1;
  QpCaller c = first_basic(three_update_qp());
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(analyses(), 1);
  ASSERT_TRUE(std::filesystem::exists(lu_file()));
  expect_three_update_solution(c);

  // A fresh process on fresh areas: the first QP refactorises the file's
  // analysis without analysing.
  qor::qp::reset_state();
  qor::linalg::reset_state();
  QpCaller next = first_basic(three_update_qp());
  reset_channels();
  EXPECT_EQ(next.solve(), 1);
  EXPECT_EQ(analyses(), 0);
  EXPECT_TRUE(has_block(kOut, {"", "", " Information on a FACTORIZE phase of LU decomposition",
                               " " + std::string(52, '-')}));
  bool operations = false, space = false;
  for (const std::string& l : lines(kOut)) {
    operations =
        operations || l.rfind("        Number of floating point operations         = ", 0) == 0;
    space = space || (l.rfind("        Minimum work space required                 = ", 0) == 0 &&
                      l.size() == 8 + 46 + 10 + 5 && l.substr(l.size() - 5) == " * NZ");
  }
  EXPECT_TRUE(operations);
  EXPECT_TRUE(space);
  expect_three_update_solution(next);
}

TEST_F(QpBasis, UnusableLuDataFileFallsBackToAnAnalysis) {
  OPTQPC.ISAVE = 0;
  QORPRT.LUPRT = 1;
  {
    QpCaller c = first_basic(three_update_qp());
    ASSERT_EQ(c.solve(), 1);
  }
  std::string bytes;
  {
    std::ifstream in(lu_file(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 4u + 8 * 5);
  struct Case {
    const char* what;
    int64_t entry;  // list entry 1..5, 0 for none
    int64_t value;
    bool other_problem;
  };
  const Case cases[] = {
      {"constraint number beyond the last bound", 2, 999, false},
      {"a label beyond the variables", 3, -9, false},
      {"an equation twice", 2, 1, false},
      {"a file of another order", 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.other_problem) {
      qor::qp::reset_state();
      qor::linalg::reset_state();
      OPTQPC.ISAVE = 1;
      QpCaller small = two_variable();
      ASSERT_EQ(small.solve(), 1);
      OPTQPC.ISAVE = 0;
    } else {
      std::string damaged = bytes;
      const size_t at = damaged.size() - 4 - 8 * 5 + 8 * static_cast<size_t>(k.entry - 1);
      std::memcpy(damaged.data() + at, &k.value, 8);
      std::ofstream(lu_file(), std::ios::binary | std::ios::trunc) << damaged;
    }
    qor::qp::reset_state();
    qor::linalg::reset_state();
    QpCaller c = first_basic(three_update_qp());
    reset_channels();
    EXPECT_EQ(c.solve(), 1);
    EXPECT_EQ(analyses(), 1);
    expect_three_update_solution(c);
    if (k.other_problem) {
      EXPECT_TRUE(has_text(kOut, "Error reading LU decomposition data file"));
    }
    std::ofstream(lu_file(), std::ios::binary | std::ios::trunc) << bytes;
  }
}

// x1 + x2 = psi/2 with x1 <= 0.2, B = I: the bound of the basic x1 enters
// by a line replacement, the slack bound by a relabelling; the solution is
// (0.2, 0.3, psi 1) with the multiplier 0.1 on the bound.  A re-solve with
// a lowered slack bound then makes only relabelled adds, which leaves the
// update factors of the first QP in place.
TEST_F(QpBasis, UpdateFactorsLeftByAResolveAreNotSkippedByTheNextQp) {
  QpProblem p = two_variable_qp(kP);
  p.c = {-0.5};
  p.xu[0] = 0.2;
  QpCaller c = two_variable(p);
  ASSERT_EQ(c.solve(), 1);
  ASSERT_EQ(QPCNTS.NRIG, 1);
  EXPECT_NEAR(c.d[0], 0.2, 1e-12);
  EXPECT_NEAR(c.d[1], 0.3, 1e-12);

  c.xmax[2] = 0.9;
  c.bndflg[p.slack_bound() - 1 - 1] = ' ';  // as if it had not been reached
  c.nact = 1;
  c.qpmode = 4;
  ASSERT_EQ(c.solve(), 1);
  ASSERT_EQ(QPCNTS.NRIG, 0);
  ASSERT_NEAR(c.d[2], 0.9, 1e-12);

  c.xmax[2] = 1.0;
  c.nact = 1;
  c.qpmode = 2;
  c.iter = 1;
  EXPECT_EQ(c.solve(), 1);
  EXPECT_NEAR(c.d[0], 0.2, 1e-12);
  EXPECT_NEAR(c.d[1], 0.3, 1e-12);
  EXPECT_EQ(c.d[2], 1.0);
  EXPECT_NEAR(multiplier(c, p.upper(1)), 0.1, 1e-9);
  EXPECT_NEAR(multiplier(c, 1), 0.3, 1e-9);
}

// x1 + a x2 + a x3 = psi with a = -1e-10, B = I, g = (0, -1, -1) and
// x1 <= 1 + 1e-10: in the second phase the bound of the basic x1 blocks
// half-way to the minimum, but its representation in the free positions is
// of the size of a: the addition is singular.  The rest of the step to the
// minimum is taken.
QpProblem singular_add_qp() {
  constexpr double a = -1e-10;
  QpProblem p;
  p.n = 3;
  p.rows = {{{1, 1.0}, {2, a}, {3, a}}};
  p.c = {-1.0};
  p.b = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  p.g = {0.0, -1.0, -1.0};
  p.xl.assign(3, -kInf);
  p.xu = {1.0 + 1e-10, kInf, kInf};
  p.psigrd = kP;
  return p;
}

// A chain that amplifies by 5 from link to link, like the trays of a long
// column: y_i = 1.5 x_i and x_i = 5 x_(i-1) - 0.3 y_(i-1) - 0.2 L - 0.1 V
// (x_1 = 0.5 V - L), every x and y within 0.5 of the start, L and V free,
// minimise V.  Its basis grows like 5^40: after a few line replacements
// the update factors give a direction that does not leave the bound just
// dropped, and a step of 0 adds it back.  Taken as it is, the first phase
// dropped and added that bound at every iteration until its limit (about
// 3000 iterations at QP Iteration Parameter 1000); with the factors
// computed afresh the QP ends in a few.
QpProblem amplifying_chain() {
  constexpr int64_t k = 40;
  constexpr double gain = 5.0;
  QpProblem p;
  p.n = 2 * k + 2;  // x_1..x_k, y_1..y_k, L, V
  const int64_t l = 2 * k + 1, v = 2 * k + 2;
  for (int64_t i = 1; i <= k; ++i) {
    p.rows.push_back({{k + i, 1.0}, {i, -1.5}});
    p.c.push_back(0.01 * static_cast<double>(i % 3));
    if (i == 1)
      p.rows.push_back({{i, 1.0}, {l, 1.0}, {v, -0.5}});
    else
      p.rows.push_back({{i, 1.0}, {i - 1, -gain}, {k + i - 1, 0.3}, {l, 0.2}, {v, 0.1}});
    p.c.push_back(-0.02);
  }
  p.xl.assign(2 * k, -0.5);
  p.xu.assign(2 * k, 0.5);
  for (int64_t j = 0; j < 2; ++j) p.xl.push_back(-kInf), p.xu.push_back(kInf);
  p.b.assign(static_cast<size_t>(p.n * p.n), 0.0);
  for (int64_t j = 0; j < p.n; ++j) p.b[static_cast<size_t>(j * p.n + j)] = 1.0;
  p.g.assign(static_cast<size_t>(p.n), 0.0);
  p.g[static_cast<size_t>(v - 1)] = 1.0;
  p.psigrd = 1e15;
  return p;
}

TEST_F(QpBasis, BoundAddedBackAtOnceAfterItsDropGetsFreshFactors) {
  OPTP13.LA = OPTP13.IA = 20000;
  OPTQPC.QPITPA = 1000.0;
  QpCaller c(amplifying_chain());
  EXPECT_EQ(c.solve(), 1);
  EXPECT_LE(QPCNTS.QPITER, 20);
  EXPECT_LE(QPCNTS.NPERM, 5);
  EXPECT_TRUE(has_text(kOut, "Recomputing LU factorization [  1] ..."));
}

TEST_F(QpBasis, SingularAdditionIsSkippedAndTheStepCompleted) {
  QpCaller c = first_basic(singular_add_qp());
  EXPECT_EQ(c.solve(), 1);
  EXPECT_EQ(c.trace, (std::vector<int64_t>{3, 3, 2, 4, 1}));
  EXPECT_TRUE(has_block(kOut, {"", " *** Singular bound addition not done... "}));
  EXPECT_EQ(c.flag(c.problem().upper(1)), '*');
  EXPECT_NEAR(c.d[1], 1.0, 1e-9);
  EXPECT_NEAR(c.d[2], 1.0, 1e-9);
  EXPECT_EQ(c.d[3], 1.0);
  EXPECT_EQ(QPCNTS.NRIG, 0);
}

TEST_F(QpBasis, SingularAdditionStopsTheQpUnderANegativeHandlingLevel) {
  QORPRT.LUSING = -1;
  QpCaller c = first_basic(singular_add_qp());
  EXPECT_EQ(c.solve(), -595);
}

}  // namespace
