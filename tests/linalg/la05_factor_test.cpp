// The full factorisation LSOLVA and the solves LSOLVB on its factors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "la05_fixture.h"
#include "runtime/message_fixture.h"

namespace {

using la05_test::Dense;
using la05_test::Ints;
using la05_test::Reals;
using la05_test::Storage;

struct Small {
  const char* name;
  int64_t n;
  Ints rows, cols;
  Reals vals;
};

Dense dense_of(const Small& m) {
  Dense d(m.n);
  for (size_t k = 0; k < m.vals.size(); ++k) d(m.rows[k], m.cols[k]) = m.vals[k];
  return d;
}

const Small kSmall[] = {
    {"diagonal", 4, {3, 1, 4, 2}, {3, 1, 4, 2}, {-7.0, 2.0, 0.5, 3.0}},
    {"permutation", 3, {1, 2, 3}, {3, 1, 2}, {2.0, -1.0, 4.0}},
    {"upper triangular", 3, {1, 1, 1, 2, 2, 3}, {1, 2, 3, 2, 3, 3}, {2, 1, -1, 3, 1, 4}},
    {"lower triangular", 3, {1, 2, 2, 3, 3, 3}, {1, 1, 2, 1, 2, 3}, {2, 1, 3, -1, 1, 4}},
    // Arrow matrix with its dense row and column first: fill-in unless the
    // pivot order avoids it.
    {"arrow", 5,
     {1, 1, 1, 1, 1, 2, 3, 4, 5, 2, 3, 4, 5},
     {1, 2, 3, 4, 5, 1, 1, 1, 1, 2, 3, 4, 5},
     {10, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5}},
    // Every entry of the same size: the threshold leaves the choice open.
    {"full 3x3", 3, {1, 1, 1, 2, 2, 2, 3, 3, 3}, {1, 2, 3, 1, 2, 3, 1, 2, 3},
     {1, 2, 3, 4, 5, 6, 7, 8, 10}},
    // A tiny diagonal forces row interchanges by the threshold.
    {"small diagonal", 3, {1, 1, 2, 2, 2, 3, 3}, {1, 2, 1, 2, 3, 2, 3},
     {1e-8, 1, 1, 1e-8, 1, 1, 1e-8}},
};

class La05Factor : public la05_test::La05State {};

TEST_F(La05Factor, SmallMatricesSolvePlainAndTransposed) {
  for (const Small& m : kSmall) {
    Storage s(m.n, 60);
    const double g = s.factorise(m.rows, m.cols, m.vals);
    ASSERT_GE(g, 0.0) << m.name;
    const Dense d = dense_of(m);
    EXPECT_GE(g, d.norm()) << m.name;
    EXPECT_EQ(s.w, Reals(m.n, 0.0)) << m.name << ": W05 left as work";
    la05_test::expect_consistent(s, m.name);
    la05_test::expect_solves(s, d, m.name);
  }
}

TEST_F(La05Factor, DiagonalNeedsNoElimination) {
  const Small& m = kSmall[0];
  Storage s(m.n, 10);
  EXPECT_EQ(s.factorise(m.rows, m.cols, m.vals), 7.0);
  EXPECT_EQ(LSOLVD.LENL, 0);
  EXPECT_EQ(LSOLVD.LENU, 4);
  EXPECT_EQ(s.solve({2, 3, -7, 0.5}, false), (Reals{1, 1, 1, 1}));
}

TEST_F(La05Factor, KnownInverse) {
  // [[2,1],[1,1]] has the inverse [[1,-1],[-1,2]].
  Storage s(2, 10);
  ASSERT_GE(s.factorise({1, 1, 2, 2}, {1, 2, 1, 2}, {2, 1, 1, 1}), 0.0);
  const Reals x = s.solve({1, 0}, false), y = s.solve({0, 1}, true);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], -1.0);
  EXPECT_DOUBLE_EQ(y[0], -1.0);
  EXPECT_DOUBLE_EQ(y[1], 2.0);
}

TEST_F(La05Factor, RandomSparseMatrices) {
  struct Case { int64_t n; double density; unsigned seed; } cases[] = {
      {8, 0.3, 1}, {15, 0.15, 2}, {30, 0.1, 3}, {40, 0.05, 4}, {12, 0.6, 5}};
  for (const Case& c : cases) {
    const la05_test::Triplets t = la05_test::random_matrix(c.n, c.density, c.seed);
    Storage s(c.n, 20 * static_cast<int64_t>(t.vals.size()));
    ASSERT_GE(s.factorise(t.rows, t.cols, t.vals), 0.0) << "seed " << c.seed;
    const std::string where = "n " + std::to_string(c.n);
    EXPECT_EQ(s.w, Reals(c.n, 0.0)) << where;
    la05_test::expect_consistent(s, where);
    la05_test::expect_solves(s, t.dense, where);
  }
}

TEST_F(La05Factor, JustEnoughStorageCompressesAndGivesTheSameSolution) {
  const la05_test::NoGrowth no_growth;  // the storage the test searches is the caller's
  const la05_test::Triplets t = la05_test::random_matrix(20, 0.25, 7);
  const int64_t ne = static_cast<int64_t>(t.vals.size());
  Storage roomy(20, 10 * ne);
  ASSERT_GE(roomy.factorise(t.rows, t.cols, t.vals), 0.0);
  EXPECT_EQ(LSOLVD.NCP, 0);
  const Reals b(20, 1.0);
  const Reals x = roomy.solve(b, false);

  // The smallest IA that works.
  int64_t ia = 10 * ne;
  while (ia > ne) {
    Storage s(20, ia - 1);
    if (s.factorise(t.rows, t.cols, t.vals) < 0.0) break;
    --ia;
  }
  Storage tight(20, ia);
  ASSERT_GE(tight.factorise(t.rows, t.cols, t.vals), 0.0);
  EXPECT_GT(LSOLVD.NCP, 0);
  la05_test::expect_consistent(tight, "tight");
  EXPECT_EQ(tight.solve(b, false), x);
}

TEST_F(La05Factor, ThresholdIsClampedInTheCallersVariable) {
  for (auto [in, out] : {std::pair{0.0, 2.3e-16}, {5.0, 1.0}, {0.5, 0.5}}) {
    Storage s(2, 10);
    Ints rows{1, 2}, cols{1, 2};
    Reals vals{1, 1};
    int64_t ne = 2;
    double upiv = in;
    for (int64_t k = 1; k <= 2; ++k) {
      s.a[k - 1] = vals[k - 1];
      s.IND(k, 1) = rows[k - 1];
      s.IND(k, 2) = cols[k - 1];
    }
    LSOLVA(s.a.data(), s.ind.data(), &ne, &s.ia, &s.n, s.ip.data(), s.iw.data(), s.w.data(), &s.g,
           &upiv);
    EXPECT_EQ(upiv, out) << in;
  }
}

TEST_F(La05Factor, PlainSolveLeavesTheRightHandSideUnderTheLowerPart) {
  // W05 after a plain solve is U x: what the replacement takes as its new
  // column.  Also a zero right-hand side leaves every row start positive.
  const la05_test::Triplets t = la05_test::random_matrix(10, 0.3, 11);
  Storage s(10, 400);
  ASSERT_GE(s.factorise(t.rows, t.cols, t.vals), 0.0);
  ASSERT_GT(LSOLVD.LENL, 0);
  Reals b(10);
  for (int64_t i = 0; i < 10; ++i) b[i] = i - 4.5;
  const Reals x = s.solve(b, false);
  for (int64_t i = 1; i <= 10; ++i) {
    double ux = 0.0;
    for (int64_t k = s.IP(i, 1); k < s.IP(i, 1) + s.IW(i, 1); ++k) ux += s.a[k - 1] * x[s.IND(k, 2) - 1];
    EXPECT_NEAR(s.w[i - 1], ux, 1e-12) << i;
  }
  EXPECT_EQ(s.solve(Reals(10, 0.0), false), Reals(10, 0.0));
  for (int64_t i = 1; i <= 10; ++i) EXPECT_GT(s.IP(i, 1), 0);
}

TEST_F(La05Factor, NotANumberLeavesNoPivotAndEndsWithAStatus) {
  // All entries NaN: no candidate passes the threshold test past the first
  // count, so the search finds nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Storage s(2, 20);
  EXPECT_EQ(s.factorise({1, 1, 2, 2}, {1, 2, 1, 2}, {nan, nan, nan, nan}), -5.0);
}

// ---- failures with their messages ----------------------------------------------

class La05FactorMessages : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = LSOLVD;
    LSOLVD.SMLPIV = 1e-10;
    LSOLVD.LP = kAct;  // direct writes on a unit of their own
  }
  void TearDown() override {
    LSOLVD = saved_;
    MessageChannels::TearDown();
  }
  std::vector<std::string> trimmed(int64_t unit) const {
    std::vector<std::string> r = records(unit);
    for (std::string& l : r) l.erase(l.find_last_not_of(' ') + 1);
    return r;
  }
  LSOLVD_block saved_{};
};

const std::vector<std::string> kClosing = {"", "", "     Error return from LSOLVA because of this."};

TEST_F(La05FactorMessages, FailureTable) {
  struct Case {
    const char* name;
    int64_t n, ia;
    Ints rows, cols;
    Reals vals;
    double g;
    std::vector<std::string> std_lines;  // trimmed records on STD
    bool closing;                        // the closing message on OUT and LP
  } cases[] = {
      {"order 0", 0, 10, {}, {}, {}, -1.0, {"", "", "     N is not positive"}, true},
      {"out of range", 3, 10, {1, 5, 2, 3}, {1, 1, 2, 3}, {1, 1, 1, 1}, -3.0,
       {"", "", "     Element       2 is in row     5 and column     1"}, true},
      {"small entry empties a row", 3, 10, {1, 3, 2}, {1, 3, 2}, {1, 1e-11, 1}, -2.0,
       {"", "", "     ROW    3 has no elements"}, true},
      {"empty column", 3, 10, {1, 2, 3}, {1, 2, 2}, {1, 1, 1}, -2.0,
       {"", "", "     COL    3 has no elements"}, true},
      {"entry twice", 2, 10, {1, 2, 1}, {1, 2, 1}, {1, 1, 1}, -4.0,
       {"",
        "               +---------------------- ERROR ----------------------+",
        "",
        "                 Error return from [QOR] system subroutine LSOLVA",
        "                 because there is more than one entry in row     1",
        "                 and column     1",
        "",
        "               +---------------------------------------------------+"},
       false},
  };
  for (const Case& c : cases) {
    const int64_t before_std = static_cast<int64_t>(records(kStd).size());
    const int64_t before_lp = static_cast<int64_t>(records(kAct).size());
    Storage s(c.n, c.ia);
    EXPECT_EQ(s.factorise(c.rows, c.cols, c.vals), c.g) << c.name;
    std::vector<std::string> got = trimmed(kStd);
    got.erase(got.begin(), got.begin() + before_std);
    EXPECT_EQ(got, c.std_lines) << c.name;
    std::vector<std::string> lp = trimmed(kAct);
    lp.erase(lp.begin(), lp.begin() + before_lp);
    EXPECT_EQ(lp, c.closing ? kClosing : std::vector<std::string>{}) << c.name;
  }
}

TEST_F(La05FactorMessages, DependentRowsOrColumnsAreListed) {
  // The pivots of the steps done and then the row (column) found empty, on
  // LP always and on OUT unless printing is off.
  struct Case {
    const char* name;
    Ints rows, cols;
    Reals vals;
    std::string what, list;
  } cases[] = {
      // Rows 1 and 3 equal: the column singleton in row 2, then row 1, and
      // row 3 is left empty.
      {"equal rows", {1, 1, 2, 2, 3, 3}, {1, 2, 2, 3, 1, 2}, {1, 2, 1, 1, 1, 2}, "ROW",
       "         2    1    3"},
      // Columns 1 and 2 live in row 1 only: column 2 is taken as a singleton
      // and column 1 is left empty.
      {"columns in one row", {1, 1, 2, 3}, {1, 2, 3, 3}, {2, 3, 3, 1}, "COL", "         2    1"},
  };
  for (const Case& c : cases) {
    for (int64_t iprint : {0, 1}) {
      QORPM3.IPRINT = iprint;
      const size_t before_lp = records(kAct).size(), before_out = records(kOut).size();
      Storage s(3, 20);
      EXPECT_EQ(s.factorise(c.rows, c.cols, c.vals), -5.0) << c.name;
      std::vector<std::string> lp = trimmed(kAct);
      lp.erase(lp.begin(), lp.begin() + static_cast<int64_t>(before_lp));
      const std::vector<std::string> expected = {
          "", "", "     Error return from LSOLVA because the following " + c.what + " s are dependent",
          "", c.list};
      EXPECT_EQ(lp, expected) << c.name;
      std::vector<std::string> out = trimmed(kOut);
      out.erase(out.begin(), out.begin() + static_cast<int64_t>(before_out));
      EXPECT_EQ(out, iprint != 0 ? expected : std::vector<std::string>{}) << c.name;
    }
  }
}

TEST_F(La05FactorMessages, StorageTooSmall) {
  const std::vector<std::string> box = {
      "",
      "               +---------------------- ERROR ----------------------+",
      "",
      "                 Error return from [QOR] system subroutine LSOLVA",
      "                 because the LU factorization update workspace is",
      "                 too small.  The workspace parameter LIZN currently",
      "                 has the value    12",
      "",
      "                 Action : Increase the parameter LIZN or reduce the",
      "                 parameter LA05C in the PPD file.  See the output",
      "                 file for an estimate of the minimum value of LIZN.",
      "",
      "               +---------------------------------------------------+"};
  // A full 3x3 has 9 entries and fills no further; 12 positions cannot hold
  // it with its multipliers, and the storage may not grow.  13 entries
  // handed in to IA 12 do not fit at all.
  const la05_test::NoGrowth no_growth;
  const Small& full = kSmall[5];
  Storage s(3, 12);
  EXPECT_EQ(s.factorise(full.rows, full.cols, full.vals), -7.0);
  EXPECT_EQ(trimmed(kStd), box);
  const Small& arrow = kSmall[4];
  Storage t(5, 12);
  EXPECT_EQ(t.factorise(arrow.rows, arrow.cols, arrow.vals), -7.0);
  EXPECT_EQ(trimmed(kStd).size(), 2 * box.size());
}

}  // namespace
