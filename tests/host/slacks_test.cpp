// Feasibility slacks: a soft bound of a feasibility type takes up a violated
// bound of the initial point through its slack unit, the reset at each
// fresh start, the table of active slacks, the slack unit's residuals and
// the penalty; and a soft-bound count that does not fit the problem.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/setup_fixture.h"
#include "qor/problem_setup.h"

namespace {

using qor_test::kOpenBound;
using qor_test::Problem;
using Lines = std::vector<std::string>;

// These tests fill the global soft-bound table QORSBD and a small Problem by hand, run the bound
// check, the penalty, the residual or the index routine, and compare what changed. The bound check
// first resets the table, then either activates a slack or moves the variable onto its bound. The
// penalty and residual routines read the same table, so each test sets it before calling them.
// Variables and soft bounds count from 1 and the arrays from 0, so variable 2 is x[1] and soft
// bound 3 is SBTGT[2].
class Slacks : public qor_test::SetupTest {};

// n variables, all Calc with type S and wide bounds, variable 2 of type
// `type`.  With 5 soft bounds and n = 20, the slack unit is variables 6 to
// 20: the copies 6..10, s+(k) = 10+k, s-(k) = 15+k.
Problem soft_bound_problem(int64_t n, char type) {
  Problem p(0, std::vector<std::string>(static_cast<size_t>(n), "B "));
  p.bndtyp[1] = type;
  p.bl.assign(static_cast<size_t>(n), -100.0);
  p.bu.assign(static_cast<size_t>(n), 100.0);
  return p;
}

// The count is stored apart from the list, so a test can give a count that disagrees with it; ISLK
// entries past the list keep their old values. The 7s and 3s are markers: one that survives shows
// an entry the tested routine left alone.
void set_table(int64_t nslk, const std::vector<int64_t>& islk) {
  QORSBD.NSLK = nslk;
  for (size_t k = 0; k < islk.size(); ++k) QORSBD.ISLK[k] = islk[k];
  for (double& c : QORSBD.SBCOF) c = 7.0;
  for (double& t : QORSBD.SBTGT) t = 7.0;
  for (double& w : QORSBD.SBWGT) w = 3.0;
}

TEST_F(Slacks, ASoftBoundTakesUpAViolatedBound) {
  struct Case {
    const char* what;
    bool lower;
    char type;
    double x, bound;
    const char* minus_letters;  // of s-(3), then s+(3)
    const char* plus_letters;
    const char* row;
  };
  // The violation in the row is value minus target, so -4 - 1 = -5 for the lower bound and 9 - 4 =
  // 5 for the upper. The row names variable 2 by its host number 19, not by its index.
  const Case cases[] = {
      {"lower", true, 'T', -4.0, 1.0, "BB", "B ",
       " Variable of host number 19     -4.00000D+00  1.00000D+00 -5.00000D+00  Lower"},
      {"upper", false, 'F', 9.0, 4.0, "B ", "BB",
       " Variable of host number 19      9.00000D+00  4.00000D+00  5.00000D+00  Upper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Problem p = soft_bound_problem(20, c.type);
    // With n = 20 and 5 soft bounds, s+(3) is variable 13, index 12, and s-(3) is variable 18,
    // index 17. The mixed signs show that the reset turns every entry negative before the
    // activated one turns positive.
    set_table(5, {4, -9, -2, 5, 3});  // variable 2 has soft bound 3
    p.x[1] = c.x;
    (c.lower ? p.bl : p.bu)[1] = c.bound;
    p.x[17] = -1.0;   // s-(3): raised to 0
    p.bl[17] = -7.0;  // its lower bound becomes 0
    p.bu[12] = 5.0;   // s+(3): opened above, and no longer fixed
    p.fixflg[12] = '*';
    int64_t iwarm = 1;
    EXPECT_EQ(p.chkbnd(0, iwarm), 0);
    EXPECT_EQ(iwarm, 1);

    EXPECT_EQ(p.x[1], c.x) << "the value stays";
    EXPECT_EQ((c.lower ? p.bl : p.bu)[1], c.x) << "the bound moves to it";
    EXPECT_EQ(std::vector<int64_t>(QORSBD.ISLK, QORSBD.ISLK + 5),
              (std::vector<int64_t>{-4, -9, 2, -5, -3}));
    // The bound itself has moved to x, so the target is where its original value remains.
    EXPECT_EQ(QORSBD.SBTGT[2], c.bound);
    // SBCOF holds the positive slacks' prices first, then the negative ones. From x - target - s+
    // + s- = 0, x = -4 with target 1 needs s- = 5, so the lower case prices s-; x = 9 with target
    // 4 needs s+ = 5, so the upper case prices s+.
    EXPECT_EQ(QORSBD.SBCOF[2], c.lower ? 0.0 : 1e6);
    EXPECT_EQ(QORSBD.SBCOF[5 + 2], c.lower ? 1e6 : 0.0);
    for (int k : {0, 1, 3, 4}) {
      EXPECT_EQ(QORSBD.SBCOF[k], 0.0);
      EXPECT_EQ(QORSBD.SBCOF[5 + k], 0.0);
      EXPECT_EQ(QORSBD.SBTGT[k], 0.0);
    }
    EXPECT_EQ(QORSBD.SBWGT[0], 3.0) << "weights kept from MVD version 3 on";

    EXPECT_EQ(p.x[17], 0.0);
    EXPECT_EQ(p.bl[17], 0.0);
    EXPECT_EQ(p.letters(18), c.minus_letters);
    EXPECT_EQ(p.bu[12], kOpenBound);
    EXPECT_EQ(p.fixflg[12], ' ');
    EXPECT_EQ(p.letters(13), c.plus_letters);

    const Lines std_lines = lines(kStd);
    // Eight lines of messages and six of table; the count must hold before the fixed indices below
    // are read.
    ASSERT_EQ(std_lines.size(), 14u);
    EXPECT_EQ(std_lines[4], " SLACK VARIABLE activated for this violation.");
    EXPECT_EQ(std_lines[7], c.lower
                                ? " Information :    1 LOWER slacks activated and    0 UPPER slacks activated."
                                : " Information :    0 LOWER slacks activated and    1 UPPER slacks activated.");
    const Lines table(std_lines.begin() + 8, std_lines.end());
    EXPECT_EQ(table,
              (Lines{"", "", " Decsription                        Value       Target      Violation   Bound",
                     " ------------------------------ ------------ ------------ ------------ -------",
                     c.row, ""}));
    EXPECT_EQ(lines(kAct), std_lines);
  }
}

TEST_F(Slacks, OnlyAFeasibilityTypeWithASoftBoundUsesASlack) {
  struct Case {
    char type;
    std::vector<int64_t> islk;
    bool slack;
  };
  // Variable 2 starts at -200 under a lower bound of -100. Without a slack x moves to -100 and the
  // check returns 1; with one the bound moves to -200 and it returns 0. The entry -2 still matches
  // variable 2, since the sign only marks activity.
  const Case cases[] = {
      {'F', {4, 5}, false},  // no soft bound of its own
      {'S', {2, 5}, false},  // not a feasibility type
      {'T', {4, -2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Problem p = soft_bound_problem(9, c.type);
    set_table(2, c.islk);
    p.x[1] = -200.0;
    int64_t iwarm = 1;
    EXPECT_EQ(p.chkbnd(0, iwarm), c.slack ? 0 : 1);
    EXPECT_EQ(p.x[1], c.slack ? -200.0 : -100.0);
    EXPECT_EQ(p.bl[1], c.slack ? -200.0 : -100.0);
    const Lines act = lines(kAct);
    ASSERT_FALSE(act.empty());
    EXPECT_EQ(act.back(), "") << "the table ends with an empty line";
    if (!c.slack) {
      EXPECT_EQ(act[act.size() - 2], std::string(14, ' ') + "Information : NO slack variables are active.")
          << "no table when no soft bound is active";
    }
  }
}

TEST_F(Slacks, TheResetGivesUnitWeightsBeforeMvdVersionThree) {
  Problem p = soft_bound_problem(20, 'S');
  set_table(5, {1, 2, 3, 4, 5});
  QORFVR.MVDV = 2;
  int64_t iwarm = 0;
  p.chkbnd(1, iwarm);  // a square problem: reset, nothing else
  EXPECT_EQ(std::vector<int64_t>(QORSBD.ISLK, QORSBD.ISLK + 5),
            (std::vector<int64_t>{-1, -2, -3, -4, -5}));
  // The sixth weight lies past the 5 soft bounds and keeps its 3; likewise the eleventh price
  // below, past the 2 * 5 slacks, keeps its 7.
  EXPECT_EQ(std::vector<double>(QORSBD.SBWGT, QORSBD.SBWGT + 6),
            (std::vector<double>{1, 1, 1, 1, 1, 3}));
  EXPECT_EQ(std::vector<double>(QORSBD.SBCOF, QORSBD.SBCOF + 11),
            (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
  EXPECT_TRUE(lines(kAct).empty());
}

TEST_F(Slacks, WithoutSoftBoundsNothingHappens) {
  const std::vector<int64_t> islk = {3, 3};
  const int64_t nslk = 0, j = 3;
  // The -1 here, and in the penalty and residuals below, tells a result that was written from one
  // left untouched.
  int64_t k = -1;
  QOR_SLKIDX(&nslk, islk.data(), &j, &k);
  EXPECT_EQ(k, 0);

  set_table(0, {1, 2});
  const int64_t n = 6, icall = 2;
  const std::vector<double> x(6, 1.0);
  double pen = -1;
  SLKOBJ(&n, x.data(), &pen, &icall);
  EXPECT_EQ(pen, 0.0);
  std::vector<double> ru = {-1, -1};
  FSBMDL(&n, &n, x.data(), ru.data());
  EXPECT_EQ(ru, (std::vector<double>{-1, -1}));

  Problem p = soft_bound_problem(6, 'T');
  p.x[1] = -200.0;
  int64_t iwarm = 1;
  EXPECT_EQ(p.chkbnd(0, iwarm), 1);
  const Lines act = lines(kAct);
  ASSERT_FALSE(act.empty());
  // With a count of zero the message is the last line; no empty line follows it, unlike the report
  // with soft bounds present.
  EXPECT_EQ(act.back(), std::string(14, ' ') + "Information : NO slack variables are active.");
}

TEST_F(Slacks, SoftBoundOfAVariable) {
  // The search compares magnitudes and returns the first match, counted from 1: 3 is found at -3,
  // position 2, not at position 3. Only the first NSLK entries are searched, so 9 is found with a
  // count of 4 but gives 0 with 3.
  const std::vector<int64_t> islk = {4, -3, 3, 9};
  struct Case {
    int64_t nslk, j, k;
  };
  for (const Case& c : {Case{4, 3, 2}, Case{4, 9, 4}, Case{3, 9, 0}, Case{4, 5, 0}}) {
    int64_t k = -1;
    QOR_SLKIDX(&c.nslk, islk.data(), &c.j, &k);
    EXPECT_EQ(k, c.k) << c.j;
  }
}

TEST_F(Slacks, PenaltyOfTheActiveSlacks) {
  // Two soft bounds of six variables: s+(k) = variable 2+k, s-(k) = 4+k.
  set_table(2, {1, -2});
  QORSBD.SBWGT[0] = 1.0;
  QORSBD.SBCOF[0] = 0.0;    // positive slack of soft bound 1
  QORSBD.SBCOF[2] = 1e6;    // its negative slack
  const std::vector<double> x = {0, 0, 3.0, 4.0, 0.5, 6.0};
  const int64_t n = 6, icall = 2;
  double pen = -1;
  SLKOBJ(&n, x.data(), &pen, &icall);
  // 1 * (0 * 3 + 1e6 * 0.5) = 5e5. Soft bound 2 is inactive, its entry being negative, so its
  // slacks 4 and 6 add nothing despite their prices of 7.
  EXPECT_EQ(pen, 5e5);

  QORSBD.SBCOF[0] = 10.0;
  QORSBD.SBWGT[0] = 2.0;
  SLKOBJ(&n, x.data(), &pen, &icall);
  // The weight multiplies both slacks' costs: 2 * (30 + 500000) = 1000060. The earlier 5e5 is
  // replaced, not added to.
  EXPECT_EQ(pen, 2.0 * (10.0 * 3.0 + 1e6 * 0.5));
}

TEST_F(Slacks, ResidualsOfTheSlackUnit) {
  set_table(2, {1, 2});
  QORSBD.SBTGT[0] = 1.0;
  QORSBD.SBTGT[1] = -2.0;
  // x(1), x(2), s+(1), s+(2), s-(1), s-(2)
  const std::vector<double> xu = {5.0, 6.0, 0.5, 0.25, 2.0, 4.0};
  const int64_t nvu = 0, neu = 0;
  std::vector<double> ru(3, -1.0);
  FSBMDL(&nvu, &neu, xu.data(), ru.data());
  // Each row is x - target - s+ + s-, giving 5.5 and 11.75. Two rows are written although both
  // counts passed are 0, so their number follows NSLK; the third entry stays as it was.
  EXPECT_EQ(ru, (std::vector<double>{5.0 - 1.0 - 0.5 + 2.0, 6.0 + 2.0 - 0.25 + 4.0, -1.0}));
}

TEST_F(Slacks, ACountThatDoesNotFitTheProblemIsReadAsZero) {
  struct Case {
    int64_t nslk, n;
    bool used;
    const char* limit_line;
  };
  // For n = 12 the limit is 12 / 3 = 4, so 7 is too many and 4 just fits. For n = 6000 a third is
  // 2000, and the cap of 1500 decides.
  const Case cases[] = {
      {7, 12, false, " 0 to min(1500, N/3) = 4: no feasibility slack is used."},
      {1501, 6000, false, " 0 to min(1500, N/3) = 1500: no feasibility slack is used."},
      {-1, 12, false, " 0 to min(1500, N/3) = 4: no feasibility slack is used."},
      {4, 12, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nslk);
    // Every soft bound active and priced, and soft bound 1 on variable 2.
    std::vector<int64_t> islk(qor::kMaxSoftBounds, 1);
    islk[0] = 2;
    set_table(c.nslk, islk);
    const std::vector<double> x(static_cast<size_t>(c.n), 1.0);
    const int64_t icall = 2;
    double pen = -1;
    // The penalty has to be taken before the bound check, whose reset would clear the prices. For
    // 4 soft bounds it is weight 3 * price 7 * (1 + 1) * 4 = 168.
    SLKOBJ(&c.n, x.data(), &pen, &icall);
    EXPECT_EQ(pen, c.used ? 3.0 * 7.0 * 2.0 * static_cast<double>(c.nslk) : 0.0);

    Problem p = soft_bound_problem(c.n, 'T');
    p.x[1] = -200.0;
    int64_t iwarm = 1;
    EXPECT_EQ(p.chkbnd(0, iwarm), c.used ? 0 : 1) << "a slack, or a move onto the bound";
    const Lines out = lines(kStd);
    ASSERT_GE(out.size(), 3u);
    if (c.used) {
      EXPECT_EQ(out[0], "");
      EXPECT_NE(out[1].substr(0, 10), " WARNING :");
    } else {
      EXPECT_EQ(out[1], " WARNING : The number of soft bounds NSLK = " + std::to_string(c.nslk) +
                            " lies outside");
      EXPECT_EQ(out[2], c.limit_line);
    }
  }
}

TEST_F(Slacks, TheResidualsNeverReadBeyondTheTable) {
  for (int64_t nslk : {int64_t{1501}, int64_t{-1}}) {
    set_table(nslk, {});
    // Both arrays are long enough for 1501 soft bounds, so only the table would be overrun. A row
    // computed from the markers would be 1 - 7 - 1 + 1 = -6, which cannot be mistaken for the -1
    // expected.
    const std::vector<double> xu(3 * 1501, 1.0);
    std::vector<double> ru(1501, -1.0);
    const int64_t nvu = 3 * 1501, neu = 1501;
    FSBMDL(&nvu, &neu, xu.data(), ru.data());
    EXPECT_EQ(ru, std::vector<double>(1501, -1.0)) << nslk;
  }
}

}  // namespace
