// The ranking of the most violated constraints (CVIMAX) and its tables: the
// two of the solver report and QORBND's of the active-bounds report.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qor/reports.h"
#include "reports/report_tables.h"
#include "reports/report_tables_fixture.h"
#include "reports/table_rows.h"

namespace {

using reports_test::Eqn;
using reports_test::Lines;

// The two vectors run in parallel: values[k] is the ranked size of constraint order[k], largest
// first.
struct Ranked {
  std::vector<int64_t> order;  // the constraint numbers of the slots in use
  std::vector<double> values;
};

// Runs CVIMAX on plain vectors and returns the filled slots. The first `neq` entries of `c` are
// equations, the others bound slacks. Mode 2 ranks by the residual alone; mode 1 brings in the
// multipliers and the objective.
Ranked rank(const std::vector<double>& c, int64_t neq, int64_t mode = 2,
            const std::vector<double>& lam = {}, double f = 0.0, int64_t ncv = 10) {
  const int64_t ncon = static_cast<int64_t>(c.size());
  // Without multipliers each constraint gets 1, so the array always matches `c` in length.
  std::vector<double> l = lam.empty() ? std::vector<double>(c.size(), 1.0) : lam;
  // Exactly NCV slots, so that writing past them shows under the sanitizer.
  std::vector<double> vmax(static_cast<size_t>(ncv), -1.0);
  // Filled with -1 and not 0, so a slot that CVIMAX leaves unwritten turns up as constraint -1 in
  // the result and fails the comparison.
  std::vector<int64_t> imax(static_cast<size_t>(ncv), -1);
  CVIMAX(&neq, &ncon, &ncv, c.data(), vmax.data(), l.data(), &f, &mode, imax.data());
  Ranked r;
  for (size_t k = 0; k < imax.size(); ++k) {
    // Constraint numbers start at 1, which leaves 0 free to mark an unused slot.
    if (imax[k] == 0) {
      EXPECT_EQ(vmax[k], 0.0) << "an empty slot holds 0 in both";
      continue;
    }
    r.order.push_back(imax[k]);
    r.values.push_back(vmax[k]);
  }
  return r;
}

// Gives scale, 2 * scale, ... n * scale. Being ascending, it makes each entry larger than all
// those before it, so once the slots are full every further one must displace another.
std::vector<double> ramp(int64_t n, double scale) {
  std::vector<double> v;
  for (int64_t k = 1; k <= n; ++k) v.push_back(scale * static_cast<double>(k));
  return v;
}

// Ranking is by magnitude, and a zero residual takes no slot: in the first case -5 and 5 tie, and
// constraint 4 is absent. The order among ties is fixed but not numerical. With twelve equal
// values, 11 and 12 do not displace any of the ten held; with the ramp, 1 and 2 drop out.
TEST(Cvimax, SlotAndTieRules) {
  struct Case {
    std::vector<double> resid;
    std::vector<int64_t> order;
  } cases[] = {
      {{3, -5, 5, 0, 1}, {2, 3, 1, 5}},
      {{2, 2}, {2, 1}},
      {std::vector<double>(12, 5.0), {2, 1, 10, 9, 8, 7, 6, 5, 4, 3}},
      {ramp(12, 1.0), {12, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
      // violations beyond 1e20 still displace the smallest one kept
      {ramp(12, 1e21), {12, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
      {std::vector<double>(5, 0.0), {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // All constraints count as equations here, so either sign is a violation.
    const int64_t m = static_cast<int64_t>(c.resid.size());
    EXPECT_EQ(rank(c.resid, m).order, c.order) << ::testing::PrintToString(c.resid);
  }
}

// A comparison with NaN is false, so a NaN let into a slot could not be displaced by a later, real
// violation. Here one comes first and one in between, and both must be passed over.
TEST(Cvimax, NotANumberNeverEnters) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Ranked r = rank({nan, 2.0, nan, -3.0}, 4);
  EXPECT_EQ(r.order, (std::vector<int64_t>{4, 2}));
  EXPECT_EQ(r.values, (std::vector<double>{3.0, 2.0}));
}

TEST(Cvimax, BoundSlacksCountOnlyWhenNegative) {
  // Equations 1..2, then bound slacks: a positive slack is no violation.
  const Ranked r = rank({-1.0, 0.5, 4.0, -2.0, -0.25}, 2);
  // The slack of 4.0 would rank first by magnitude but is left out. The equations count at either
  // sign, so -1.0 and 0.5 enter as 1.0 and 0.5.
  EXPECT_EQ(r.order, (std::vector<int64_t>{4, 1, 2, 5}));
  EXPECT_EQ(r.values, (std::vector<double>{2.0, 1.0, 0.5, 0.25}));
}

// The first constraint weighs |2 * -3| / max(|f|, 1): 6 / 1 for f = 0.5 and 6 / 4 = 1.5 for f = 4,
// with the sign of f ignored. The second weighs at most 1 and stays behind.
TEST(Cvimax, ScaledByMultiplierAndObjective) {
  struct Case {
    double fobj;
    double value;
  } cases[] = {{0.5, 6.0}, {-0.5, 6.0}, {4.0, 1.5}, {-4.0, 1.5}};
  for (const Case& c : cases) {
    const Ranked r = rank({2.0, -0.5}, 2, 1, {-3.0, 2.0}, c.fobj);
    EXPECT_EQ(r.order, (std::vector<int64_t>{1, 2})) << c.fobj;
    EXPECT_EQ(r.values.front(), c.value) << c.fobj;
  }
}

// With no slots at all the arrays are empty, and nothing may be written to them.
TEST(Cvimax, FewerSlotsKeepTheLargest) {
  EXPECT_EQ(rank(ramp(6, 1.0), 6, 2, {}, 0.0, 3).order, (std::vector<int64_t>{6, 5, 4}));
  EXPECT_EQ(rank(ramp(6, 1.0), 6, 2, {}, 0.0, 0).order, std::vector<int64_t>{});
}

// ---- the tables -------------------------------------------------------------------------------

Lines heading(const std::string& kind, const std::string& rule) {
  // `kind` must be eight characters wide, hence the padded "SCALED  ", or the columns to its right
  // would shift.
  return {"", "", "                                                                      Shadow",
          " Index   Most Violated " + kind + " Residuals            Residual         Price", rule};
}
const std::string kReportRule =
    "====== =======================================    ============    =============";
// Not the same as kReportRule: the second column is one character longer and the last one shorter.
const std::string kBndRule =
    "====== ========================================    ============    ============";

// The data make the two rankings disagree: MASS BALANCE has the larger residual, HEAT BALANCE the
// larger product with its multiplier. PRESSURE DROP has no residual and must not appear. The Index
// column shows `host`, not the position in the list.
class ViolationTables : public reports_test::ReportTables {
 protected:
  void SetUp() override {
    ReportTables::SetUp();
    eqns = {{.desc = "HEAT BALANCE", .resid = -1.0, .alam = 8.0, .host = 4},
            {.desc = "MASS BALANCE", .resid = 5.0, .alam = 1.0, .host = 2},
            {.desc = "PRESSURE DROP", .resid = 0.0, .alam = 3.0, .host = 1}};
    vars = {{.desc = "FEED FLOW"}};
    fobj = 2.0;
  }
  void qorbnd(int64_t ncv, std::vector<int64_t>& imax, std::vector<double>& vmax) {
    // Kept in a local, because the call below takes the addresses of its members.
    const qor::reports::ReportArgs a = args();
    QORBND(&a.m, &a.nlb, &a.nub, &a.fobj, a.resid.data(), a.alam.data(), &a.iprint,
           a.ilb.data(), a.iub.data(), qor::reports::first(a.xdesc), qor::reports::first(a.edesc),
           &ncv, imax.data(), vmax.data(), &a.ncon, a.ivusr.data(), a.ieusr.data(),
           a.xdesc.elen(), a.edesc.elen());
  }
};

// Rows are ranked by magnitude but show the residual with its own sign, so -1.0 can stand above
// 5.0 in the scaled table.
TEST_F(ViolationTables, UnscaledThenScaled) {
  qor::reports::violated_tables(args());
  Lines want = heading("UNSCALED", kReportRule);
  want.push_back("     2 MASS BALANCE                                 5.00000D+00     1.00000D+00");
  want.push_back("     4 HEAT BALANCE                                -1.00000D+00     8.00000D+00");
  const Lines scaled = heading("SCALED  ", kReportRule);
  want.insert(want.end(), scaled.begin(), scaled.end());
  // |ALAM R| / max(|FOBJ|, 1): 4 for HEAT BALANCE, 2.5 for MASS BALANCE.
  want.push_back("     4 HEAT BALANCE                                -1.00000D+00     8.00000D+00");
  want.push_back("     2 MASS BALANCE                                 5.00000D+00     1.00000D+00");
  EXPECT_EQ(lines(kOut), want);
  EXPECT_EQ(lines(kAct), Lines{});
}

TEST_F(ViolationTables, NothingViolatedGivesTheHeadingsAlone) {
  for (Eqn& e : eqns) e.resid = 0.0;
  qor::reports::violated_tables(args());
  qor::reports::bound_violations(args());
  Lines want = heading("UNSCALED", kReportRule);
  const Lines scaled = heading("SCALED  ", kReportRule);
  want.insert(want.end(), scaled.begin(), scaled.end());
  EXPECT_EQ(lines(kOut), want);
  EXPECT_EQ(lines(kAct), heading("SCALED  ", kBndRule));
}

TEST_F(ViolationTables, ActiveBoundsReportHasItsOwnUnderline) {
  qor::reports::bound_violations(args());
  Lines want = heading("SCALED  ", kBndRule);
  want.push_back("     4 HEAT BALANCE                                -1.00000D+00     8.00000D+00");
  want.push_back("     2 MASS BALANCE                                 5.00000D+00     1.00000D+00");
  EXPECT_EQ(lines(kAct), want);
  // Nothing goes to the solver report or the console, so this path gives no message about the slot
  // count.
  EXPECT_EQ(lines(kOut), Lines{});
  EXPECT_EQ(lines(kStd), Lines{});
}

// QORBND is also called directly, to show that it honours the zero itself and not only through
// bound_violations.
TEST_F(ViolationTables, PrintFrequencyZeroWritesNothing) {
  iprint = 0;
  qor::reports::violated_tables(args());
  qor::reports::bound_violations(args());
  std::vector<int64_t> imax(10);
  std::vector<double> vmax(10);
  qorbnd(10, imax, vmax);
  EXPECT_EQ(lines(kAct), Lines{});
  EXPECT_EQ(lines(kOut), Lines{});
}

// One slot gives one row. Five slots give two, as only two equations are violated. A count of 25
// is cut to ten.
TEST_F(ViolationTables, OtherSlotCountsAreSaidAndKeptWithinTen) {
  struct Case {
    int64_t ncv;
    size_t rows;
  } cases[] = {{1, 1}, {5, 2}, {25, 2}};
  for (const Case& c : cases) {
    // Work arrays of at most ten entries: a ranking past them shows under
    // the sanitizer.
    std::vector<int64_t> imax(static_cast<size_t>(std::min<int64_t>(c.ncv, 10)));
    std::vector<double> vmax(imax.size());
    qorbnd(c.ncv, imax, vmax);
    const std::string said = " qorbnd: NCV <> 10   NCV = " + std::to_string(c.ncv);
    EXPECT_EQ(lines(kStd), Lines{said});
    const Lines out = lines(kOut);
    // Stops the test here if nothing was written, since front() on an empty vector is undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), said);
    EXPECT_EQ(rows(kAct).size(), c.rows) << c.ncv;
    // Starts again with fresh files, so that the exact comparison of the console lines sees one
    // message per case. The last SetUp is matched by the TearDown that the framework runs.
    TearDown();
    SetUp();
  }
}

}  // namespace
