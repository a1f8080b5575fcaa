// The bounded-variable tables and the projected-active-constraint table,
// line for line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_tables.h"
#include "reports/report_tables_fixture.h"

namespace {

using qor::reports::BoundedTable;
using reports_test::Eqn;
using reports_test::kInf;
using reports_test::Lines;
using reports_test::Var;

const Lines kInitialHeading = {
    "",
    "",
    "                I N I T I A L   B O U N D E D   V A R I A B L E S",
    "",
    "",
    "   Note: Bounds larger than 9E+19 or less than -9E+19 are ignored in the",
    "         following list.",
    "",
    "         Bounds in { } indicate the bound is derived from the step bound",
    "",
    "         Bounds in [ ] indicate the bound is derived from a relaxed bound",
    "",
    "                                        Lower      Current       Upper",
    " Index     Variable Description         Bound       Value        Bound    Active",
    "====== ============================= =========== ============ =========== ======",
};

const std::string kNoBounded = "      There are no bounded variables.";

class BoundedTables : public reports_test::ReportTables {
 protected:
  Lines table(BoundedTable which = BoundedTable::initial) {
    qor::reports::bounded_table(args(), which);
    return lines(kAct);
  }
  Lines table_rows(BoundedTable which = BoundedTable::initial) {
    qor::reports::bounded_table(args(), which);
    return rows(kAct);
  }
  static bool says_none(const Lines& got) {
    return std::find(got.begin(), got.end(), kNoBounded) != got.end();
  }
  void again() {
    TearDown();
    SetUp();
  }
};

TEST_F(BoundedTables, InitialTableWithItsHeading) {
  vars = {{.desc = "FEED FLOW", .bnd = 'D', .x = 0.0, .xlb = 0.0, .xub = 100.0}};
  Lines want = kInitialHeading;
  want.push_back("     1 FEED FLOW                       0.0000E+00  0.00000E+00  1.0000E+02    LO");
  EXPECT_EQ(table(), want);
  EXPECT_EQ(lines(kOut), Lines{});
}

TEST_F(BoundedTables, FinalTableHeading) {
  vars = {{.desc = "FEED FLOW", .bnd = 'D', .x = 0.0, .xlb = 0.0, .xub = 100.0}};
  const Lines got = table(BoundedTable::final);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[2], "                  F I N A L   B O U N D E D   V A R I A B L E S");
}

TEST_F(BoundedTables, ActivityWordsAndRowForms) {
  vars = {{.desc = "FEED FLOW", .bnd = 'D', .x = 0.0, .xlb = 0.0, .xub = 100.0},
          {.desc = "FEED FLOW", .bnd = 'D', .x = 5.0, .xlb = 5.0, .xub = 5.0, .host = 1},
          {.desc = "PRESS", .bnd = 'D', .x = 0.9, .xlb = 1.0, .xub = kInf, .host = 3},
          {.desc = "LEVEL", .bnd = 'U', .x = 7.0, .xlb = 0.0, .xub = 7.0, .host = 4},
          {.desc = "ABOVE", .bnd = 'D', .x = 7.5, .xlb = 0.0, .xub = 7.0, .host = 5},
          {.desc = "INSIDE", .bnd = 'D', .x = 3.0, .xlb = 0.0, .xub = 7.0, .host = 6}};
  vars[0].host = 7;  // the first row is written with its own host number below
  vars[0].desc = "FEED FLOW";
  EXPECT_EQ(table_rows(),
            (Lines{"     7 FEED FLOW                       0.0000E+00  0.00000E+00  1.0000E+02    LO",
                   "     1 FEED FLOW                       5.0000E+00  5.00000E+00  5.0000E+00   FIX",
                   "     3 PRESS                           1.0000E+00  9.00000E-01     ---      < LO",
                   "     4 LEVEL                              ---      7.00000E+00  7.0000E+00    UP",
                   "     5 ABOVE                           0.0000E+00  7.50000E+00  7.0000E+00  > UP",
                   "     6 INSIDE                          0.0000E+00  3.00000E+00  7.0000E+00"}));
}

TEST_F(BoundedTables, StepBoundAroundTheStartValue) {
  struct Case {
    double x, xbase;
    BoundedTable which;
    const char* row;
  } cases[] = {
      {10.0, 0.0, BoundedTable::initial,
       "     1 FEED FLOW                     { 5.0000E+00} 1.00000E+01{ 1.5000E+01}"},
      // a start value below the host bound: the host bound, no marks
      {-1.0, 0.0, BoundedTable::initial,
       "     1 FEED FLOW                       0.0000E+00 -1.00000E+00{ 4.0000E+00} < LO"},
      // the final table takes the start value XBASE, the current value X
      {50.0, 10.0, BoundedTable::final,
       "     1 FEED FLOW                     { 5.0000E+00} 5.00000E+01{ 1.5000E+01} > UP"},
      // a step bound that reaches past both host bounds: no marks
      {10.0, 0.0, BoundedTable::initial, nullptr},
  };
  for (const Case& c : cases) {
    vars = {{.desc = "FEED FLOW", .bnd = 'S', .x = c.x, .xlb = 0.0, .xub = 100.0,
             .stepb = c.row ? -5.0 : 500.0, .xbase = c.xbase}};
    const std::string want =
        c.row ? c.row
              : "     1 FEED FLOW                       0.0000E+00  1.00000E+01  1.0000E+02";
    EXPECT_EQ(table_rows(c.which), Lines{want}) << c.x;
    again();
  }
}

TEST_F(BoundedTables, RelaxedBoundsWithoutRelaxation) {
  // RELAX 0: lower min(max(XLB, V0 - SB), V0), upper max(min(XUB, V0 + SB), V0).
  struct Case {
    double x, xlb, xub, stepb, relax;
    const char* row;
  } cases[] = {
      {10.0, 0.0, 100.0, 5.0, 0.0,
       "     1 R                             { 5.0000E+00} 1.00000E+01{ 1.5000E+01}"},
      {-2.0, 0.0, 100.0, 5.0, 0.0,
       "     1 R                             [-2.0000E+00]-2.00000E+00{ 3.0000E+00}   LO"},
      // the relaxation widens an upper bound beyond the host's
      {10.0, 0.0, 10.5, kInf, 0.1,
       "     1 R                               0.0000E+00  1.00000E+01[ 1.1000E+01]"},
  };
  for (const Case& c : cases) {
    QORBIG.RELAX = c.relax;
    vars = {{.desc = "R", .bnd = 'R', .x = c.x, .xlb = c.xlb, .xub = c.xub, .stepb = c.stepb}};
    EXPECT_EQ(table_rows(), Lines{c.row}) << c.x;
    again();
  }
}

TEST_F(BoundedTables, VariablesLeftOutByTheCase) {
  struct Case {
    int64_t icase;
    char prb, spc;
    bool listed;
  } cases[] = {
      {0, 'N', 'P', false}, {1, 'N', 'O', false}, {0, 'O', 'O', false}, {0, 'P', 'P', true},
      {0, 'B', 'B', true},  {1, 'P', 'P', false}, {1, 'O', 'O', true},  {1, 'B', 'B', true},
      {2, 'B', 'P', false}, {2, 'B', 'B', false}, {2, 'O', ' ', false}, {2, 'P', 'O', true},
      {3, 'B', 'O', false}, {3, 'B', 'B', false}, {3, 'P', ' ', false}, {3, 'O', 'P', true},
  };
  for (const Case& c : cases) {
    QORCAS.ICASE = c.icase;
    vars = {{.desc = "V", .bnd = 'D', .x = 1.0, .xlb = 0.0, .xub = 2.0, .prb = c.prb,
             .spc = c.spc}};
    EXPECT_EQ(!says_none(table()), c.listed)
        << "case " << c.icase << " " << c.prb << c.spc;
    again();
  }
}

TEST_F(BoundedTables, NoBoundToShow) {
  // Letter N, bounds at the infinite bound, and bounds beyond T (0.9 x BIGBND
  // in single precision) give no row; a bound just inside T does.
  vars = {{.desc = "FREE", .bnd = 'N', .x = 1.0, .xlb = 0.0, .xub = 2.0},
          {.desc = "INFINITE", .bnd = 'D', .x = 1.0, .xlb = -kInf, .xub = kInf},
          {.desc = "BEYOND T", .bnd = 'D', .x = 1.0, .xlb = -9e19, .xub = 9e19}};
  Lines want = kInitialHeading;
  want.push_back(kNoBounded);
  want.push_back("");
  EXPECT_EQ(table(), want);
  again();
  vars = {{.desc = "INSIDE T", .bnd = 'D', .x = 1.0, .xlb = -8.9999e19, .xub = kInf}};
  EXPECT_EQ(table_rows(),
            Lines{"     1 INSIDE T                       -8.9999E+19  1.00000E+00     ---"});
}

TEST_F(BoundedTables, ListingFilter) {
  const std::vector<Var> problem = {
      {.desc = "AT LOWER", .bnd = 'D', .x = 0.0, .xlb = 0.0, .xub = 9.0},
      {.desc = "INSIDE", .bnd = 'D', .x = 3.0, .xlb = 0.0, .xub = 9.0}};
  struct Case {
    int64_t lstact;
    std::vector<std::string> listed;
  } cases[] = {{0, {"AT LOWER", "INSIDE"}}, {1, {"AT LOWER"}}, {2, {}}, {-1, {}}};
  for (const Case& c : cases) {
    QOR_QOROB1.LSTACT = c.lstact;
    vars = problem;
    const Lines got = table();
    std::vector<std::string> listed;
    for (const std::string& r : rows(kAct))
      if (r.size() > 7) listed.push_back(r.substr(7, r.find("  ", 7) - 7));
    EXPECT_EQ(listed, c.listed) << c.lstact;
    // Rows the filter hides still count as bounded variables.
    EXPECT_FALSE(says_none(got)) << c.lstact;
    again();
  }
}

// Each row uses its own variable's host bounds, whatever the letters of the
// variables before it.
TEST_F(BoundedTables, EachVariableUsesItsOwnHostBounds) {
  vars = {{.desc = "UPPER", .bnd = 'U', .x = 0.0, .xlb = -7.0, .xub = 7.0},
          {.desc = "LOWER", .bnd = 'L', .x = 2.0, .xlb = 1.0, .xub = 6.0},
          {.desc = "FREE", .bnd = 'N', .x = 0.0, .xlb = -5.0, .xub = 5.0},
          {.desc = "BOTH", .bnd = 'D', .x = 3.0, .xlb = 3.0, .xub = 4.0}};
  EXPECT_EQ(table_rows(),
            (Lines{"     1 UPPER                              ---      0.00000E+00  7.0000E+00",
                   "     2 LOWER                           1.0000E+00  2.00000E+00     ---",
                   "     4 BOTH                            3.0000E+00  3.00000E+00  4.0000E+00    LO"}));
}

// ---- projected active constraints -------------------------------------------------------------

const Lines kProjectedHeading = {
    "",
    "",
    "             Projected Active Constraints                             Shadow",
    " Index          for the Next Iteration                Bound           Price",
    "====== =======================================    ============    =============",
};

class ProjectedTable : public BoundedTables {
 protected:
  void SetUp() override {
    BoundedTables::SetUp();
    // M 1, one entry per variable: lower entries 2..4, upper entries 5..7.
    vars = {{.desc = "FEED FLOW", .x = 1.0, .bl = 0.0, .bu = 10.0},
            {.desc = "TEMP", .x = 2.0, .bl = 1.5, .bu = 9.0, .xscale = 4.0},
            {.desc = "PRESS", .x = 5.0, .bl = 0.0, .bu = 5.0}};
    eqns = {{.desc = "MASS BALANCE"}};
  }
};

TEST_F(ProjectedTable, UpperBoundTurnsTheSignOfItsPrice) {
  iactp = {1, 7};
  alam_at = {{7, 1.5}};
  qor::reports::projected_table(args());
  Lines want = kProjectedHeading;
  want.push_back("     3 Upper Bnd PRESS                              5.00000D+00    -1.50000D+00");
  EXPECT_EQ(lines(kAct), want);
  EXPECT_EQ(lines(kOut), want);
}

TEST_F(ProjectedTable, LowerBoundKeepsItsSignPerUnitOfTheVariable) {
  iactp = {1, 3};
  alam_at = {{3, 2.0}};
  qor::reports::projected_table(args());
  EXPECT_EQ(rows(kAct),
            Lines{"     2 Lower bnd TEMP                               1.50000D+00     5.00000D-01"});
}

// The bound shown is the value of the entry itself, whichever variable the
// entry belongs to.
TEST_F(ProjectedTable, BoundValueOfTheEntryItself) {
  // BU = (10, 9, 5) by entry; the upper list names the variables backwards,
  // so number 7 (upper entry 3) is FEED FLOW's bound of 5.
  iub = {3, 2, 1};
  iactp = {1, 7};
  alam_at = {{7, 1.5}};
  qor::reports::projected_table(args());
  EXPECT_EQ(rows(kAct),
            Lines{"     1 Upper Bnd FEED FLOW                          5.00000D+00    -1.50000D+00"});
}

TEST_F(ProjectedTable, NumbersOutsideTheBoundEntries) {
  // 8 and 9 lie beyond the bound entries (NCON 7): no variable of their own.
  // An equation after the first NFIX + M positions is not a bound: no row.
  iactp = {1, 8, 1, 9, 10};
  alam_at = {{8, 2.5}, {9, -1.0}};
  qor::reports::projected_table(args());
  EXPECT_EQ(rows(kAct),
            (Lines{"     0 QP slack variable                              See Above    -2.50000D+00",
                   "     0 QP slack variable                              See Above     1.00000D+00"}));
}

TEST_F(ProjectedTable, NoTableWithoutBoundsBeyondTheFixedOnes) {
  QORFIX.NFIX = 1;
  iactp = {1, 7};
  alam_at = {{7, 1.5}};
  qor::reports::projected_table(args());
  EXPECT_EQ(lines(kAct), Lines{});
  EXPECT_EQ(lines(kOut), Lines{});
}

TEST_F(ProjectedTable, PrintFrequencyZeroWritesNothing) {
  iprint = 0;
  iactp = {1, 7};
  qor::reports::projected_table(args());
  EXPECT_EQ(lines(kAct), Lines{});
}

// Under the executive the bound is shown in the display unit, and the price
// per display unit of the variable: the unit's offset does not enter it.
TEST_F(ProjectedTable, DisplayUnitsOfBoundAndPrice) {
  struct Case {
    double objective_factor;
    const char* row;
  } cases[] = {
      {1.0, "     3 Upper Bnd PRESS                              2.00000D+01    -7.50000D-01"},
      {0.5, "     3 Upper Bnd PRESS                              2.00000D+01    -1.50000D+00"},
      // a zero factor of the objective converts nothing
      {0.0, "     3 Upper Bnd PRESS                              2.00000D+01    -7.50000D-01"},
  };
  for (const Case& c : cases) {
    exe = 1;
    iactp = {1, 7};
    alam_at = {{7, 1.5}};
    iuom_at = {{3, display_unit(2.0, 10.0)}};
    uomfac_at = {{4, c.objective_factor}};
    qor::reports::projected_table(args());
    EXPECT_EQ(rows(kAct), Lines{c.row}) << c.objective_factor;
    again();
  }
}

}  // namespace
