// The report on a singular basis, line for line, and the dependency lists
// (the bases and the call in dep_fixture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dep_fixture.h"
#include "platform/zvanalyzeqn.h"

namespace {

using namespace dep_test;

// These constants hold the text unpadded. expect_out pads each entry before comparing it with the
// channel's records, so trailing blanks matter only where lines are compared before that.
const Lines kSwapAdvice = {
    "  To fix this singularity problem consider making the following",
    "  specification swap for each independent variable listed above:",
    "",
    "    Variable                   Spec    New Spec",
    "    --------                   ----    --------",
    "    Independent var            Calc    Const   ",
    "    Dropped eqn/Constant var   Const   Calc    "};
// Expected in place of kSwapAdvice for the basis whose independent column is the slack and whose
// dropped row is a bound, where there is no pair of specifications to exchange.
const Lines kChangeAdvice = {
    "  To fix this singularity problem consider changing the value and/or",
    "  specification of at least one of the following variables:",
    "    - independent variables",
    "    - constant variables in dropped equations",
    "    - linearly dependent variables"};
// Expected at LUPRT 0 only. It stands between the advice and the equation counts, not at the end
// of the report.
const Lines kHint = {
    "", "  Switch on the linear algebra report print option for a complete list",
    "  of the linearly dependent variables and equations arising from this",
    "  singularity problem."};

// Joins report sections in printing order. The left operand is taken by value, so the shared
// constants stay unchanged when a chain starts from one of them.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The report of the first basis before the advice, with or without groups.
Lines two_equations_head(bool groups) {
  // The number in the independent variable line is the solver position, while description and
  // letter come from the host number: solver variable 2 is host variable 1, hence "Feed flow" and
  // Const.
  Lines l = {"",
             "  Independent variables identified due to singularity:",
             "       2: " + xd(2) + " =  2.00000D+00     Const",
             "",
             "  *** Number of dependent variable(s)       =      2",
             "      Number of dependent variable group(s) =      1"};
  // Group lines print host numbers instead, in solver order: solver variable 1 appears as 2 and
  // solver variable 2 as 1. The same numbers in the same order are expected in IDEPV.
  if (groups)
    l = l + Lines{"",
                  "      ==> Dependent variable set #  1",
                  "",
                  "          The following variables are linearly dependent",
                  "",
                  "             2: " + xd(1) + " =  1.50000D+00      Calc",
                  "             1: " + xd(2) + " =  2.00000D+00     Const"};
  // Below the dropped equation only its Const variables are listed, again by solver position.
  // Equation 1 also contains x1, but that is Calc and gets no line. The description of equation 1
  // has 67 characters, so ed cuts it to the 65 of the field.
  return l + Lines{"",
                   "  Dropped equations due to singularity (eqn/constant vars):",
                   "       1: " + ed(1),
                   "          /      2: " + xd(2) + " =  2.00000D+00     Const",
                   ""};
}

// The deficiency is NQP less the rank, 5 - 4 = 1. The dependent equations number 2 because the
// dropped equation is counted together with the one it depends on.
const Lines kTwoEquationsCounts = {"",
                                   "  *** Number of dependent equation(s)       =      2",
                                   "      Number of dependent equation group(s) =      1",
                                   "      Rank deficiency                       =      1"};
// Built during static initialisation from ed, which reads kEdesc. The fixture header is included
// above, so kEdesc is already initialised at this point.
const Lines kTwoEquationsGroups = {
    "",
    "      ==> Dependent equation set #  1",
    "",
    "          The following equations are linearly dependent",
    "",
    "             1: " + ed(1),
    "             2: " + ed(2),
    "",
    "          Changing the value and/or specification of at least one",
    "          of the above variables could solve this dependency problem"};

TEST_F(DependencyReport, TwoDependentEquationsAtEveryPrintLevel) {
  struct Case {
    int64_t luprt;
    Lines out;
    std::vector<int64_t> idepv, idepe;  // leading entries; the rest 0
  };
  // Level 1 prints the group listings and fills the lists, level 0 replaces the listings by the
  // hint, and level 2 prints neither. The counts and the advice come at all three levels.
  const Case cases[] = {
      {1, two_equations_head(true) + kSwapAdvice + kTwoEquationsCounts + kTwoEquationsGroups,
       {2, 1}, {1, 2}},
      {0, two_equations_head(false) + kSwapAdvice + kHint + kTwoEquationsCounts, {}, {}},
      {2, two_equations_head(false) + kSwapAdvice + kTwoEquationsCounts, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.luprt);
    run(two_dependent_equations(), c.luprt);
    expect_out(c.out);
    // One blank record is expected on STD even when there is no message. The comparison covers the
    // whole channel, so records left by an earlier case would break it.
    EXPECT_EQ(records(kStd), Lines{pad("")});
    // The lists are cleared at every call and filled at print level 1 only.
    expect_list(idepv_, c.idepv);
    // IDEPO is expected to be all zeros even at level 1, where the other two lists are filled.
    expect_list(idepo_, {});
    expect_list(idepe_, c.idepe);
    // The calls stay paired: this TearDown closes the current SetUp and restores the saved blocks,
    // and the framework's own TearDown closes the last SetUp made here.
    TearDown();  // fresh channel files for the next case
    SetUp();
  }
}

TEST_F(DependencyReport, ListsStopAtTheirCapacity) {
  // With capacity 1 each list has two words, one entry and the guard. The second members, 1 in
  // IDEPV and 2 in IDEPE, must be left out without touching the -7.
  run(two_dependent_equations(), 1, 1);
  expect_list(idepv_, {2});
  expect_list(idepe_, {1});
  // The capacity limits the returned lists only; the printed groups still show both members.
  expect_out(two_equations_head(true) + kSwapAdvice + kTwoEquationsCounts + kTwoEquationsGroups);
}

// Letters that match nothing (host number 2, solver variable 1) give their
// message where they are looked up; the report around it stays whole and
// the variable's type text is blank.
TEST_F(DependencyReport, UndefinedLettersLeaveTheReportWhole) {
  run(two_dependent_equations(), 1, 100, "NXOP");
  const std::string error = " MVD Data Write Error: Index-    2   Undefined SPECIFICATION Type";
  Lines head = two_equations_head(true);
  // Searches head afresh at each use, because an insertion can invalidate earlier iterators. The
  // text must equal a whole line of head, blanks included, or the result is the end iterator.
  auto at = [&](const std::string& line) { return std::find(head.begin(), head.end(), line); };
  const std::string member = "             2: " + xd(1) + " =  1.50000D+00";
  *at(member + "      Calc") = member;
  // The message precedes the line being prepared when the lookup fails. In the group that is the
  // line of x1 itself.
  head.insert(at(member), error);
  // In the dropped equation x1 is looked up to see whether it is constant. It gets no line of its
  // own, so its message lands just before the line of x2.
  head.insert(at("          /      2: " + xd(2) + " =  2.00000D+00     Const"), error);
  expect_out(head + kSwapAdvice + kTwoEquationsCounts + kTwoEquationsGroups);
  // STD receives both messages as well, ahead of the usual blank record.
  EXPECT_EQ(records(kStd), (Lines{pad(error), pad(error), pad("")}));
}

TEST_F(DependencyReport, EquationDependentOnFixedVariables) {
  run(equation_on_fixed_variables(), 1);
  // The slack is solver position 5, beyond the four described variables, so its description is
  // blank, its value zero and its type text absent.
  const std::string slack = "       5: " + std::string(30, ' ') + " =  0.00000D+00";
  // Rows 3 and 4 are the bounds on x3 and x4, and equation 1 is their difference. Row 4 is dropped
  // and, being a bound, has no description. The three dependent rows are equation 1 and both
  // bounds, the latter shown as fixed variables. Values are scaled: x3 prints 3.0 * 2.0 = 6 and x4
  // prints 4.0 * 0.5 = 2.
  expect_out(Lines{"",
              "  Independent variables identified due to singularity:",
              slack,
              "",
              "  *** Number of dependent variable(s)       =      2",
              "      Number of dependent variable group(s) =      1",
              "",
              "      ==> Dependent variable set #  1",
              "",
              "          The following variables are linearly dependent",
              "",
              "             2: " + xd(1) + " =  1.50000D+00      Calc",
              "             5: " + std::string(30, ' ') + " =  0.00000D+00",
              "",
              "  Dropped equations due to singularity (eqn/constant vars):",
              "       4: ",
              ""} +
             kChangeAdvice +
             Lines{"",
                   "  *** Number of dependent equation(s)       =      3",
                   "      Number of dependent equation group(s) =      1",
                   "      Rank deficiency                       =      1",
                   "",
                   "      ==> Dependent equation set #  1",
                   "",
                   "          The following equations are linearly dependent",
                   "",
                   "             1: " + ed(1),
                   "",
                   "          directly involving the following fixed variables",
                   "",
                   "             3: " + xd(3) + " =  6.00000D+00",
                   "             4: " + xd(4) + " =  2.00000D+00",
                   "",
                   "          Changing the value and/or specification of at least one",
                   "          of the above variables could solve this dependency problem"});
  // The slack has no host number and enters no list.
  expect_list(idepv_, {2});
  // Three rows are counted as dependent, but only the equation enters IDEPE; the two bounds do
  // not.
  expect_list(idepe_, {1});
}

// A unit row in an equation group is listed like a bound, on its variable.
TEST_F(DependencyReport, UnitRowInAnEquationGroup) {
  run(equation_on_a_free_variable(), 1);
  const Lines out = records(kOut);
  // The unit row is -2 in the basis list, a solver position. It is printed under host number 1
  // with the value of solver variable 2.
  const Lines tail = {pad("             1: " + ed(1)), pad(""),
                      pad("          directly involving the following fixed variables"), pad(""),
                      pad("             1: " + xd(2) + " =  2.00000D+00"), pad(""),
                      pad("          Changing the value and/or specification of at least one"),
                      pad("          of the above variables could solve this dependency problem")};
  // Must stop the test on a short report, since the subtraction below would otherwise move before
  // the first record.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(Lines(out.end() - static_cast<std::ptrdiff_t>(tail.size()), out.end()), tail);
  expect_list(idepv_, {});  // the slack alone is the dependent column
  expect_list(idepe_, {1});
}

TEST_F(DependencyReport, MergedEquationGroupsGiveTheMismatchWarning) {
  // Level 2 leaves out the group listing, so the warning and the counts are the last records and
  // can be compared as a tail.
  run(three_equal_equations(), 2);
  const Lines out = records(kOut);
  // Each group is expected to account for one missing rank. Here 5 - 3 = 2 ranks are missing but
  // there is only one group, so the warning comes before the counts.
  const Lines warning = {
      pad(" *** WARNING: Numerical rank and dependent equations mismatch"),
      pad("   N        =                     5"), pad("   NRANK    =                     3"),
      pad("   NGROUPS  =                     1"), pad(""),
      pad("  *** Number of dependent equation(s)       =      3"),
      pad("      Number of dependent equation group(s) =      1"),
      pad("      Rank deficiency                       =      2")};
  ASSERT_GE(out.size(), warning.size());
  EXPECT_EQ(Lines(out.end() - static_cast<std::ptrdiff_t>(warning.size()), out.end()), warning);
  // The variable counts: x1/x2 and the empty column of x4 are two groups.
  EXPECT_NE(std::find(out.begin(), out.end(),
                      pad("      Number of dependent variable group(s) =      2")),
            out.end());
}

// An analysis that stops at its storage bound (a budget of one entry here)
// ends the report with the note at once: no listing, empty lists, the pool
// blocks returned (checked by run).
TEST_F(DependencyReport, AnalysisStoppedAtItsStorageBound) {
  // The budget outlives the call, so the old value is put back right after the run, before the
  // checks, and later tests keep their normal storage.
  const int64_t old = qor::host::set_fill_budget(1);
  run(two_dependent_equations(), 1);
  qor::host::set_fill_budget(old);
  expect_out({"", "  *** The dependency analysis of this basis was stopped: its",
              "      elimination needs more working storage than allowed."});
  // Zeros rather than the preset -7 show that the lists are cleared even when the analysis stops
  // early at level 1.
  expect_list(idepv_, {});
  expect_list(idepo_, {});
  expect_list(idepe_, {});
}

}  // namespace
