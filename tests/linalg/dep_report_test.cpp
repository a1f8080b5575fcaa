// The report on a singular basis, line for line, and the dependency lists.
//
// Four variables and the QP slack (NQP 5).  Host numbers differ from the
// solver positions (IVUSR = 2, 1, 3, 4), so every line shows which lookup it
// made: descriptions and letters at the host number, values at the solver
// position.  Letters by host number: 1 Const, 2 Calc, 3 Meas, 4 Recon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "platform/hostutil.h"
#include "platform/zvanalyzeqn.h"
#include "qor/linalg_dep.h"
#include "runtime/message_fixture.h"

namespace {

using Lines = std::vector<std::string>;

std::string field(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

const std::vector<std::string> kXdesc = {"Feed flow", "Reflux ratio", "Column pressure", "Duty"};
const std::vector<std::string> kEdesc = {
    "Light key balance on the top tray of the column, with its long tail",
    "Heavy key balance", "Energy balance"};
// Description of solver variable j (its host number is kIvusr[j-1]).
const int64_t kIvusr[] = {2, 1, 3, 4};
std::string xd(int64_t j) { return field(kXdesc[static_cast<size_t>(kIvusr[j - 1] - 1)], 30); }
std::string ed(int64_t c) { return field(kEdesc[static_cast<size_t>(c - 1)], 65); }

// A basis: the Jacobian (row-compressed), the bound lists and the basis list.
struct Basis {
  int64_t m;
  std::vector<int64_t> jrow, jcol;
  std::vector<double> jac;
  std::vector<int64_t> ilb, iub, iact;
  int64_t nrank;
};

// Equations x1 + x2 and 2 x1 + 2 x2, a lower bound on x3, an upper bound on
// x4, a unit row on the slack: equation 1 is dropped, x2 (Const) is the
// independent variable.
Basis two_dependent_equations() {
  return {2, {1, 3, 5}, {1, 2, 1, 2}, {1, 1, 2, 2}, {3}, {4, 0}, {1, 2, 3, 4, -5}, 4};
}

// Equation 1 is x3 - x4, with both variables fixed by active bounds (rows 3
// and 4); equation 2 is x1 + slack, with a unit row on x2 and none on the
// slack: the slack column is the independent one.
Basis equation_on_fixed_variables() {
  return {2, {1, 3, 5}, {3, 4, 1, 5}, {1, -1, 1, 1}, {3}, {4, 0}, {1, 2, 3, 4, -2}, 4};
}

// Three equal equations x1 + x2; nothing holds x4: rank 3, and the two
// dropped rows fall into one group.
Basis three_equal_equations() {
  return {3, {1, 3, 5, 7}, {1, 2, 1, 2, 1, 2}, {1, 1, 1, 1, 1, 1}, {3}, {0}, {1, 2, 3, 4, -5}, 3};
}

// Equation 1 is x2 alone, and the unit row on x2 repeats it; nothing holds
// the slack.
Basis equation_on_a_free_variable() {
  return {2, {1, 2, 5}, {2, 1, 3, 4}, {1, 1, 1, 1}, {3}, {4, 0}, {1, 2, 3, 4, -2}, 4};
}

class DependencyReport : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_prt_ = QORPRT;
    saved_fvr_ = QORFVR;
    QORFVR.MVDV = 3;
  }
  void TearDown() override {
    QORPRT = saved_prt_;
    QORFVR = saved_fvr_;
    MessageChannels::TearDown();
  }

  // Runs the analysis with lists of capacity mxdep (one guard word beyond,
  // all words preset to -7).
  void run(const Basis& b, int64_t luprt, int64_t mxdep = 100, std::string prb = "NBOP") {
    QORPRT.LUPRT = luprt;
    const int64_t nqp = 5, mlr = b.m + static_cast<int64_t>(b.ilb.size());
    const int64_t la = 0, lkeep = 0;
    int64_t ne = 12345, lustat = 0, ifail = 0;  // NE is left alone
    std::string xdesc, edesc, spc = "   P";
    for (const auto& s : kXdesc) xdesc += field(s, 30);
    for (const auto& s : kEdesc) edesc += field(s, 65);
    const double x[] = {1.5, 2.0, 3.0, 4.0};
    const double xscale[] = {1.0, 1.0, 2.0, 0.5};
    std::vector<double> cntl(10, 0.0);
    std::vector<int64_t> icntl(20, 0);
    idepv_.assign(static_cast<size_t>(mxdep + 1), -7);
    idepo_ = idepv_;
    idepe_ = idepv_;
    const int64_t pool = qor::host::plex_words_in_use();
    DEPANALYSIS(&nqp, &b.m, &mlr, b.ilb.data(), b.iub.data(), b.iact.data(), &la, &ne,
                b.jcol.data(), b.jrow.data(), b.jac.data(), &lkeep, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, cntl.data(), icntl.data(), &lustat, &ifail,
                xdesc.data(), edesc.data(), x, xscale, kIvusr, prb.data(), spc.data(), &b.nrank,
                idepv_.data(), idepo_.data(), idepe_.data(), &mxdep, 30, 65, 1, 1);
    EXPECT_EQ(ne, 12345);
    EXPECT_EQ(qor::host::plex_words_in_use(), pool) << "pool blocks not returned";
  }

  void expect_out(const Lines& expect) {
    Lines padded;
    for (const auto& s : expect) padded.push_back(pad(s));
    EXPECT_EQ(records(kOut), padded);
  }

  // The list's first entries, and zeros after them up to the guard word.
  static void expect_list(const std::vector<int64_t>& got, const std::vector<int64_t>& first) {
    std::vector<int64_t> want(got.size() - 1, 0);
    for (size_t k = 0; k < first.size() && k < want.size(); ++k) want[k] = first[k];
    want.push_back(-7);
    EXPECT_EQ(got, want);
  }

  std::vector<int64_t> idepv_, idepo_, idepe_;

 private:
  QORPRT_block saved_prt_{};
  QORFVR_block saved_fvr_{};
};

const Lines kSwapAdvice = {
    "  To fix this singularity problem consider making the following",
    "  specification swap for each independent variable listed above:",
    "",
    "    Variable                   Spec    New Spec",
    "    --------                   ----    --------",
    "    Independent var            Calc    Const   ",
    "    Dropped eqn/Constant var   Const   Calc    "};
const Lines kChangeAdvice = {
    "  To fix this singularity problem consider changing the value and/or",
    "  specification of at least one of the following variables:",
    "    - independent variables",
    "    - constant variables in dropped equations",
    "    - linearly dependent variables"};
const Lines kHint = {
    "", "  Switch on the linear algebra report print option for a complete list",
    "  of the linearly dependent variables and equations arising from this",
    "  singularity problem."};

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The report of the first basis before the advice, with or without groups.
Lines two_equations_head(bool groups) {
  Lines l = {"",
             "  Independent variables identified due to singularity:",
             "       2: " + xd(2) + " =  2.00000D+00     Const",
             "",
             "  *** Number of dependent variable(s)       =      2",
             "      Number of dependent variable group(s) =      1"};
  if (groups)
    l = l + Lines{"",
                  "      ==> Dependent variable set #  1",
                  "",
                  "          The following variables are linearly dependent",
                  "",
                  "             2: " + xd(1) + " =  1.50000D+00      Calc",
                  "             1: " + xd(2) + " =  2.00000D+00     Const"};
  return l + Lines{"",
                   "  Dropped equations due to singularity (eqn/constant vars):",
                   "       1: " + ed(1),
                   "          /      2: " + xd(2) + " =  2.00000D+00     Const",
                   ""};
}

const Lines kTwoEquationsCounts = {"",
                                   "  *** Number of dependent equation(s)       =      2",
                                   "      Number of dependent equation group(s) =      1",
                                   "      Rank deficiency                       =      1"};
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
    EXPECT_EQ(records(kStd), Lines{pad("")});
    // The lists are cleared at every call and filled at print level 1 only.
    expect_list(idepv_, c.idepv);
    expect_list(idepo_, {});
    expect_list(idepe_, c.idepe);
    TearDown();  // fresh channel files for the next case
    SetUp();
  }
}

TEST_F(DependencyReport, ListsStopAtTheirCapacity) {
  run(two_dependent_equations(), 1, 1);
  expect_list(idepv_, {2});
  expect_list(idepe_, {1});
  expect_out(two_equations_head(true) + kSwapAdvice + kTwoEquationsCounts + kTwoEquationsGroups);
}

// Letters that match nothing (host number 2, solver variable 1) give their
// message where they are looked up; the report around it stays whole and
// the variable's type text is blank.
TEST_F(DependencyReport, UndefinedLettersLeaveTheReportWhole) {
  run(two_dependent_equations(), 1, 100, "NXOP");
  const std::string error = " MVD Data Write Error: Index-    2   Undefined SPECIFICATION Type";
  Lines head = two_equations_head(true);
  auto at = [&](const std::string& line) { return std::find(head.begin(), head.end(), line); };
  const std::string member = "             2: " + xd(1) + " =  1.50000D+00";
  *at(member + "      Calc") = member;
  head.insert(at(member), error);
  head.insert(at("          /      2: " + xd(2) + " =  2.00000D+00     Const"), error);
  expect_out(head + kSwapAdvice + kTwoEquationsCounts + kTwoEquationsGroups);
  EXPECT_EQ(records(kStd), (Lines{pad(error), pad(error), pad("")}));
}

TEST_F(DependencyReport, EquationDependentOnFixedVariables) {
  run(equation_on_fixed_variables(), 1);
  const std::string slack = "       5: " + std::string(30, ' ') + " =  0.00000D+00";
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
  expect_list(idepe_, {1});
}

// A unit row in an equation group is listed like a bound, on its variable.
TEST_F(DependencyReport, UnitRowInAnEquationGroup) {
  run(equation_on_a_free_variable(), 1);
  const Lines out = records(kOut);
  const Lines tail = {pad("             1: " + ed(1)), pad(""),
                      pad("          directly involving the following fixed variables"), pad(""),
                      pad("             1: " + xd(2) + " =  2.00000D+00"), pad(""),
                      pad("          Changing the value and/or specification of at least one"),
                      pad("          of the above variables could solve this dependency problem")};
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(Lines(out.end() - static_cast<std::ptrdiff_t>(tail.size()), out.end()), tail);
  expect_list(idepv_, {});  // the slack alone is the dependent column
  expect_list(idepe_, {1});
}

TEST_F(DependencyReport, MergedEquationGroupsGiveTheMismatchWarning) {
  run(three_equal_equations(), 2);
  const Lines out = records(kOut);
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
  const int64_t old = qor::host::set_fill_budget(1);
  run(two_dependent_equations(), 1);
  qor::host::set_fill_budget(old);
  expect_out({"", "  *** The dependency analysis of this basis was stopped: its",
              "      elimination needs more working storage than allowed."});
  expect_list(idepv_, {});
  expect_list(idepo_, {});
  expect_list(idepe_, {});
}

}  // namespace
