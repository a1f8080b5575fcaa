// The solution report's own blocks and its stages: the problem summary,
// the filter parameters, the inactive-unit list, the iteration box with the
// objective and merit lines and their change tables, the status word and
// the iteration status block, the unit nonlinearity ratios, the final
// lines, the order of the stage calls, and the sign of a maximisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/blocks.h"
#include "reports/report_driver.h"
#include "reports/report_driver_fixture.h"
#include "support/armed_call.h"

namespace reports_test {
namespace {

using Lines = std::vector<std::string>;

// The left margin of the summary lines.
const std::string kIndent(15, ' ');

// The problem summary of the fixture with `model` and `case_name` in their
// fields (12 columns, values ending at column 66).
Lines summary(const std::string& model, const std::string& case_name = "    OPTIMIZE") {
  // The counts hang together: 3 variables less 1 equality leave 2 degrees of freedom, and 1
  // equality plus 3 lower and 3 upper bounds make 7 constraints. A change to the fixture's problem
  // must be carried through all of them.
  return {"",
          "",
          kIndent + "Model or plant name                    " + model,
          kIndent + "Solution case                          " + case_name,
          kIndent + "Number of variables                               3",
          kIndent + "Number of equality constraints                    1",
          kIndent + "Number of fixed variables                         0",
          kIndent + "Actual degrees of freedom                         2",
          kIndent + "Number of lower bounded variables                 3",
          kIndent + "Number of upper bounded variables                 3",
          kIndent + "Total number of constraints                       7",
          kIndent + "Maximum number of iterations                     50",
          kIndent + "Printing frequency                                1",
          kIndent + "Objective function tolerance                1.0D-06",
          kIndent + "Residual convergence tolerance              1.5D-08",
          kIndent + "Derivative perturbation size                1.0D-06",
          kIndent + "Solution mode                                NORMAL",
          kIndent + "Maximum number of models                       6500",
          kIndent + "Maximum number of soft bounds                  1500",
          kIndent + "Time of run                                14:03:27",
          kIndent + "Date of run                              5-MAR-2024",
          "",
          ""};
}

// `p` holds the arguments of one report call. A test sets these and the global blocks, then runs
// p->call(), several times where it needs a run of iterations.
class SolutionReport : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Printed as 1.5D-08 in the summary, a value that tells this tolerance apart from the 1.0D-06
    // of its neighbours.
    p->accres = 1.5e-8;
  }
};

TEST_F(SolutionReport, SummaryGoesToBothReportFiles) {
  p->call();
  const Lines want = summary("      PLANT1");
  const Lines act = lines(kAct), out = lines(kOut);
  // Further blocks follow the summary, so only the head of each file is compared; the length is
  // checked first because the iterator ranges below rely on it.
  ASSERT_GE(act.size(), want.size());
  ASSERT_GE(out.size(), want.size());
  EXPECT_EQ(Lines(act.begin(), act.begin() + want.size()), want);
  EXPECT_EQ(Lines(out.begin(), out.begin() + want.size()), want);
  EXPECT_EQ(lines(kRpt), Lines{});  // RPTFILE 0
  EXPECT_FALSE(has(kOut, kIndent + "Filter Method Parameters:"));
}

TEST_F(SolutionReport, SummaryShowsTheNamePartOfThePath) {
  const struct {
    const char* path;
    const char* model;  // the 12-column field
  } cases[] = {
      {"PLANT1", "      PLANT1"},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKL"},  // a longer name shows its first 12
      {"PLANT1 REST", "      PLANT1"},     // up to the first blank
      {"C:\\WORK\\PLANT1", "      PLANT1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    set_path(c.path);
    // Taken before the call, as model_name reads the same global field that the last check
    // compares.
    char before[sizeof QORNAM.PRBNAM];
    std::memcpy(before, QORNAM.PRBNAM, sizeof before);
    // As wide as the path field, so that a name filling all of it still fits.
    qor::FixedText<sizeof QORNAM.PRBNAM> name;
    const int64_t n = qor::reports::model_name(name.view());
    // sub counts from 1 and `n` is the length found. The edit sets a short name to the right of
    // the 12 columns and cuts a longer one.
    EXPECT_EQ(qor::fmt::A(name.cview().sub(1, n), 12), c.model);
    // The path itself is left as it was.
    EXPECT_EQ(std::memcmp(before, QORNAM.PRBNAM, sizeof before), 0);
  }
}

// Codes outside the known range print a marker in the value column, and the report carries on.
TEST_F(SolutionReport, SummaryNamesOutOfRangeCasesAndModes) {
  QORCAS.ICASE = 7;
  OPTSRM.ISTEP = -1;
  p->call();
  EXPECT_TRUE(has(kOut, kIndent + "Solution case                                ?CASE?"));
  EXPECT_TRUE(has(kOut, kIndent + "Solution mode                                ?MODE?"));
}

TEST_F(SolutionReport, SummaryAndFilterParametersGoToTheModelReportWhenItIsOpen) {
  OPTRPF.RPTFILE = 1;
  QORFLTR.LFILTR = 1;
  // GAMMAF is left at 0, which shows that a zero parameter is still listed, as 0.0D+00.
  QORFLTR.GAMMAT = 1e-5;
  p->call();
  const Lines want = summary("      PLANT1");
  const Lines rpt = lines(kRpt);
  ASSERT_GE(rpt.size(), want.size());
  EXPECT_EQ(Lines(rpt.begin(), rpt.begin() + want.size()), want);
  for (int64_t unit : {kAct, kOut, kRpt}) {
    SCOPED_TRACE(unit);
    EXPECT_TRUE(has_block(unit, {"", "", kIndent + "Filter Method Parameters:",
                                 "                    GAMMAT                                1.0D-05",
                                 "                    GAMMAF                                0.0D+00"}));
  }
}

// LFILTR alone is not enough: a negative print frequency suppresses the block.
TEST_F(SolutionReport, FilterParametersNeedATablePrintFrequency) {
  QORFLTR.LFILTR = 1;
  p->iprint = -1;
  p->call();
  EXPECT_FALSE(has(kOut, kIndent + "Filter Method Parameters:"));
}

// At iteration 0 the current value is also the base value and there is no earlier iteration, so
// both change columns hold dashes. No merit line is printed yet.
TEST_F(SolutionReport, IterationZeroBoxObjectiveAndChangeTable) {
  p->call();
  const Lines box = {"", "", std::string(31, ' ') + "+----------------+",
                     std::string(31, ' ') + "| Iteration    0 |",
                     std::string(31, ' ') + "+----------------+", "", ""};
  EXPECT_TRUE(has_block(kOut, box));
  EXPECT_TRUE(has_block(kAct, box));
  EXPECT_TRUE(has_block(kOut, {"Objective Function                       =>   1.2500E+01", "", ""}));
  EXPECT_TRUE(has_block(
      kAct, {"", "", std::string(49, ' ') + "      Change       Change from",
             "                    Current Value    Base Value      from Base    Last Iteration",
             "                    =============  =============   ============   ==============",
             "Objective Function   1.25000E+01    1.25000E+01        ----           ----", ""}));
  // The next report is due at iteration + print frequency, 0 + 1.
  EXPECT_EQ(p->nxtrpt, 1);
}

// The base objective must survive between calls: 10 - 12.5 gives the -2.5 in the table.
TEST_F(SolutionReport, LaterIterationsShowTheFourChanges) {
  p->call();  // iteration 0 keeps the base objective 12.5
  p->iter = 1;
  p->fobj = 10.0;
  p->iprint = 2;
  p->call();
  // 1 + 2, with the new print frequency.
  EXPECT_EQ(p->nxtrpt, 3);
  // The merit function has 10.5 as base, last and current value, so both of its changes are 0.
  EXPECT_EQ(p->merbas, 10.5);
  EXPECT_EQ(p->merlst, 10.5);
  EXPECT_TRUE(has_block(kOut, {"Objective Function                       =>   1.0000E+01",
                               "Merit Function                           =>   1.0500E+01", "", ""}));
  EXPECT_TRUE(has_block(
      kAct, {"", std::string(48, ' ') + "      Change       Change from",
             "                    Current Value    Base Value     from Base    Last Iteration",
             "                    =============  =============   ============   ==============",
             "Objective Function   1.00000E+01    1.25000E+01    -2.50000E+00   -1.00000E+00",
             "Merit Function       1.05000E+01    1.05000E+01     0.00000E+00    0.00000E+00"}));
}

// IOBSNS = 0 selects maximisation. The multipliers change sign while the report runs and change
// back before it returns, so the caller must find its array as it was.
TEST_F(SolutionReport, MaximisationShowsTheUserSenseAndRestoresTheMultipliers) {
  QOR_QOROB1.IOBSNS = 0;
  // With 7 constraints the ninth entry, -0.0, is the last of NCON+2, and 1e300 lies just beyond.
  p->alam = {0.5, -1.0, 2.0, 0.25, -3.5, 1.5, 7.0, 8.0, -0.0, 1e300};  // one past NCON+2
  const std::vector<double> before = p->alam;
  p->call();
  EXPECT_TRUE(has(kOut, "Objective Function                       =>  -1.2500E+01"));
  EXPECT_EQ(stage_log().first_multiplier, -0.5);  // the host's report sees the user's sense
  // Compared by bits, because -0.0 == 0.0 would hide a lost sign.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint64_t>(p->alam[i]), std::bit_cast<uint64_t>(before[i])) << i;
}

TEST_F(SolutionReport, MaximisationShowsTheUserSenseShadowPrices) {
  QOR_QOROB1.IOBSNS = 0;
  // A nonzero residual is needed to get the equation into the table of violated constraints, where
  // the shadow price is printed.
  p->resid[0] = 1.5e-8;
  p->alam[0] = 2.25;
  p->call();
  EXPECT_TRUE(has(kOut, "     1 MASS BALANCE                                 1.50000D-08    -2.25000D+00"))
      << dump(kOut);
  // Printed as -2.25 but handed back as 2.25.
  EXPECT_EQ(p->alam[0], 2.25);
}

// The initial table belongs to iteration 0 alone and the final one to the end of the solve; an
// iteration in between writes neither.
TEST_F(SolutionReport, BoundedTablesOpenAndCloseTheActiveBoundsReport) {
  const std::string initial =
      std::string(13, ' ') + "   I N I T I A L   B O U N D E D   V A R I A B L E S";
  const std::string final_table =
      std::string(15, ' ') + "   F I N A L   B O U N D E D   V A R I A B L E S";
  p->call();
  EXPECT_TRUE(has(kAct, initial));
  EXPECT_FALSE(has(kAct, final_table));
  p->iter = 1;
  p->call();
  EXPECT_FALSE(has(kAct, final_table));
  // An abort of a host report turns an iteration report into the final one.
  stage_log().calcf_abort_at = 4;
  // The abort is keyed to stage 4, the iteration report, and not to iteration 4, so it also
  // strikes at iteration 2.
  p->iter = 2;
  p->call();
  EXPECT_EQ(p->info, 7);
  const Lines act = lines(kAct);
  ASSERT_TRUE(has(kAct, final_table));
  // The final table is the last block: after the iteration status.
  const auto status = std::find_if(act.rbegin(), act.rend(), [](const std::string& l) {
    return l.rfind(" Iteration status", 0) == 0;
  });
  ASSERT_NE(status, act.rend());
  const auto table = std::find(act.rbegin(), act.rend(), final_table);
  // With reverse iterators the smaller one is nearer the end of the file, so this says that the
  // table comes after the status.
  EXPECT_LT(table, status);
  EXPECT_EQ(std::count(act.begin(), act.end(), initial), 1);
}

// The word is set to the right of ten columns. An iteration other than the best one gives Warning,
// but a positive `info` overrules that: 1 is Solved and larger values are Error. A negative `info`
// counts as no result yet, so the last case stays Normal.
TEST(StatusWord, LaterTestsWin) {
  const struct {
    int64_t iter, itbest, info;
    const char* word;
  } cases[] = {
      {3, 3, 0, "    Normal"}, {3, 2, 0, "   Warning"}, {3, 2, 2, "     Error"},
      {3, 2, 1, "    Solved"}, {3, 3, 7, "     Error"}, {0, 0, -1, "    Normal"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qor::reports::status_word(c.iter, c.itbest, c.info).str(), c.word)
        << c.iter << " " << c.itbest << " " << c.info;
}

// ITBEST differs from ITER, which alone would read Warning; INFO = 1 turns it into Solved. Of the
// 2 active constraints one is the equality, which leaves 1 constrained variable and 2 - 1 = 1
// current degree of freedom.
TEST_F(SolutionReport, IterationStatusBlock) {
  p->iter = 3;
  p->itbest = 2;
  p->info = 1;
  p->nactp = 2;
  const QORCTR_block kept = QORCTR;
  QORCTR.FEASM = 2.5e-9;
  QORCTR.STATM = 4.0e-4;
  p->call();
  // Put back before the checks, so that the block is restored whatever they find.
  QORCTR = kept;
  EXPECT_TRUE(has_block(kAct, {"", "", " Iteration status                        =>       Solved",
                               " Degrees of freedom                      =>            2",
                               " Constrained variables                   =>            1",
                               " Current degrees of freedom              =>            1",
                               " Number of function evaluations          =>            4",
                               " Number of Jacobian evaluations          =>            2",
                               " Objective function convergence function =>  3.25000D-07",
                               " Residual  function convergence function =>  1.50000D-08",
                               " Feasibility convergence function        =>  2.50000D-09",
                               " Stationarity convergence function       =>  4.00000D-04",
                               " LU decomposition time (seconds)         =>     1.23D-02",
                               " Search direction time (seconds)         =>     4.50D-03"}))
      << dump(kAct);
  EXPECT_TRUE(has(kOut, " Iteration status                        =>       Solved"));
}

// Names of up to eight characters take ten columns each, two of them blank, so seven fit on a line
// and the eighth opens the next.
TEST_F(SolutionReport, InactiveUnitsSevenToALineWithEightCharacterNames) {
  std::vector<std::string> names;
  for (int k = 1; k <= 9; ++k) names.push_back("UNIT000" + std::to_string(k));
  set_units(names);
  // One character per unit: an asterisk marks it inactive, a blank active.
  p->modact = "*********";
  OPTRPF.RPTFILE = 1;
  p->call();
  const Lines want = {" ", "", std::string(31, ' ') + "Inactive Models",
                      std::string(31, ' ') + "===============", "",
                      "    UNIT0001  UNIT0002  UNIT0003  UNIT0004  UNIT0005  UNIT0006  UNIT0007",
                      "    UNIT0008  UNIT0009"};
  Lines trimmed = want;
  trimmed[0] = "";
  EXPECT_TRUE(has_block(kOut, trimmed));
  EXPECT_TRUE(has_block(kRpt, trimmed));
  // The list goes to the solver and model reports, not to the active-bounds report.
  EXPECT_FALSE(has(kAct, std::string(31, ' ') + "Inactive Models"));
}

// The longest name sets the width for all. One of twelve characters makes every column fourteen
// wide, and only five fit, even though the other names have a single letter.
TEST_F(SolutionReport, InactiveUnitsFiveToALineWithTwelveCharacterNames) {
  set_units({"ABCDEFGHIJKL", "B", "C", "D", "E", "F"});
  p->modact = "******";
  p->call();
  EXPECT_TRUE(has_block(kOut, {"    ABCDEFGHIJKL  B             C             D             E",
                               "    F"}));
}

// Thirteen characters are past the widest column, so the names are written one to a line, without
// the indent. MIXER has a blank in MODACT and is left out.
TEST_F(SolutionReport, InactiveUnitsWithLongNamesTakeALineEach) {
  set_units({"A_THIRTEEN_CH", "MIXER", "SPLITTER"});
  p->modact = "* *";
  p->call();
  EXPECT_TRUE(has_block(kOut, {std::string(31, ' ') + "===============", "", "A_THIRTEEN_CH",
                               "SPLITTER", "", ""}));
}

// The heading stays, and a sentence takes the place of the list.
TEST_F(SolutionReport, AllUnitsActive) {
  set_units({"MIXER", "SPLITTER"});
  p->modact = "  ";
  p->call();
  EXPECT_TRUE(has_block(kOut, {std::string(31, ' ') + "===============", "",
                               "          All models are active.", ""}));
}

TEST_F(SolutionReport, NonlinearityRatiosFarFromOne) {
  set_units({"FEED", "MIXER"});
  p->modact = "  ";
  // One ratio per unit in unit order, then the ratio of the objective function, here at index 2.
  // FEED at 1.0 lies within the limits and is only counted; MIXER at 0.5 is listed by name.
  OPTJAC.RATIO[0] = 1.0;
  OPTJAC.RATIO[1] = 0.5;
  OPTJAC.RATIO[2] = 0.98;
  p->call();
  EXPECT_FALSE(has(kOut, " Model nonlinearity ratios =>"));  // not at iteration 0
  p->iter = 1;
  p->call();
  EXPECT_TRUE(has_block(kOut, {"", "", " Model nonlinearity ratios =>",
                               " ----------------------------", "",
                               " MIXER                            =  5.00000E-01", "",
                               " Model nonlinearity ratios of     1 model(s) between   0.99 and   1.01",
                               "", " Objective function nonlinearity ratio    =>  9.80000E-01"}));
}

// NaN fails both range comparisons. It must end up among the listed units and not in the count, or
// a failed ratio would pass for a linear unit.
TEST_F(SolutionReport, NotANumberRatioIsListed) {
  set_units({"MIXER"});
  p->modact = " ";
  OPTJAC.RATIO[0] = std::numeric_limits<double>::quiet_NaN();
  p->iter = 1;
  p->call();
  EXPECT_TRUE(has(kOut, " MIXER                            =          NaN")) << dump(kOut);
  EXPECT_TRUE(has(kOut, " Model nonlinearity ratios of     0 model(s) between   0.99 and   1.01"));
}

// ---- the stages -------------------------------------------------------------------------

TEST_F(SolutionReport, StagesOfARunThatEndsAtIterationZero) {
  // Iteration 0 that already has a result runs two full rounds, the initial one with 3 and the
  // final one with 5. The statistics come once, after both.
  p->info = 1;
  p->call();
  EXPECT_EQ(stage_log().calls, (Lines{"PLTRPT(3)", "CALCF(3)", "CALCR(3)", "PLTRPT(5)", "CALCF(5)",
                                      "CALCR(5)", "MATSTS"}));
  EXPECT_EQ(stage_log().path, "PLANT1");
  // JSTAT keeps the code of the last round.
  EXPECT_EQ(QORINF.JSTAT, 5);
  EXPECT_EQ(p->info, 1);
}

TEST_F(SolutionReport, StagesOfAnIterationReportAndAFinalReport) {
  p->call();
  // The log grows from call to call, so it is cleared to leave only the calls of the next report.
  stage_log().calls.clear();
  p->iter = 2;
  p->call();
  // With INFO still 0 this is an iteration report, code 4, and no statistics are written.
  EXPECT_EQ(stage_log().calls, (Lines{"PLTRPT(4)", "CALCF(4)", "CALCR(4)"}));
  EXPECT_EQ(QORINF.JSTAT, 4);
  stage_log().calls.clear();
  p->iter = 3;
  p->info = 2;
  p->call();
  // A result after iteration 0 goes straight to code 5; the round with 4 is left out.
  EXPECT_EQ(stage_log().calls, (Lines{"PLTRPT(5)", "CALCF(5)", "CALCR(5)", "MATSTS"}));
  EXPECT_EQ(p->nxtrpt, 4);
}

// CALCF and CALCR belong to the host and are skipped in both rounds, while the statistics still
// close the run.
TEST_F(SolutionReport, UnderTheExecutiveOnlyTheTemplateReportRuns) {
  QOREXE.LEXEC = 1;
  p->info = 1;
  p->call();
  EXPECT_EQ(stage_log().calls, (Lines{"PLTRPT(3)", "PLTRPT(5)", "MATSTS"}));
  // The executive flag of iteration 0 holds for the rest of the solve.
  QOREXE.LEXEC = 0;
  stage_log().calls.clear();
  p->iter = 1;
  p->info = 0;
  p->call();
  EXPECT_EQ(stage_log().calls, (Lines{"PLTRPT(4)"}));
}

// After the abort CALCR is not called and no final round follows, but the statistics still run.
// The caller learns of it from INFO = 7, JSTAT is set to -1, and the error line goes to the
// console.
TEST_F(SolutionReport, AnAbortOfTheObjectiveReportEndsTheSolve) {
  p->call();
  stage_log().calls.clear();
  stage_log().calcf_abort_at = 4;
  p->iter = 4;
  p->call();
  EXPECT_EQ(stage_log().calls, (Lines{"PLTRPT(4)", "CALCF(4)", "MATSTS"}));
  EXPECT_EQ(p->info, 7);
  EXPECT_EQ(QORINF.JSTAT, -1);
  EXPECT_TRUE(has_block(kStd, {"", " Error return, [QOR] System Status Information =   7"}));
}

// INFO = 1 would call for the final round, but the abort replaces it with 7 and the round with 5
// does not start.
TEST_F(SolutionReport, AnAbortAtIterationZeroSkipsTheFinalStage) {
  p->info = 1;
  stage_log().calcf_abort_at = 3;
  p->call();
  EXPECT_EQ(stage_log().calls, (Lines{"PLTRPT(3)", "CALCF(3)", "MATSTS"}));
  EXPECT_EQ(p->info, 7);
}

TEST_F(SolutionReport, SilentReportsRunNoStageButCloseWithTheStatistics) {
  // Both print settings are zeroed, the one in the global block and the one passed as an argument.
  QORPM3.IPRINT = 0;
  p->iprint = 0;
  // A value that no stage uses, so that finding it again at the end proves JSTAT was not written.
  QORINF.JSTAT = 42;
  p->call();
  EXPECT_EQ(stage_log().calls, Lines{});
  p->iter = 5;
  p->info = 1;
  p->call();
  EXPECT_EQ(stage_log().calls, Lines{"MATSTS"});
  EXPECT_EQ(QORINF.JSTAT, 42);
  // A frequency of 0 adds nothing, 5 + 0.
  EXPECT_EQ(p->nxtrpt, 5);
  EXPECT_EQ(lines(kOut), Lines{});
}

TEST_F(SolutionReport, FinalLines) {
  const struct {
    int64_t info;
    const char* line;
  } cases[] = {{1, " Successful solution."},
               {3, " Error return, [QOR] System Status Information =   3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    // Both cases write to the same files, so the earlier line counts mark where the output of each
    // begins.
    const size_t std_before = lines(kStd).size(), rpt_before = lines(kRpt).size();
    // The model report is open for the successful case only; in the other it must not grow.
    OPTRPF.RPTFILE = c.info == 1 ? 1 : 0;
    p->iter = 2;
    p->info = c.info;
    const QORCTR_block kept = QORCTR;
    QORCTR.FEASM = 2.5e-9;
    QORCTR.STATM = 0.0;
    p->call();
    QORCTR = kept;
    const Lines std_lines = lines(kStd), rpt = lines(kRpt);
    // The console gets the closing line alone, while the model report has the convergence values
    // after it.
    EXPECT_EQ(Lines(std_lines.begin() + std_before, std_lines.end()), (Lines{"", c.line}));
    if (c.info == 1)
      EXPECT_TRUE(has_block(kRpt, {"", c.line, "", "",
                                   " Objective function convergence function =>  3.25000D-07",
                                   " Residual  function convergence function =>  1.50000D-08",
                                   " Feasibility convergence function        =>  2.50000D-09",
                                   " Stationarity convergence function       =>  0.00000D+00"}));
    else
      EXPECT_EQ(rpt.size(), rpt_before);
  }
}

}  // namespace
}  // namespace reports_test

namespace reports_test {
namespace {

// Fails the first allocation of the call, then the second, and so on, so each point at which
// memory can run out is tried in turn. Maximisation is on because the multipliers are then negated
// for part of the call, and a failure in that stretch must still put them back.
TEST_F(SolutionReport, OutOfMemoryLeavesTheMultipliersAsTheyCame) {
  // The library's own stages; under the executive only the template report
  // and the statistics run.
  qor::reports::state().stages = {};
  QOREXE.LEXEC = 1;
  QOR_QOROB1.IOBSNS = 0;
  p->info = 1;
  const std::vector<double> before = p->alam;
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    // Reset for each round, so that the 1 expected below must come from this very call.
    p->nxtrpt = -1;
    const qor::test::Armed r = qor::test::run_armed(k, [&] { p->call(); });
    // No failure was triggered, so the call makes fewer than k allocations and all have been
    // covered.
    if (!r.fired) break;
    // The routine whose allocation failed names itself (QORRPT or one it calls).
    EXPECT_NE(r.unit20.find(": out of memory\n"), std::string::npos) << r.unit20;
    // The next report iteration, 0 + 1, is set even when the report fails, so the caller can go on
    // with a valid number.
    EXPECT_EQ(p->nxtrpt, 1);
    for (size_t i = 0; i < before.size(); ++i)
      ASSERT_EQ(std::bit_cast<uint64_t>(p->alam[i]), std::bit_cast<uint64_t>(before[i])) << i;
    // A failure part way must also release the output buffer, or the next round could not write
    // its report.
    EXPECT_TRUE(buffer_is_free());
  }
}

}  // namespace
}  // namespace reports_test
