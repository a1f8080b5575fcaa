// The variable, residual and decision-variable tables, line for line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "reports/report_tables.h"
#include "reports/report_tables_fixture.h"

namespace {

using reports_test::Eqn;
using reports_test::kInf;
using reports_test::Lines;
using reports_test::Var;

const Lines kVariableHeading = {
    "                                         Lower       Current       Upper",
    " Index     Variable Description          Bound        Value        Bound     Act",
    "====== ============================== ============ ============ ============ ===",
};

class VariableTable : public reports_test::ReportTables {};

// D shows both bounds and N neither, but a D bound of 1e20 is shown as --- all the same. FEED FLOW
// sits on its lower bound, 0.0, and so gets the asterisk.
TEST_F(VariableTable, RowsByTheBoundsThatAreShown) {
  vars = {{.desc = "FEED FLOW", .bnd = 'D', .x = 0.0, .bl = 0.0, .bu = 100.0},
          {.desc = "TEMP", .bnd = 'N', .x = 350.25},
          {.desc = "PRESS", .bnd = 'D', .x = 2.5, .bl = 1.0, .bu = 1e20}};
  qor::reports::variable_table(args());
  Lines want = kVariableHeading;
  want.push_back("     1 FEED FLOW                        0.00000E+00  0.00000E+00  1.00000E+02 *");
  want.push_back("     2 TEMP                                 ---      3.50250E+02      ---");
  want.push_back("     3 PRESS                            1.00000E+00  2.50000E+00      ---");
  EXPECT_EQ(lines(kOut), want);
  EXPECT_EQ(lines(kAct), Lines{});
}

// A value is marked when it lies within 1e-10 times the variable's scale of a bound. With xs = 4
// the limit is 4e-10: 3.6e-10 above 0.0 is marked and 4.4e-10 is not. An unscaled limit would fail
// the first case.
TEST_F(VariableTable, MarkWithinTenToTheMinusTenScaled) {
  const double xs = 4.0;
  struct Case {
    char bnd;
    double x, bl, bu;
    const char* mark;
  } cases[] = {
      {'D', 0.9e-10 * xs, 0.0, 50.0, "*"},    {'D', 1.1e-10 * xs, 0.0, 50.0, " "},
      {'L', 0.9e-10 * xs, 0.0, kInf, "*"},    {'U', 50.0 - 0.9e-10 * xs, -kInf, 50.0, "*"},
      {'D', 50.0 - 1.1e-10 * xs, 0.0, 50.0, " "},
      // a bound that is not shown still marks a value on it
      {'D', 1e16, 1e16, kInf, "*"},
      {'N', 0.0, 0.0, 0.0, " "},  // letter N: no bound, no mark
  };
  for (const Case& c : cases) {
    vars = {{.desc = "V", .bnd = c.bnd, .x = c.x, .bl = c.bl, .bu = c.bu, .xscale = xs}};
    qor::reports::variable_table(args());
    const Lines got = rows(kOut);
    ASSERT_EQ(got.size(), 1u);
    // Unmarked rows can end before the Act column, so the row is padded to 79 characters first;
    // substr(78) then cannot start past the end and gives just the mark's column.
    EXPECT_EQ(reports_test::padded(got[0], 79).substr(78), c.mark) << c.bnd << " " << c.x;
    TearDown();
    SetUp();
  }
}

// A bound is --- when its letter leaves it out, when it is too large (-2e15 already is) or when it
// is not a number. The NaN lower bound must not hide the upper bound, 4.0.
TEST_F(VariableTable, HiddenGapsAndNotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  vars = {{.desc = "LOWER ONLY", .bnd = 'L', .x = 3.0, .bl = 1.0},
          {.desc = "FAR LOWER", .bnd = 'L', .x = 3.0, .bl = -2e15},
          {.desc = "UPPER ONLY", .bnd = 'U', .x = 3.0, .bu = 4.0},
          {.desc = "NAN LOWER", .bnd = 'D', .x = 3.0, .bl = nan, .bu = 4.0},
          {.desc = "BOTH FAR", .bnd = 'D', .x = 3.0, .bl = -1e16, .bu = 1e16}};
  qor::reports::variable_table(args());
  EXPECT_EQ(rows(kOut),
            (Lines{"     1 LOWER ONLY                       1.00000E+00  3.00000E+00      ---",
                   "     2 FAR LOWER                            ---      3.00000E+00      ---",
                   "     3 UPPER ONLY                           ---      3.00000E+00  4.00000E+00",
                   "     4 NAN LOWER                            ---      3.00000E+00  4.00000E+00",
                   "     5 BOTH FAR                             ---      3.00000E+00      ---"}));
}

// Each row shows its own variable's bound entries, whatever the letters of
// the variables before it.
TEST_F(VariableTable, EachVariableShowsItsOwnBoundEntries) {
  // Every variable has real values in both entries, so a wrong pick shows as a wrong number: LOWER
  // must print its own -5.0, not UPPER's -6.0 or FREE's -7.0.
  vars = {{.desc = "FREE", .bnd = 'N', .x = 0.0, .bl = -7.0, .bu = 7.0},
          {.desc = "UPPER", .bnd = 'U', .x = 1.0, .bl = -6.0, .bu = 6.0},
          {.desc = "LOWER", .bnd = 'L', .x = 2.0, .bl = -5.0, .bu = 5.0},
          {.desc = "BOTH", .bnd = 'D', .x = 3.0, .bl = 1.0, .bu = 4.0}};
  qor::reports::variable_table(args());
  EXPECT_EQ(rows(kOut),
            (Lines{"     1 FREE                                 ---      0.00000E+00      ---",
                   "     2 UPPER                                ---      1.00000E+00  6.00000E+00",
                   "     3 LOWER                           -5.00000E+00  2.00000E+00      ---",
                   "     4 BOTH                             1.00000E+00  3.00000E+00  4.00000E+00"}));
}

TEST_F(VariableTable, BoundListsInAnotherOrder) {
  // The values are those of the entries: BL = (0.5, 0.25) and BU = (9, 8).
  // The lower list names the variables backwards (entry 1 is B's), the
  // upper list has one entry only, B's.
  vars = {{.desc = "A", .bnd = 'D', .x = 1.0, .bl = 0.5, .bu = 9.0},
          {.desc = "B", .bnd = 'D', .x = 2.0, .bl = 0.25, .bu = 8.0}};
  // Lower entry 1, 0.5, goes to variable 2 and entry 2, 0.25, to variable 1. The one upper entry,
  // 9.0, goes to B, so A shows --- there despite its letter D.
  ilb = {2, 1};
  iub = {2};
  qor::reports::variable_table(args());
  EXPECT_EQ(rows(kOut),
            (Lines{"     1 A                                2.50000E-01  1.00000E+00      ---",
                   "     2 B                                5.00000E-01  2.00000E+00  9.00000E+00"}));
}

TEST_F(VariableTable, HostNumbersAndFieldsThatOverflow) {
  // Seven digits do not fit the six-character index and become asterisks. A three-digit exponent
  // pushes out the E, giving 1.00000+100. BIG lies far above its bound and has no mark: Act tells
  // nearness, not violation.
  vars = {{.desc = "BIG", .bnd = 'U', .x = 1e100, .bu = -1e-100, .host = 1234567},
          {.desc = "A DESCRIPTION OF THIRTY CHARS!", .bnd = 'N', .x = -0.0, .host = 2}};
  qor::reports::variable_table(args());
  EXPECT_EQ(rows(kOut),
            (Lines{"****** BIG                                  ---      1.00000+100 -1.00000-100",
                   "     2 A DESCRIPTION OF THIRTY CHARS!       ---     -0.00000E+00      ---"}));
}

TEST_F(VariableTable, NegativePrintFrequencyWritesNoVariableOrResidualTable) {
  vars = {{.desc = "FEED FLOW", .spc = 'O'}};
  eqns = {{.desc = "MASS BALANCE", .resid = 1.0}};
  // A negative print frequency silences both tables on kOut, heading included, while the decision
  // table still goes to kAct.
  iprint = -1;
  const qor::reports::ReportArgs a = args();
  qor::reports::variable_table(a);
  qor::reports::residual_table(a);
  qor::reports::decision_table(a);
  EXPECT_EQ(lines(kOut), Lines{});
  EXPECT_EQ(rows(kAct),
            Lines{"     1 FEED FLOW                       0.00000E+00  0.00000E+00  0.00000E+00"});
}

// A table longer than the message buffer (40 lines) lists every row once,
// in order, whether the rows go out together or, under the executive, one
// at a time; the buffer is free afterwards.
TEST_F(VariableTable, TablesLongerThanTheMessageBuffer) {
  // With 40 buffer lines this makes 95 rows: two full buffers and a partly filled one, so the
  // remainder at the end is tested as well.
  const int64_t count = 2 * qor::kMsgLines + 15;
  for (const int64_t on_executive : {0, 1}) {
    exe = on_executive;
    vars.clear();
    eqns.clear();
    for (int64_t k = 1; k <= count; ++k) {
      vars.push_back({.desc = "V" + std::to_string(k), .bnd = 'N', .x = double(k), .spc = 'O'});
      eqns.push_back({.desc = "E" + std::to_string(k), .resid = double(k)});
    }
    const qor::reports::ReportArgs a = args();
    qor::reports::variable_table(a);
    // The variable and residual tables both go to kOut, so the variable rows are taken before the
    // residual table is written.
    const Lines variables = rows(kOut);
    qor::reports::residual_table(a);
    const Lines residuals = rows(kOut);
    qor::reports::decision_table(a);
    const Lines decisions = rows(kAct);
    for (const Lines* table : {&variables, &residuals, &decisions}) {
      ASSERT_EQ(table->size(), static_cast<size_t>(count)) << "exe " << exe;
      for (int64_t k = 1; k <= count; ++k) {
        const std::string& row = (*table)[static_cast<size_t>(k - 1)];
        EXPECT_EQ(std::stoll(row.substr(0, 6)), k) << "exe " << exe;
        // The blank after the number keeps V1 from being found in the row of V10.
        EXPECT_NE(row.find((table == &residuals ? "E" : "V") + std::to_string(k) + " "),
                  std::string::npos)
            << row;
      }
    }
    for (int64_t i = 0; i < qor::kMsgLines; ++i)
      EXPECT_EQ(QORLIN.LINE[i][0], qor::kFreeMark) << "buffer line " << i + 1;
    TearDown();
    SetUp();
  }
}

// ---- residual table ---------------------------------------------------------------------------

TEST_F(VariableTable, ResidualRowShowsTheFirstFortyCharactersOfTheDescription) {
  // The parts are 12, 28, 8 and 17 characters long, 65 in all. The cut after 40 falls right before
  // CUT HERE, so one character too many would show its C.
  const std::string desc = "MASS BALANCE" + std::string(28, ' ') + "CUT HERE" + std::string(17, '.');
  ASSERT_EQ(desc.size(), 65u);
  eqns = {{.desc = desc, .resid = 1.5e-8, .alam = -2.25, .host = 1}};
  qor::reports::residual_table(args());
  EXPECT_EQ(lines(kOut),
            (Lines{"", "",
                   "                                                                      Shadow",
                   " Index   Residual Description                        Residual          Price",
                   "====== ========================================    ============    ============",
                   "     1 MASS BALANCE                                 1.50000D-08    -2.25000D+00"}));
}

TEST_F(VariableTable, ResidualRowsAtHostNumbers) {
  // Rows keep the order of the residuals and are not sorted by host number. 1e-300 has three
  // exponent digits, which push out the D.
  eqns = {{.desc = "SECOND", .resid = 2.0, .alam = 0.0, .host = 2},
          {.desc = "FIRST", .resid = -1.0, .alam = 1e-300, .host = 1}};
  qor::reports::residual_table(args());
  EXPECT_EQ(rows(kOut),
            (Lines{"     2 SECOND                                       2.00000D+00     0.00000D+00",
                   "     1 FIRST                                       -1.00000D+00     1.00000-300"}));
}

// ---- decision-variable table ------------------------------------------------------------------

const Lines kDecisionHeading = {
    "",
    "",
    "                                        Current       Change      Change from",
    " Index  Decision Variable Description    Value      from Base   Last Iteration",
    "====== ============================== ============ ============ ==============",
};

TEST_F(VariableTable, DecisionVariablesOfEachCase) {
  struct Case {
    // Case 0 lists the letters B and P, case 1 lists B and O, and cases 2 and 3 list nothing. A
    // blank letter is left out in all four.
    int64_t icase;
    std::vector<int64_t> listed;
  } cases[] = {{0, {1, 2}}, {1, {1, 3}}, {2, {}}, {3, {}}};
  for (const Case& c : cases) {
    QORCAS.ICASE = c.icase;
    vars = {{.desc = "BOTH", .spc = 'B'},
            {.desc = "PARAM", .spc = 'P'},
            {.desc = "OPTIM", .spc = 'O'},
            {.desc = "NONE", .spc = ' '}};
    qor::reports::decision_table(args());
    const Lines all = lines(kAct);
    ASSERT_GE(all.size(), kDecisionHeading.size()) << c.icase;
    // The heading is expected in all four cases, even in 2 and 3, where no row follows it.
    EXPECT_EQ(Lines(all.begin(), all.begin() + 5), kDecisionHeading) << c.icase;
    std::vector<int64_t> got;
    for (const std::string& r : rows(kAct)) got.push_back(std::stoll(r.substr(0, 6)));
    EXPECT_EQ(got, c.listed) << "case " << c.icase;
    TearDown();
    SetUp();
  }
}

TEST_F(VariableTable, SquareProblemWritesNoDecisionTable) {
  QORFIX.NODOF = 1;
  vars = {{.desc = "FEED FLOW", .spc = 'O'}};
  // The check is on lines, not rows: with NODOF at 1 even the heading is missing, unlike a case
  // that merely lists no variable.
  qor::reports::decision_table(args());
  EXPECT_EQ(lines(kAct), Lines{});
}

TEST_F(VariableTable, DecisionChangesFromBaseAndLastIteration) {
  vars = {{.desc = "FEED FLOW", .x = 12.5, .spc = 'O', .xbase = 10.0, .xlast = 12.0, .host = 2},
          {.desc = "TEMP", .x = 300.0, .spc = 'B', .xbase = 350.0, .xlast = 300.0, .host = 1}};
  // At iteration 0 both changes are shown as zero, although FEED FLOW already differs from its
  // base (12.5 against 10.0) and from its last value (12.0).
  iter = 0;
  qor::reports::decision_table(args());
  EXPECT_EQ(rows(kAct),
            (Lines{"     2 FEED FLOW                       1.25000E+01  0.00000E+00  0.00000E+00",
                   "     1 TEMP                            3.00000E+02  0.00000E+00  0.00000E+00"}));
  TearDown();
  SetUp();
  // Now the differences appear: FEED FLOW gives 12.5 - 10.0 = 2.5 and 12.5 - 12.0 = 0.5. vars is
  // not filled again, so the test relies on TearDown and SetUp leaving it alone.
  iter = 3;
  qor::reports::decision_table(args());
  EXPECT_EQ(rows(kAct),
            (Lines{"     2 FEED FLOW                       1.25000E+01  2.50000E+00  5.00000E-01",
                   "     1 TEMP                            3.00000E+02 -5.00000E+01  0.00000E+00"}));
}

// Under the executive the values are shown in the display unit; the changes
// are differences and take the factor but not the offset.
TEST_F(VariableTable, DisplayUnitsConvertChangesAsDifferences) {
  exe = 1;
  // Factor 2 and offset 10 turn the value 5 into 2 * 5 + 10 = 20 and the bounds 1 and 20 into 12
  // and 50. The change from base, 5 - 4 = 1, becomes 2; with the offset it would be 12.
  const int64_t code = display_unit(2.0, 10.0);
  vars = {{.desc = "FEED FLOW", .bnd = 'D', .x = 5.0, .bl = 1.0, .bu = 20.0, .spc = 'O',
           .xbase = 4.0, .xlast = 5.0}};
  iuom_at = {{1, code}};
  const qor::reports::ReportArgs a = args();
  qor::reports::variable_table(a);
  qor::reports::decision_table(a);
  EXPECT_EQ(rows(kOut),
            Lines{"     1 FEED FLOW                        1.20000E+01  2.00000E+01  5.00000E+01"});
  EXPECT_EQ(rows(kAct),
            Lines{"     1 FEED FLOW                       2.00000E+01  2.00000E+00  0.00000E+00"});
}

TEST_F(VariableTable, OutsideTheExecutiveValuesAreShownAsHeld) {
  // The unit is the same as in the test above, so exe decides: at 0 the value 5 is printed as 5
  // and not as 20.
  exe = 0;
  const int64_t code = display_unit(2.0, 10.0);
  vars = {{.desc = "FEED FLOW", .bnd = 'D', .x = 5.0, .bl = 1.0, .bu = 20.0}};
  iuom_at = {{1, code}};
  qor::reports::variable_table(args());
  EXPECT_EQ(rows(kOut),
            Lines{"     1 FEED FLOW                        1.00000E+00  5.00000E+00  2.00000E+01"});
}

}  // namespace
