// The bounds and the initial point: values outside their bounds moved onto
// them with their messages, the bounds of a square problem opened, the
// active bounds of the non-basic list, and the effective bounds of the
// active-set start with the infinite-bound threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/setup_fixture.h"
#include "host/uom_service.h"
#include "qor/problem_setup.h"

namespace {

using qor_test::kOpenBound;
using qor_test::Problem;
using Lines = std::vector<std::string>;

class Bounds : public qor_test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    qor_test::uom::clear();
  }
  void TearDown() override {
    qor_test::uom::clear();
    SetupTest::TearDown();
  }
};

const std::string kBlank14(14, ' ');
const Lines kNoSlackFeasible = {"", "", kBlank14 + "Information : NO slack variables are active.",
                                kBlank14 + "The initial point for this problem is FEASIBLE."};

TEST_F(Bounds, SquareProblemKeepsItsPointAndOpensEveryBound) {
  Problem p(2, {"B ", "B "});
  p.x = {-5.0, 9.0};
  p.bl = {0.0, -1.0};
  p.bu = {1.0, 2.0};
  int64_t iwarm = 1;
  EXPECT_EQ(p.chkbnd(1, iwarm), 0);
  EXPECT_EQ(p.x, (std::vector<double>{-5.0, 9.0}));
  EXPECT_EQ(iwarm, 1);
  EXPECT_TRUE(lines(kStd).empty());
  EXPECT_TRUE(lines(kAct).empty());

  QORFIX.NODOF = 1;
  OPTCNV.RADIUS = 3.0;
  p.rlxbnd();
  EXPECT_EQ(p.bl, (std::vector<double>{-kOpenBound, -kOpenBound}));
  EXPECT_EQ(p.bu, (std::vector<double>{kOpenBound, kOpenBound}));
  EXPECT_EQ(OPTCNV.RADIUS, 1e20);
  EXPECT_EQ(lines(kOut),
            (Lines{"", " Information : No degrees of freedom detected in this case.",
                   " The bounds on variables that are NOT fixed in this problem have been relaxed."}));
  EXPECT_TRUE(lines(kStd).empty());
}

TEST_F(Bounds, RelaxationOpensOnlyTheFixedVariablesOfAProblemWithFreedom) {
  Problem p(1, {"N ", "B ", "OO"});
  p.fixflg = "* *";
  p.bl = {1, 2, 3};
  p.bu = {4, 5, 6};
  QORFIX.NODOF = 0;
  OPTCNV.RADIUS = 3.0;
  p.rlxbnd();
  EXPECT_EQ(p.bl, (std::vector<double>{-kOpenBound, 2, -kOpenBound}));
  EXPECT_EQ(p.bu, (std::vector<double>{kOpenBound, 5, kOpenBound}));
  EXPECT_EQ(OPTCNV.RADIUS, 3.0);
  EXPECT_TRUE(lines(kOut).empty());
}

TEST_F(Bounds, AViolationWithinTheToleranceIsMovedSilently) {
  Problem p(0, {"B "});
  p.x = {100.0};
  p.bl = {100.000000001};  // relative violation 1e-11
  int64_t iwarm = 1;
  EXPECT_EQ(p.chkbnd(0, iwarm), 0);
  EXPECT_EQ(p.x[0], 100.000000001);
  EXPECT_EQ(iwarm, 1);
  EXPECT_TRUE(lines(kStd).empty());
  EXPECT_EQ(lines(kAct), kNoSlackFeasible);
}

TEST_F(Bounds, ValuesOutsideTheirBoundsAreMovedOntoThemWithTheWarning) {
  // Three values below their lower bounds and one above its upper bound;
  // variable 6 is fixed and stays where it is; a NaN is never outside.
  Problem p(0, {"B ", "B ", "B ", "B ", "B ", "N ", "B "});
  p.x = {0.0, -5.0, 1000.0, 10.0, 1.0, -3.0, std::nan("")};
  p.bl = {1.0, -2.0, 2000.0, -kOpenBound, 0.0, 0.0, 0.0};
  p.bu = {kOpenBound, kOpenBound, kOpenBound, 5.0, 2.0, 1.0, 1.0};
  p.fixflg = "     * ";
  int64_t iwarm = 1;
  EXPECT_EQ(p.chkbnd(0, iwarm), 3);
  EXPECT_EQ(iwarm, 0);
  EXPECT_EQ(std::vector<double>(p.x.begin(), p.x.begin() + 6),
            (std::vector<double>{1.0, -2.0, 2000.0, 5.0, 1.0, -3.0}));
  EXPECT_TRUE(std::isnan(p.x[6]));

  auto notice = [](const std::string& host, const std::string& side, const std::string& values) {
    return Lines{"",
                 " Information : Variable      " + host + " Variable of host number " + host +
                     "      is initially",
                 " outside its " + side + " bound.", values};
  };
  const Lines warning_lower = {" WARNING : This variable is not a FEASIBILITY type.",
                               " Its initial value will be moved to the LOWER bound."};
  Lines expect;
  for (const Lines& part :
       {notice("7", "LOWER", " Initial value =>  0.0000000D+00 LOWER bound =>  1.0000000D+00"),
        warning_lower,
        notice("6", "LOWER", " Initial value => -5.0000000D+00 LOWER bound => -2.0000000D+00"),
        warning_lower,
        notice("5", "LOWER", " Initial value =>  1.0000000D+03 LOWER bound =>  2.0000000D+03"),
        warning_lower,
        notice("4", "UPPER", " Initial value =  1.0000000D+01 Upper bound =  5.0000000D+00"),
        Lines{" WARNING : This variable is not a FEASIBILITY type.",
              " Its initial value will be moved to the UPPER bound."}})
    expect.insert(expect.end(), part.begin(), part.end());
  for (const std::string& l :
       {std::string(""), std::string(""), std::string(" WARNING : Potential INFEASIBILITY problems."),
        std::string(""), std::string("    3 initial guesses moved to LOWER bounds."),
        std::string("    1 initial guesses moved to UPPER bounds."), std::string(""),
        std::string(" There may be no feasible solution due to BOUND restrictions on"),
        std::string(" other variables.")})
    expect.push_back(l);
  EXPECT_EQ(lines(kStd), expect);
  expect.insert(expect.end(), kNoSlackFeasible.begin(), kNoSlackFeasible.end() - 1);
  EXPECT_EQ(lines(kAct), expect);
}

TEST_F(Bounds, AFixedVariableIsClosedOntoItsValueAndTakesTheFirstPlace) {
  // N-M = 3; variable 2 is fixed, below its lower bound, and stays there.
  Problem p(2, {"OO", "N ", "B ", "OO", "BB"});
  p.fixflg = " *   ";
  p.x = {0.0, 7.0, 0.0, 0.0, 0.0};
  p.bl = {-1.0, 8.0, -1.0, -1.0, -1.0};
  p.bu = {1.0, 9.0, 1.0, 1.0, 1.0};
  int64_t iwarm = 1;
  EXPECT_EQ(p.chkbnd(0, iwarm), 0);
  EXPECT_EQ(p.x[1], 7.0);
  struct Case {
    int64_t istart;
    bool with_lower_entry_of_5;
    std::vector<int64_t> iz;
  };
  const int64_t m = 2, nlb_short = 4;
  const Case cases[] = {
      {0, true, {m + 2, m + 4, m + 5}},
      {3, true, {m + 2, -4, -5}},
      // Variable 5 has only an upper entry: its constraint number follows
      // the lower entries.
      {0, false, {m + 2, m + 4, m + nlb_short + 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.istart);
    Problem q = p;
    if (!c.with_lower_entry_of_5) q.ilb.pop_back();
    q.iz = {-2, -4, -5, 0, 0};
    QORFIX = QORFIX_block{9, 9};
    EXPECT_EQ(q.setbnd(c.istart), 0);
    EXPECT_EQ(std::vector<int64_t>(q.iz.begin(), q.iz.begin() + 3), c.iz);
    EXPECT_EQ(QORFIX.NFIX, 1);
    EXPECT_EQ(QORFIX.NODOF, 0);
    EXPECT_EQ(q.bl[1], 7.0);
    EXPECT_EQ(q.bu[1], 7.0);
    EXPECT_EQ(q.bl[0], -1.0);
  }
  EXPECT_TRUE(lines(kOut).empty());
}

TEST_F(Bounds, EveryVariableFixedMakesTheProblemSquare) {
  Problem p(1, {"N ", "OO", "N "});
  p.fixflg = "* *";
  p.x = {1.0, 2.0, 3.0};
  p.iz = {-3, -1, 0};
  EXPECT_EQ(p.setbnd(), 0);
  EXPECT_EQ(std::vector<int64_t>(p.iz.begin(), p.iz.begin() + 2), (std::vector<int64_t>{2, 4}));
  EXPECT_EQ(QORFIX.NFIX, 2);
  EXPECT_EQ(QORFIX.NODOF, 1);
}

TEST_F(Bounds, MoreEquationsThanVariablesGiveTheSetBoundBox) {
  Problem p(3, {"B ", "B "});
  QORFIX.NODOF = 7;
  EXPECT_EQ(p.setbnd(), -1);
  EXPECT_EQ(QORFIX.NODOF, 7);
  const Lines box = error_box({"  Error detected while in [QOR] system routine",
                               "  SETBND.  The number of variables to be fixed for",
                               "  this problem (     0) exceeds the number of",
                               "  degrees of freedom (    -1).",
                               "",
                               "  Action : Make sure the total number of NEITHER and",
                               "  and OPTIMIZE (for the parameter case) or NEITHER",
                               "  and PARAMETER (for the optimization case) variables",
                               "  is less or equal to N-M (degrees of freedom) in",
                               "  the MVD data.  Note : Degrees of freedom that have",
                               "  step bounds of ZERO are counted as fixed."});
  EXPECT_EQ(lines(kStd), box);
  EXPECT_EQ(lines(kOut), box);
}

TEST_F(Bounds, BoundEntriesOfAVariable) {
  const std::vector<int64_t> ilb = {3, 1, 3}, iub = {2, 2};
  struct Case {
    int64_t j, il, iu;
  };
  for (const Case& c : {Case{3, 1, 0}, Case{1, 2, 0}, Case{2, 0, 1}, Case{4, 0, 0}}) {
    const int64_t nlb = 3, nub = 2;
    int64_t il = -1, iu = -1;
    QOR_BNDIDX(&nlb, &nub, ilb.data(), iub.data(), &c.j, &il, &iu);
    EXPECT_EQ(il, c.il) << c.j;
    EXPECT_EQ(iu, c.iu) << c.j;
  }
}

using GetBound = void (*)(const int64_t*, const int64_t*, const char*, const double*,
                          const double*, const double*, const double*, const int64_t*,
                          const int64_t*, const int64_t*, int64_t*, double*, const int64_t*,
                          int64_t) noexcept;

// The bound of variable 1 of three, at host number 3: every array is read at
// the solver position, the others holding values that would show.
struct BoundCall {
  GetBound get;
  char type;
  double x, bound, step;
  int64_t nslk = 0, isw = 1, iuom = 0;
  double fac = 1.0;

  void operator()(int64_t& found, double& result) const {
    const int64_t j = 1, ivusr[] = {3, 1, 2}, iuoms[] = {iuom, 0, 0}, iuomt[] = {1, 1, 1};
    const char bndtyp[] = {type, 'N', 'N'};
    const double xs[] = {x, 1e3, 1e3}, bounds[] = {bound, 1e3, 1e3}, stepb[] = {step, 0, 0};
    const double facs[] = {fac, 1, 1};
    get(&j, ivusr, bndtyp, xs, bounds, stepb, facs, iuoms, &nslk, &isw, &found, &result, iuomt, 1);
  }
};

TEST_F(Bounds, EffectiveBoundsOfTheActiveSetStart) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    GetBound get;
    char type;
    double x, bound, step;
    int64_t nslk;
    double relax;
    int64_t found;
    double result;  // 77: left unchanged
  };
  const Case cases[] = {
      {"S inside", QOR_GETLOWER, 'S', 5, 0, 2, 0, 0, 1, 3},
      {"S near its bound", QOR_GETLOWER, 'S', 5, 4, 2, 0, 0, 1, 4},
      {"S below", QOR_GETLOWER, 'S', -1, 0, 2, 0, 0, 1, 0},
      {"T below by more than a step", QOR_GETLOWER, 'T', -5, 0, 2, 1, 0, 1, -3},
      {"T below, no soft bounds", QOR_GETLOWER, 'T', -5, 0, 2, 0, 0, 1, 0},
      {"S below, soft bounds", QOR_GETLOWER, 'S', -5, 0, 2, 1, 0, 1, 0},
      {"T below by less than a step", QOR_GETLOWER, 'T', -1, 0, 2, 1, 0, 1, 0},
      {"NaN point", QOR_GETLOWER, 'S', nan, 1, 2, 0, 0, 1, 1},
      {"R", QOR_GETLOWER, 'R', 10, 9.5, 0.2, 0, 0.1, 1, 9},
      {"F", QOR_GETLOWER, 'F', 3, 2, 0, 0, 0, 1, 2},
      {"L", QOR_GETLOWER, 'L', 3, 2, 0, 0, 0, 1, 2},
      {"U", QOR_GETLOWER, 'U', 3, 2, 0, 0, 0, 0, 77},
      {"N", QOR_GETLOWER, 'N', 3, 2, 0, 0, 0, 0, 77},
      {"D infinite", QOR_GETLOWER, 'D', 0, -1e20, 0, 0, 0, 0, -1e20},
      {"D on the finite side", QOR_GETLOWER, 'D', 0, -8.99999e19, 0, 0, 0, 1, -8.99999e19},
      {"D on the infinite side", QOR_GETLOWER, 'D', 0, -9e19, 0, 0, 0, 0, -9e19},
      {"R upper", QOR_GETUPPER, 'R', 10, 10.5, 0.2, 0, 0.1, 1, 11},
      {"S upper inside", QOR_GETUPPER, 'S', 5, 10, 2, 0, 0, 1, 7},
      {"S above", QOR_GETUPPER, 'S', 12, 10, 2, 0, 0, 1, 10},
      {"T above by more than a step", QOR_GETUPPER, 'T', 15, 10, 2, 1, 0, 1, 13},
      {"NaN point upper", QOR_GETUPPER, 'S', nan, 4, 2, 0, 0, 1, 4},
      {"L upper", QOR_GETUPPER, 'L', 3, 4, 0, 0, 0, 0, 77},
      {"U upper", QOR_GETUPPER, 'U', 3, 4, 0, 0, 0, 1, 4},
      {"D upper on the finite side", QOR_GETUPPER, 'D', 0, 8.99999e19, 0, 0, 0, 1, 8.99999e19},
      {"D upper on the infinite side", QOR_GETUPPER, 'D', 0, 9e19, 0, 0, 0, 0, 9e19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QORBIG.RELAX = c.relax;
    int64_t found = -1;
    double result = 77;
    BoundCall{c.get, c.type, c.x, c.bound, c.step, c.nslk}(found, result);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(Bounds, FinitenessIsJudgedInDisplayUnits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr int64_t kQty = 7, kUnit = 3;
  const int64_t coded = qor_test::uom::code(kQty, kUnit);
  struct Case {
    const char* what;
    GetBound get;
    double bound;  // of type D, returned unconverted
    double fac;
    int64_t isw, iuom;
    double factor;  // the service's answer for the code
    int64_t found;
  };
  const Case cases[] = {
      {"finite, shown infinite", QOR_GETLOWER, -5e19, 2, 1, 0, 1, 0},
      {"not converted", QOR_GETLOWER, -5e19, 2, 0, 0, 1, 1},
      {"through the service", QOR_GETLOWER, -5e19, 1, 1, coded, 0.25, 0},
      // An answer that cannot be undone leaves a finite bound finite.
      {"service factor 0", QOR_GETLOWER, -5, 1, 1, coded, 0, 1},
      {"service factor NaN", QOR_GETLOWER, -5, 1, 1, coded, nan, 1},
      {"service factor 0, upper", QOR_GETUPPER, 5, 1, 1, coded, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor_test::uom::set(kQty, kUnit, c.factor, 0.0, "");
    int64_t found = -1;
    double result = 77;
    BoundCall{c.get, 'D', 0.0, c.bound, 0.0, 0, c.isw, c.iuom, c.fac}(found, result);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(result, c.bound);
  }
}

}  // namespace
