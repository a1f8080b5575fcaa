// The ways a column replacement or a basis solve does not go through: a
// bound that depends on the active set, the outcomes of the update factors
// (singular, storage, other), failed solves of the factorised basis, and the
// boxes each of them sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "la05_fixture.h"
#include "linsys_fixture.h"
#include "platform/edit.h"

namespace {

using linsys_test::BasisSolves;
using linsys_test::Ints;
using linsys_test::kN;
using linsys_test::Lines;
using linsys_test::lower;
using linsys_test::Reals;
using linsys_test::upper;

const std::string kIn(15, ' ');
const std::string kErrorFrame = "+---------------------- ERROR ----------------------+";
const std::string kWarningFrame = "+--------------------- WARNING ---------------------+";
const std::string kClose = "+---------------------------------------------------+";

// A box as it arrives: empty line, frame, empty line, the lines (an empty
// text stays an empty line), empty line, closing frame; all from column 16.
Lines box(const std::string& frame, const Lines& lines) {
  Lines out = {"", kIn + frame, ""};
  for (const std::string& l : lines) out.push_back(l.empty() ? "" : kIn + l);
  out.push_back("");
  out.push_back(kIn + kClose);
  for (std::string& l : out) l.resize(80, ' ');
  return out;
}

// The NUMERICAL or STRUCTURAL box naming the given constraint lines.
Lines pair_box(const std::string& kind, const Lines& members) {
  Lines l = {"An attempt to modify the active set resulted in a ", kind + " singularity.  ", "",
             "The candidate redundunt variable bound pair consists of:"};
  l.insert(l.end(), members.begin(), members.end());
  l.insert(l.end(),
           {"", "Action: If there are convergence problems, investigate", "these bounds. "});
  return box(kWarningFrame, l);
}
std::string member(int64_t var, const std::string& kind) {
  return qor::fmt::I(var, 7) + " " + kind + " Variable x" + std::to_string(var) + " (kg)";
}

bool ends_with(const Lines& all, const Lines& tail) {
  return all.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), all.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

// Refused as dependent: FLAG 1, nothing replaced, the entry of ANEW left.
TEST_F(BasisSolves, DependentBoundsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(BasisSolves&)> prepare;
    int64_t kadd;
    double eps10;
    int64_t mcol;   // basis position found by the search (-1: not checked)
    int64_t entry;  // variable of the ANEW entry left set
    double value;
    Lines members;
  };
  const std::vector<Case> cases = {
      {"the upper bound of an active lower bound",
       [](BasisSolves& t) {
         t.g = 1.0;
         ASSERT_EQ(t.updtlu(lower(1)).flag, 0);
       },
       upper(1), 1e-10, -1, 1, -1.0,
       {member(1, "Upper Bnd"), member(1, "Lower bnd")}},
      {"pivot equal to the tolerance", [](BasisSolves&) {}, upper(5), 1.0, 5, 5, -1.0,
       {member(5, "Upper Bnd")}},
      // Every position counts as active; the partner is the first of the
      // largest, unit row x4 at position 4.
      {"no free position", [](BasisSolves& t) { t.nact = kN; }, lower(1), 1e-10, 0, 1, 1.0,
       {member(1, "Lower bnd"), member(4, "Iz column")}},
      // NaN at working-set position 3 beats the 3.0 that follows it.
      {"a value that is not a number", [nan](BasisSolves& t) { t.anew[4] = nan; }, lower(1),
       1e-10, 5, 1, 1.0, {member(1, "Lower bnd")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(*this);
    const int64_t nact0 = nact;
    const Ints iact0 = iact, icol0 = icol;
    g = 1.0;
    const auto r = updtlu(c.kadd, c.eps10);
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.ifail, 0);
    if (c.mcol >= 0) {
      EXPECT_EQ(r.mcol, c.mcol);
    }
    EXPECT_EQ(nact, nact0);
    EXPECT_EQ(iact, iact0);
    EXPECT_EQ(icol, icol0);
    EXPECT_EQ(anew[c.entry - 1], c.value);
    EXPECT_EQ(records(kOut), pair_box("NUMERICAL", c.members));
    EXPECT_TRUE(records(kStd).empty());
    EXPECT_TRUE(buffer_is_free());
    TearDown();  // a fresh basis and fresh channel files for the next case
    SetUp();
  }
}

TEST_F(BasisSolves, PivotJustAboveTheToleranceIsTaken) {
  g = 1.0;
  const auto r = updtlu(upper(5), 0.999);
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.mcol, 3);
  expect_solves("after the replacement");
}

// Dependency Diagnostics 0 sends nothing, 1 the solver report, 2 the
// report and the screen.
TEST_F(BasisSolves, DependencyBoxByDiagnosticsLevel) {
  const Lines pair = pair_box("NUMERICAL", {member(1, "Upper Bnd"), member(1, "Lower bnd")});
  struct Case {
    int64_t level;
    Lines out, std;
  };
  const std::vector<Case> cases = {{0, {}, {}}, {1, pair, {}}, {2, pair, pair}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    OPTACT.IDEPDG = c.level;
    g = 1.0;
    ASSERT_EQ(updtlu(lower(1)).flag, 0);
    g = 1.0;
    EXPECT_EQ(updtlu(upper(1)).flag, 1);
    EXPECT_EQ(records(kOut), c.out);
    EXPECT_EQ(records(kStd), c.std);
    EXPECT_TRUE(buffer_is_free());
    TearDown();
    SetUp();
  }
}

// A singular replacement (every new component dropped as small): FLAG 2,
// nothing replaced, the STRUCTURAL box at Dependency Diagnostics above 0.
TEST_F(BasisSolves, SingularReplacementIsStructural) {
  for (int64_t level : {1, 0}) {
    SCOPED_TRACE(level);
    OPTACT.IDEPDG = level;
    g = 1.0;
    ASSERT_EQ(updtlu(upper(5)).flag, 0);
    const Ints iact0 = iact, icol0 = icol;
    LSOLVD.SMLPIV = 1e6;
    g = 1.0;
    const auto r = updtlu(lower(1));
    EXPECT_EQ(r.flag, 2);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(g, -6.0);
    EXPECT_EQ(nact, 3);
    EXPECT_EQ(iact, iact0);
    EXPECT_EQ(icol, icol0);
    EXPECT_EQ(anew[0], 1.0);
    const Lines want = level == 0 ? Lines{}
                                  : pair_box("STRUCTURAL", {member(1, "Lower bnd"),
                                                            member(5, "Upper Bnd")});
    EXPECT_EQ(records(kOut), want);
    EXPECT_TRUE(records(kStd).empty());
    TearDown();
    SetUp();
  }
}

TEST_F(BasisSolves, UpdateStorageTooSmall) {
  const la05_test::NoGrowth no_growth;
  reset_update(kN);  // room for the identity only, and no growing
  g = 1.0;
  const auto r = updtlu(lower(1));
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.ifail, -152);
  EXPECT_EQ(g, -7.0);
  EXPECT_EQ(nact, 2);
  EXPECT_EQ(anew[0], 1.0);
  const Lines want = box(kErrorFrame, {"  Error return from [QOR] solver subroutine UPDTLU",
                                       "  The active set workspace is not large enough", "",
                                       "  Action: Set the [QOR] solver keyword",
                                       "  \"active set workspace\" to at least  21",
                                       "  and rebuild the executable."});
  EXPECT_EQ(records(kStd), want);
  EXPECT_TRUE(ends_with(records(kOut), want));
}

// A negative G other than -6 and -7 (an earlier failure): the replacement
// box with the figures of the attempt; FLAG and IFAIL stay 0.
TEST_F(BasisSolves, OtherReplacementFailure) {
  g = -3.0;
  const auto r = updtlu(lower(1));
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.ifail, 0);
  EXPECT_EQ(nact, 2);
  EXPECT_EQ(anew[0], 1.0);
  const Lines want = box(kErrorFrame, {"  Error return from [QOR] solver subroutine UPDTLU",
                                       "  in revising the independent bases", "",
                                       "  Error return from LSOLVC with G  = -0.300D+01",
                                       "  Maximum LU factor length         =          6",
                                       "  I was adding constraint          =          3",
                                       "  NACT at the time of abort        =          2",
                                       "  |rTc| (maximum pivot)            =  0.300D+01",
                                       "  Tolerance for dependence         =  0.100D-09"});
  EXPECT_TRUE(ends_with(records(kStd), want));
  EXPECT_TRUE(ends_with(records(kOut), want));
}

// The factorised basis cannot be solved with: IFAIL -151 after LINSYS's own
// box, nothing replaced.
TEST_F(BasisSolves, FactorSolveFailureInTheReplacement) {
  keep[0] += 1;
  g = 1.0;
  const auto r = updtlu(lower(1));
  EXPECT_EQ(r.ifail, -151);
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(nact, 2);
  ASSERT_NE(info48[0], 0);
  const std::string info = "           INFO(1) = " + qor::fmt::I(info48[0], 6);
  const std::string optim = "  Action : Pick a different set of OPTIM variables";
  Lines want = box(kErrorFrame, {"  Error return from [QOR] solver subroutine LINSYS",
                                 "  in revising the independent bases", "", info, "", optim});
  const Lines own = box(kErrorFrame, {"  Error return from [QOR] solver subroutine UPDTLU",
                                      "  in revising the independent bases", "", info, "", optim});
  want.insert(want.end(), own.begin(), own.end());
  EXPECT_EQ(records(kStd), want);
  EXPECT_EQ(records(kOut), want);
}

// Each mode's box for a failed solve of the factors and of the update
// factors; mode 2 leaves RHS and XSOL as they were when the update factors
// refuse.
TEST_F(BasisSolves, SolveFailureBoxes) {
  const Lines consistency = {"  Action : Check for consistency in the variable",
                             "           specifications/model equations.  Also",
                             "           check the equation formulation for",
                             "           validity in this region."};
  const Lines optim = {"  Action : Pick a different set of OPTIM variables"};
  struct Case {
    int64_t mode;
    bool factors;  // the factors fail (else G is negative)
    std::string context;
    Lines action;
  };
  const std::vector<Case> cases = {
      {1, true, "  in the calculation of the reduced gradient", consistency},
      {2, true, "  in the calculation of QP search direction", consistency},
      {3, true, "  in revising the independent bases", optim},
      {1, false, "  in calling LSOLVB for reduced gradient calculations", optim},
      {2, false, "  in calling LSOLVB for QP search direction calculations", optim},
      {3, false, "  in calling LSOLVB for revising the independent bases", optim},
  };
  const Reals b = {1, 2, 3, 4, 5, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    if (c.factors)
      keep[0] += 1;
    else
      g = -6.0;
    const Reals x = linsys(c.mode, b, 1);
    Lines lines = {"  Error return from [QOR] solver subroutine LINSYS", c.context, ""};
    if (c.factors) {
      EXPECT_NE(info48[0], 0);
      lines.push_back("           INFO(1) = " + qor::fmt::I(info48[0], 6));
    } else {
      lines.push_back("            ERROR = -0.600D+01");
    }
    lines.push_back("");
    lines.insert(lines.end(), c.action.begin(), c.action.end());
    EXPECT_EQ(records(kStd), box(kErrorFrame, lines));
    EXPECT_TRUE(ends_with(records(kOut), box(kErrorFrame, lines)));
    if (c.mode == 2 && !c.factors) {
      EXPECT_EQ(rhs, b);
      EXPECT_EQ(x, Reals(kN, -99.0));
    }
    TearDown();
    SetUp();
  }
}

// LINSYS ignores a mode outside 1..3.
TEST_F(BasisSolves, OtherModesDoNothing) {
  for (int64_t mode : {0, 4}) {
    const Reals b = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(linsys(mode, b, 1), Reals(kN, -99.0));
    EXPECT_EQ(rhs, b);
  }
  EXPECT_TRUE(records(kOut).empty());
}

// A bad ICOL in a transposed solve: the permutation's message, XSOL left in
// basis order (with the signs applied), nothing read outside the arrays.
TEST_F(BasisSolves, BadPermutationInATransposedSolve) {
  const Reals b = {0.5, -1.25, 2.0, 0.75, -0.5, 1.5};
  icol = {1, 2, 3, 4, 5, 6};
  const Reals basis_order = linsys(1, b, 0);
  icol = {1, 2, 3, 3, 5, -6};
  const Reals x = linsys(1, b, 0);
  for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(x[i], basis_order[i]) << i;
  EXPECT_EQ(x[5], -basis_order[5]);
  EXPECT_EQ(records(kOut),
            (Lines{pad(" Possible infinite loop in sorting routine."),
                   pad(" The integer vector provided to this routine is not in an allowable form."),
                   pad(" Please call Velmoraand report the error message.")}));
}

}  // namespace

namespace {

// A constraint that names no variable of the basis (an equation, or a bound
// entry holding 0) is refused before anything is set or described.
TEST_F(BasisSolves, ConstraintWithoutAVariableIsRefused) {
  for (int64_t kadd : {int64_t{1}, upper(7)}) {
    SCOPED_TRACE(kadd);
    g = 1.0;
    const auto r = updtlu(kadd);
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.mcol, 0);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(nact, 2);
    EXPECT_EQ(anew, Reals(kN, 0.0));
  }
  EXPECT_TRUE(records(kOut).empty());
  EXPECT_TRUE(records(kStd).empty());
}

}  // namespace
