// The variables each solution case fixes, the degrees of freedom, the
// initial non-basic list, and every box of inconsistent type letters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/setup_fixture.h"

namespace {

using qor_test::Problem;
using Lines = std::vector<std::string>;

class DegreesOfFreedom : public qor_test::SetupTest {};

constexpr int64_t kReconcile = 0, kOptimize = 1, kParameter = 2, kSimulate = 3;

// Every pair of letters, and the degrees of freedom of each case once more
// with a zero step bound on a bound type S or T (and once on D, and once
// with a step just above zero, where it does not count).
Problem every_pair(int64_t m) {
  Problem p(m, {"N ", "P ", "O ", "B ", "PP", "OO", "BB", "PP", "OO", "BB", "BB", "PP", "OB", "PO"});
  p.bndtyp = "DDDDDDDTSTDSDD";
  p.stepb = {1, 1, 1, 1, 1, 1, 1, 0, 1e-11, -1e-10, 0, 2e-10, 1, 1};
  return p;
}

TEST_F(DegreesOfFreedom, EachCaseFixesItsLettersAndItsZeroStepDegreesOfFreedom) {
  struct Case {
    int64_t icase;
    const char* fixed;  // FIXFLG of the 14 variables of every_pair
    int64_t nfix, nodof;
  };
  const Case cases[] = {
      {kReconcile, "* *  * ***  * ", 7, 0},
      {kOptimize, "**  *  *** * *", 8, 0},
      {kParameter, "* * ********* ", 11, 0},
      {kSimulate, "**  **********", 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icase);
    Problem p = every_pair(2);
    QORFIX.NODOF = 7;
    EXPECT_EQ(p.chkndf(c.icase), 0);
    EXPECT_EQ(p.fixflg, c.fixed);
    EXPECT_EQ(QORFIX.NFIX, c.nfix);
    EXPECT_EQ(QORFIX.NODOF, c.nodof);
  }
  EXPECT_TRUE(lines(kStd).empty());
}

TEST_F(DegreesOfFreedom, TooManyFixedVariablesGiveTheCountBoxAndKeepTheFlag) {
  Problem p = every_pair(8);  // N-M = 6, RECONCILE fixes 7
  QORFIX.NODOF = 7;
  EXPECT_EQ(p.chkndf(kReconcile), -1);
  EXPECT_EQ(QORFIX.NFIX, 7);
  EXPECT_EQ(QORFIX.NODOF, 7);
  const Lines box = error_box({"  Error detected while in [QOR] system routine",
                               "  CHKNDF.  The number of variables to be fixed for",
                               "  this problem (    7) exceeds the number of",
                               "  degrees of freedom (    6).",
                               "",
                               "  Action : Make sure the total number of CONST and",
                               "  and MEAS (for the parameter/reconcile case) or CONST",
                               "  and PARAM (for the simulate/optimize case) variables",
                               "  is less or equal to N-M (degrees of freedom) in",
                               "  the MVD data.  Note : Degrees of freedom that have",
                               "  step bounds of ZERO are counted as fixed."});
  EXPECT_EQ(lines(kStd), box);
  EXPECT_EQ(lines(kOut), box);
}

TEST_F(DegreesOfFreedom, EachVariableWithoutABoundNeedsFirstLetterB) {
  // Bound types N, L and U: P, O and N first letters are refused one box
  // each, B is not; the count check runs all the same.
  Problem p(0, {"B ", "P ", "O ", "N ", "BB", "B "});
  p.bndtyp = "NLUNLD";
  EXPECT_EQ(p.chkndf(kOptimize), -1);
  Lines expect;
  for (int64_t j : {2, 3, 4}) {
    const std::string number = std::to_string(j);
    const Lines box = error_box({"  Error detected while in [QOR] system routine",
                                 "  CHKNDF.  Bound type is inconsistent with PRB flag",
                                 "  for variable X(" + std::string(6 - number.size(), ' ') + number + ")",
                                 "  Bound type should be DOUBLE.",
                                 "",
                                 "  Action : Check on-line interface routines for",
                                 "  illegal switches of problem flags."});
    expect.insert(expect.end(), box.begin(), box.end());
  }
  EXPECT_EQ(lines(kOut), expect);
  EXPECT_EQ(QORFIX.NFIX, 2);  // the P and the N

  // With more fixed than free the count box follows the bound-type boxes.
  p.m = 5;
  QORFIX.NODOF = 7;
  EXPECT_EQ(p.chkndf(kOptimize), -1);
  const Lines out = lines(kOut);
  ASSERT_EQ(out.size(), expect.size() + 16);
  EXPECT_EQ(out[expect.size() + 4],
            std::string(17, ' ') + "CHKNDF.  The number of variables to be fixed for");
  EXPECT_EQ(QORFIX.NODOF, 7);
}

TEST_F(DegreesOfFreedom, NonBasicListOfEachCase) {
  struct Case {
    int64_t icase;
    int64_t m;
    std::vector<int64_t> iz;  // the first entries of IZ; empty: a mismatch
    const char* count_line;   // of the mismatch box
  };
  const Case cases[] = {
      // First pass N, O; then the second letters B, P: variable 13 (O/B) twice.
      {kReconcile, 2, {-1, -3, -6, -9, -13, -5, -7, -8, -10, -11, -12, -13}, nullptr},
      {kParameter, 2, {-1, -3, -6, -9, -13, -5, -7, -8, -10, -11, -12, -13}, nullptr},
      // First pass N, P; then B, O: variable 14 (P/O) twice.
      {kOptimize, 1, {-1, -2, -5, -8, -12, -14, -6, -7, -9, -10, -11, -13, -14}, nullptr},
      {kSimulate, 2, {}, "  problem (      13) is not equal to the degrees of"},
      // A first pass that reaches N-M stops the list there.
      {kReconcile, 9, {-1, -3, -6, -9, -13}, nullptr},
      {kOptimize, 9, {}, "  problem (       6) is not equal to the degrees of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.icase) + " M " + std::to_string(c.m));
    Problem p = every_pair(c.m);
    const int64_t ierr = p.setspc(c.icase);
    const Lines out = lines(kOut);
    if (c.count_line == nullptr) {
      EXPECT_EQ(ierr, 0);
      EXPECT_EQ(std::vector<int64_t>(p.iz.begin(), p.iz.begin() + static_cast<long>(c.iz.size())),
                c.iz);
      EXPECT_TRUE(out.empty());
    } else {
      EXPECT_EQ(ierr, -1);
      ASSERT_GT(out.size(), 8u);
      EXPECT_EQ(out[7], std::string(15, ' ') + c.count_line);
    }
  }
}

TEST_F(DegreesOfFreedom, OptimizeWithConstantsAParameterAndThreeDecisions) {
  // 2 Const and 1 Param fixed first, in order, then the Optim and Dec
  // variables; the Calc variables are in neither list.
  Problem p(2, {"OO", "N ", "B ", "P ", "BB", "N ", "OO", "B "});
  EXPECT_EQ(p.setspc(kOptimize), 0);
  EXPECT_EQ(std::vector<int64_t>(p.iz.begin(), p.iz.begin() + 6),
            (std::vector<int64_t>{-2, -4, -6, -1, -5, -7}));
}

TEST_F(DegreesOfFreedom, TooFewDecisionsGiveTheMismatchBox) {
  Problem p(1, {"OO", "N ", "B ", "B ", "BB"});  // 1 fixed, 2 declared, N-M = 4
  EXPECT_EQ(p.setspc(kOptimize), -1);
  const Lines box = error_box({"  Error detected while in [QOR] system routine",
                               "  QOR_SETSPC before a  OPTIMIZE case.",
                               "",
                               "  The number of variables specified for this",
                               "  problem (       3) is not equal to the degrees of",
                               "  freedom (       4).",
                               "",
                               "  Action : Make sure the total number of RECON & DEC",
                               "  declarations (for the RECONCILE case) or OPTIM & DEC",
                               "  declarations (for the OPTIMIZE  case) in the SPEC",
                               "  field of the MVD data is equal to N-M-NFIX",
                               "  where NFIX is the number of variables",
                               "  fixed for this CASE."});
  EXPECT_EQ(lines(kStd), box);
  EXPECT_EQ(lines(kOut), box);
}

TEST_F(DegreesOfFreedom, TheListNeverGrowsPastN) {
  // Two constants that are also declared Dec by their second letter: the
  // second pass would list a fourth entry in a list of room three.
  Problem p(0, {"NB", "NB", "B "});
  p.iz.assign(3, 0);
  EXPECT_EQ(p.setspc(kOptimize), -1);
  EXPECT_EQ(p.iz, (std::vector<int64_t>{-1, -2, -1}));
  const Lines out = lines(kOut);
  ASSERT_GT(out.size(), 8u);
  EXPECT_EQ(out[7], std::string(15, ' ') + "  problem (       3) is not equal to the degrees of");
}

TEST_F(DegreesOfFreedom, SquareProblemWithEveryVariableFree) {
  Problem p(4, {"B ", "B ", "O ", "BP"});
  p.bndtyp = "DSDD";
  EXPECT_EQ(p.chkndf(kSimulate), 0);
  EXPECT_EQ(QORFIX.NFIX, 0);
  EXPECT_EQ(QORFIX.NODOF, 1);
  EXPECT_EQ(p.setspc(kSimulate), 0);
  EXPECT_EQ(p.iz, (std::vector<int64_t>{0, 0, 0, 0}));
  EXPECT_TRUE(lines(kStd).empty());
}

}  // namespace
