// The basis triplets (SETTSA, SETTSB), the list copy (SAVSET) and the
// factorisation controls (QOR_SETLUP).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "linalg/luafts_fixture.h"

namespace {

using luafts_test::LuTest;
using luafts_test::Problem;

// Three equations (the third has no entries), lower bounds on 3 and 1
// (labels 4, 5), an upper bound on 2 (label 6).
Problem three_equations() {
  Problem p;
  p.m = 3;
  // Row starts are 1-based and half open: equation i owns the entries from jrow[i-1] up to, but
  // not including, jrow[i]. Equation 1 has entries 1 to 3 and equation 2 has entries 4 to 6; the
  // repeated 7 leaves equation 3 empty.
  p.jrow = {1, 4, 7, 7};
  p.jcol = {1, 2, 4, 2, 3, 4};
  p.jac = {2.0, 1.0, -1.0, 3.0, 1.0, -1.0};
  p.ilb = {3, 1};
  p.iub = {2};
  return p;
}

struct Triplet {
  int64_t row, col;
  double val;
};

// The wanted triplets stand in storage order, because the test compares them by index and not as a
// set.
struct AssemblyCase {
  const char* name;
  std::vector<int64_t> list;
  std::vector<Triplet> want;
};

class Assembly : public LuTest {
 protected:
  // SETTSA into arrays of capacity la; returns NE.
  static int64_t assemble(const Problem& p, const std::vector<int64_t>& list, int64_t la,
                          std::vector<int64_t>& jcn, std::vector<int64_t>& irn,
                          std::vector<double>& a) {
    const int64_t nqp = static_cast<int64_t>(list.size()), m = p.m, mlr = p.mlr();
    // No valid count is negative, so a call that left NE unset would fail the comparison.
    int64_t ne = -1;
    SETTSA(&nqp, &m, &ne, &mlr, &la, list.data(), p.ilb.data(), p.iub.data(), p.jcol.data(),
           p.jrow.data(), p.jac.data(), jcn.data(), irn.data(), a.data());
    return ne;
  }
};

TEST_F(Assembly, ListGivesTripletsInBasisOrder) {
  const Problem p = three_equations();
  // MLR is 3 + 2 = 5 here. The first list gives 3 + 1 + 1 + 1 + 1 + 3 = 10 entries: label 6 is
  // upper bound 6 - 5 = 1, on variable 2, hence -1 in column 2; label 0 keeps column 0; and -4 is
  // a unit row on variable 4.
  const AssemblyCase cases[] = {
      {"equation, bounds, zero and negative labels, equation",
       {1, 4, 6, 0, -4, 2},
       {{1, 1, 2.0}, {1, 2, 1.0}, {1, 4, -1.0}, {2, 3, 1.0}, {3, 2, -1.0}, {4, 0, 1.0},
        {5, 4, 1.0}, {6, 2, 3.0}, {6, 3, 1.0}, {6, 4, -1.0}}},
      {"unit rows only", {-3, -1, -2}, {{1, 3, 1.0}, {2, 1, 1.0}, {3, 2, 1.0}}},
      {"an empty equation adds nothing", {3, 5, -2}, {{2, 1, 1.0}, {3, 2, 1.0}}},
  };
  for (const AssemblyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill of -9 is neither a row nor a column, so it shows where writing stopped.
    std::vector<int64_t> jcn(20, -9), irn(20, -9);
    std::vector<double> a(20, -9.0);
    const int64_t ne = assemble(p, c.list, 20, jcn, irn, a);
    // The loop below indexes the wanted list up to NE, so a wrong count has to end the test here.
    ASSERT_EQ(ne, static_cast<int64_t>(c.want.size()));
    for (int64_t e = 0; e < ne; ++e) {
      EXPECT_EQ(irn[e], c.want[e].row) << "entry " << e + 1;
      EXPECT_EQ(jcn[e], c.want[e].col) << "entry " << e + 1;
      EXPECT_EQ(a[e], c.want[e].val) << "entry " << e + 1;
    }
    EXPECT_EQ(irn[ne], -9) << "nothing written after the last entry";
  }
}

TEST_F(Assembly, ShortCapacityCountsButStoresOnlyLA) {
  // Arrays of exactly LA entries: a write past them is caught by the sanitizer.
  const Problem p = three_equations();
  const std::vector<int64_t> list = {1, 4, 6, 0, -4, 2};
  // The list needs ten entries, so these capacities hold none, one, the first two basis rows, and
  // all but the last entry.
  for (int64_t la : {0, 1, 4, 9}) {
    SCOPED_TRACE(la);
    std::vector<int64_t> jcn(la), irn(la);
    std::vector<double> a(la);
    EXPECT_EQ(assemble(p, list, la, jcn, irn, a), 10);
    if (la >= 4) {
      // Entry 4 follows the three of equation 1 and opens basis row 2, so 4 is the smallest
      // capacity that stores it.
      EXPECT_EQ(irn[3], 2);
    }

    const int64_t nqp = 6, m = p.m, mlr = p.mlr();
    // NE goes in as the true count. The refill counts ten again whatever LA is, so it sees no
    // change of structure and keeps the preset 5.
    int64_t ne = 10, ifail = 5;
    SETTSB(&nqp, &m, &ne, &mlr, &la, list.data(), p.jrow.data(), p.jac.data(), a.data(), &ifail);
    EXPECT_EQ(ne, 10);
    EXPECT_EQ(ifail, 5);
  }
}

TEST_F(Assembly, RefillRewritesOnlyValues) {
  Problem p = three_equations();
  const std::vector<int64_t> list = {1, 4, 6, 0, -4, 2};
  std::vector<int64_t> jcn(20), irn(20);
  std::vector<double> a(20);
  int64_t ne = assemble(p, list, 20, jcn, irn, a);
  // SETTSB is not handed the index arrays; the copies confirm that they stay as SETTSA left them.
  const std::vector<int64_t> jcn0 = jcn, irn0 = irn;

  p.jac = {20.0, 10.0, -10.0, 30.0, 10.0, -10.0};
  const int64_t nqp = 6, m = p.m, mlr = p.mlr(), la = 20;
  int64_t ifail = 7;
  SETTSB(&nqp, &m, &ne, &mlr, &la, list.data(), p.jrow.data(), p.jac.data(), a.data(), &ifail);
  EXPECT_EQ(ifail, 7) << "left alone when the structure is the same";
  EXPECT_EQ(ne, 10);
  EXPECT_EQ(jcn, jcn0);
  EXPECT_EQ(irn, irn0);
  // Only the equation entries follow the new Jacobian. The four in the middle belong to the bound
  // and unit rows, whose values do not depend on it.
  const std::vector<double> want = {20, 10, -10, 1, -1, 1, 1, 30, 10, -10};
  for (int64_t e = 0; e < ne; ++e) EXPECT_EQ(a[e], want[e]) << "entry " << e + 1;
  EXPECT_TRUE(lines(kOut).empty());
}

TEST_F(Assembly, ChangedRowGivesMinusOneAndTheBox) {
  Problem p = three_equations();
  const std::vector<int64_t> list = {1, 4, 6, 0, -4, 2};
  std::vector<int64_t> jcn(20), irn(20);
  std::vector<double> a(20);
  int64_t ne = assemble(p, list, 20, jcn, irn, a);
  // Equation 1 gains an entry.
  p.jrow = {1, 5, 8, 8};
  // The list now gives 4 + 4 + 3 = 11 entries against the 10 stored. The column list can stay as
  // it was, since SETTSB does not take it.
  p.jac = {2.0, 1.0, 5.0, -1.0, 3.0, 1.0, -1.0};
  const int64_t nqp = 6, m = p.m, mlr = p.mlr(), la = 20;
  int64_t ifail = 0;
  SETTSB(&nqp, &m, &ne, &mlr, &la, list.data(), p.jrow.data(), p.jac.data(), a.data(), &ifail);
  EXPECT_EQ(ifail, -1);
  EXPECT_EQ(ne, 11);
  const std::string pad(15, ' ');
  EXPECT_EQ(lines(kOut), (std::vector<std::string>{
                             "",
                             pad + "+-------------------  WARNING  ---------------------+",
                             pad + "  The structure of the matrix has changed.",
                             pad + "+---------------------------------------------------+"}));
}

TEST_F(Assembly, SavsetCopiesNEntries) {
  const std::vector<int64_t> src = {4, -1, 7};
  std::vector<int64_t> dst = {0, 0, 0, 9};
  // Zero and negative counts copy nothing. The fourth element lies beyond the longest copy and
  // guards its end.
  for (int64_t n : {0, -2}) {
    SAVSET(&n, dst.data(), src.data());
    EXPECT_EQ(dst, (std::vector<int64_t>{0, 0, 0, 9}));
  }
  const int64_t n = 3;
  SAVSET(&n, dst.data(), src.data());
  EXPECT_EQ(dst, (std::vector<int64_t>{4, -1, 7, 9}));
}

TEST_F(Assembly, SetlupControlsFromTheSettings) {
  // The settings differ from one another within the real and within the integer group, so two
  // swapped controls would show.
  QORHSL.DNSSW = 0.5;
  QORHSL.PIVTHR = 0.25;
  QORHSL.DRPTOL = 1e-20;
  QORHSL.PIVZER = 1e-13;
  QORHSL.BLASLV = 3;
  QORHSL.MINBLK = 2;
  QORHSL.ICNT10 = 0;
  QORHSL.ICNT11 = 1;
  QORSPR.MAXVR = 9;
  struct Row {
    int64_t luprt, pivcol, unit, icntl4, pivcol_after;
  };
  // Of these print levels only 1 puts the output unit into the first two integer controls; 0 and 2
  // give -1.
  const Row rows[] = {
      {0, 15, -1, 15, 15},
      {1, 15, kOut, 15, 15},
      {2, 0, -1, 9, 9},  // PIVCOL 0 takes MAXVR and keeps it
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.luprt);
    QORPRT.LUPRT = r.luprt;
    QORHSL.PIVCOL = r.pivcol;
    double cntl[10] = {};
    int64_t icntl[20] = {};
    QOR_SETLUP(icntl, cntl);
    EXPECT_EQ(cntl[0], 0.5);
    EXPECT_EQ(cntl[1], 0.25);
    EXPECT_EQ(cntl[2], 1e-20);
    EXPECT_EQ(cntl[3], 1e-13);
    EXPECT_EQ(icntl[0], r.unit);
    EXPECT_EQ(icntl[1], r.unit);
    EXPECT_EQ(icntl[3], r.icntl4);
    EXPECT_EQ(QORHSL.PIVCOL, r.pivcol_after);
    EXPECT_EQ(icntl[4], 3);
    EXPECT_EQ(icntl[5], 2);
    EXPECT_EQ(icntl[9], 0);
    EXPECT_EQ(icntl[10], 1);
  }
  // The last row left PIVCOL at 9. As it is no longer 0, the new MAXVR is not taken.
  QORSPR.MAXVR = 4;
  double cntl[10] = {};
  int64_t icntl[20] = {};
  QOR_SETLUP(icntl, cntl);
  EXPECT_EQ(icntl[3], 9) << "the stored value stays until a setting changes it";
}

}  // namespace
