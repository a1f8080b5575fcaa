// The basis solves against a dense model of the current basis, through a
// series of column replacements and the new factorisation the QP makes
// after every two of them; the bookkeeping of a successful replacement; and
// when the transposed solves apply the update factors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "linsys_fixture.h"

namespace {

using linsys_test::BasisSolves;
using linsys_test::Ints;
using linsys_test::kN;
using linsys_test::lower;
using linsys_test::Reals;
using linsys_test::upper;

// Rigorous Constraint Updates of the QP in this test.
constexpr int64_t kRigorous = 2;

TEST_F(BasisSolves, EverySolveFollowsTheReplacements) {
  expect_solves("start");
  const Ints adds = {lower(1), upper(2), lower(3), upper(6)};
  int64_t since = 0;
  for (size_t k = 0; k < adds.size(); ++k) {
    const std::string where = "after adding " + std::to_string(adds[k]);
    g = 1.0;
    const auto r = updtlu(adds[k]);
    ASSERT_EQ(r.flag, 0) << where;
    ASSERT_EQ(r.ifail, 0) << where;
    EXPECT_EQ(nact, linsys_test::kM + static_cast<int64_t>(k) + 1) << where;
    EXPECT_EQ(anew, Reals(kN, 0.0)) << where;
    EXPECT_EQ(iact[nact - 1], adds[k]) << where;
    EXPECT_GT(icol[nact - 1], 0) << where;
    expect_solves(where);
    if (++since == kRigorous) {
      factorise();
      since = 0;
      expect_solves(where + ", refactorised");
    }
  }
  EXPECT_EQ(QPCNTS.NRIG, 4);
  EXPECT_TRUE(records(kOut).empty());
  EXPECT_TRUE(records(kStd).empty());
}

// Of the equal magnitudes at working-set positions 4 and 5 the first wins:
// basis position |ICOL(4)| = 4 takes the bound, entries 4 and 3 swap.
TEST_F(BasisSolves, SuccessBookkeeping) {
  g = 1.0;
  const auto r = updtlu(lower(1));
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.ifail, 0);
  EXPECT_EQ(r.mcol, 4);
  EXPECT_EQ(nact, 3);
  EXPECT_EQ(iact, (Ints{1, 2, lower(1), -5, -3, -6}));
  EXPECT_EQ(icol, (Ints{1, 2, 4, 5, 3, 6}));
  EXPECT_EQ(anew, Reals(kN, 0.0));
  // The representation in the basis before the replacement.
  const Reals want = {2, -1, 1, 3, -3, 0};
  for (int64_t i = 0; i < kN; ++i) EXPECT_NEAR(r.xsol[i], want[i], 1e-14) << i;
  EXPECT_GT(g, 0.0);
  expect_solves("after the replacement");
}

// With no replacement counted (NRIG 0) modes 1 and 3 give the factorised
// basis alone, unless the QP starts in mode 4; mode 2 always applies the
// update factors.  The update factors here are not the identity, so each
// case shows which solve was made.
TEST_F(BasisSolves, UpdateFactorsAppliedWhenCountedOrInMode4) {
  g = 1.0;
  ASSERT_EQ(updtlu(lower(1)).flag, 0);
  const Reals b = {0.5, -1.25, 2.0, 0.75, -0.5, 1.5};
  const Reals factors_only = factor_only_transposed(b);
  const Reals full = linsys(1, b, 1);
  double differ = 0.0;
  for (int64_t i = 0; i < kN; ++i) differ = std::max(differ, std::fabs(full[i] - factors_only[i]));
  ASSERT_GT(differ, 0.1);

  struct Case {
    int64_t mode, nrig, qpmode;
    bool applied;
  };
  const std::vector<Case> cases = {
      {1, 0, 0, false}, {3, 0, 0, false}, {1, 0, 3, false}, {1, 0, 4, true},
      {3, 0, 4, true},  {1, 1, 0, true},  {3, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " NRIG " + std::to_string(c.nrig) +
                 " QPMODE " + std::to_string(c.qpmode));
    const Reals x = linsys(c.mode, b, c.nrig, c.qpmode);
    const Reals& want = c.applied ? full : factors_only;
    for (int64_t i = 0; i < kN; ++i) EXPECT_NEAR(x[i], want[i], 1e-13) << i;
  }
  // Mode 2 with NRIG 0 still solves with the current basis.
  const Reals with_count = linsys(2, b, 1);
  const Reals without = linsys(2, b, 0);
  for (int64_t i = 0; i < kN; ++i) EXPECT_EQ(without[i], with_count[i]) << i;
}

}  // namespace

namespace {

// A free position holding an equation (which the QP's working set never
// has) takes the new column as B0^-T anew directly: the solves stay exact.
TEST_F(BasisSolves, EquationAtAFreePositionIsReplacedExactly) {
  iact = {1, lower(3), lower(4), lower(5), lower(6), 2};
  nact = 5;
  factorise();
  g = 1.0;
  const auto r = updtlu(lower(1));
  ASSERT_EQ(r.flag, 0);
  EXPECT_EQ(r.mcol, 6);
  EXPECT_EQ(iact[5], lower(1));
  expect_solves("after replacing the equation's position");
}

}  // namespace
