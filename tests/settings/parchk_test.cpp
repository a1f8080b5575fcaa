// QOR_PARCHK: every correction, with the box it writes on the solver report
// (or none), one row each.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ppd_fixture.h"
#include "qor/ppd.h"
#include "support/alloc_fail.h"

namespace {

using qor_test::info_box;
using qor_test::SettingsTest;
using Records = std::vector<std::string>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const Records kMaxitBox = info_box({{"  Illegal value of \"Maximum Iterations\"  ",
                                     "  \"Maximum Iterations\" can not be negative."},
                                    {"  \"Maximum Iterations\" IS reset to =>    50"}});
const Records kXprmBox = info_box({{"  Illegal value of XPRM: XPRM reset to zero. "}});
const Records kMatrix2Box =
    info_box({{"  Illegal value of \"Unstructured LU Factorizations\"",
               "  \"Unstructured LU Factorizations\"",
               "  must be greater than \"Maximum Iterations\" if ",
               "  \"Eliminate Small Nonzeros\" is active AND rigorous ",
               "  factorization is used.                           "},
              {"   \"Unstructured LU Factorizations\" IS reset to =>    51"}});
const Records kApproxBox =
    info_box({{"  \"Approximate factorization\" is set to \"Yes\": "},
              {"   \"Unstructured LU Factorizations\" IS reset to =>     1"}});

// The box of a step or size that must be positive, put back to its start value.
Records positive_box(const std::string& name, const std::string& value) {
  return info_box({{"  \"" + name + "\"", "  must be greater than zero."},
                   {"  It IS reset to => " + value}});
}
const Records kStep0Box = positive_box("Creep Step Size", " 1.000E-01");
const Records kEpsBox = positive_box("Numerical Derivative Perturbation", " 1.000E-06");
const Records kRadiusBox = positive_box("Trust Region Radius", " 1.000E+20");
const Records kTrsizeBox = positive_box("Trust Region Size", " 1.000E-01");

class ParChk : public SettingsTest {};

TEST_F(ParChk, Corrections) {
  struct Case {
    const char* what;
    bool lrun;
    std::function<void()> given;
    std::function<void()> expect;
    Records box;
  };
  const Case cases[] = {
      {"no elimination clears the drop tolerance", false,
       [] { OPTAPX.IELIM = 0; OPTDRP.XPRM = 1e-8; QORHSL.DRPTOL = 1e-8; },
       [] { EXPECT_EQ(OPTDRP.XPRM, 0.0); EXPECT_EQ(QORHSL.DRPTOL, 0.0); }, {}},
      {"elimination with a zero tolerance", false,
       [] { OPTAPX.IELIM = 1; OPTDRP.XPRM = 0.0; OPTQPC.LUSPED = 2; },
       [] {
         EXPECT_EQ(OPTDRP.XPRM, 1e-20);
         EXPECT_EQ(QORHSL.DRPTOL, 1e-20);
         EXPECT_EQ(OPTQPC.LUSPED, 1);
       },
       {}},
      {"elimination with a NaN tolerance", false,
       [] { OPTAPX.IELIM = 1; OPTDRP.XPRM = kNaN; },
       [] { EXPECT_EQ(OPTDRP.XPRM, 1e-20); EXPECT_EQ(QORHSL.DRPTOL, 1e-20); }, {}},
      {"elimination keeps a positive tolerance, which reaches the factorisation", false,
       [] { OPTAPX.IELIM = 1; OPTDRP.XPRM = 1e-12; QORHSL.DRPTOL = 0.0; OPTQPC.LUSPED = 2; },
       [] {
         EXPECT_EQ(OPTDRP.XPRM, 1e-12);
         EXPECT_EQ(QORHSL.DRPTOL, 1e-12);
         EXPECT_EQ(OPTQPC.LUSPED, 1);
       },
       {}},
      {"no elimination leaves the speed", false, [] { OPTAPX.IELIM = 0; OPTQPC.LUSPED = 2; },
       [] { EXPECT_EQ(OPTQPC.LUSPED, 2); }, {}},
      {"negative iteration limit", false, [] { QORPM3.MAXIT = -3; },
       [] { EXPECT_EQ(QORPM3.MAXIT, 50); }, kMaxitBox},
      {"zero iteration limit stays", false, [] { QORPM3.MAXIT = 0; },
       [] { EXPECT_EQ(QORPM3.MAXIT, 0); }, {}},
      {"negative drop tolerance outside the two switch values", false,
       [] { OPTAPX.IELIM = 2; OPTDRP.XPRM = -1.0; QORHSL.DRPTOL = 5.0; },
       [] { EXPECT_EQ(OPTDRP.XPRM, 0.0); EXPECT_EQ(QORHSL.DRPTOL, 0.0); }, kXprmBox},
      {"rigorous factorisation with dropping", false,
       [] { OPTAPX.IELIM = 1; QORPM3.MAXIT = 50; QORQPP.MATRIX2 = 20; OPTAPX.UPDGRW = 0.0; },
       [] { EXPECT_EQ(QORQPP.MATRIX2, 51); }, kMatrix2Box},
      {"more factorisations than iterations already", false,
       [] { OPTAPX.IELIM = 1; QORPM3.MAXIT = 50; QORQPP.MATRIX2 = 51; },
       [] { EXPECT_EQ(QORQPP.MATRIX2, 51); }, {}},
      {"approximate factorisation at a solve start", true,
       [] { OPTAPX.IELIM = 1; QORPM3.MAXIT = 50; QORQPP.MATRIX2 = 20; OPTAPX.UPDGRW = 1000.0; },
       [] { EXPECT_EQ(QORQPP.MATRIX2, 1); }, kApproxBox},
      {"approximate factorisation after a file", false,
       [] { QORQPP.MATRIX2 = 20; OPTAPX.UPDGRW = 1000.0; },
       [] { EXPECT_EQ(QORQPP.MATRIX2, 20); }, {}},
      {"creep and trust region off after a file", false,
       [] {
         OPTCRP.ICREEP = 0; QORHSL.ITRMOD = 0;
         OPTCRP.CITR = 7; OPTCRP.STEP0 = 0.3; QORHSL.NTRFIX = 4; QORHSL.TRSIZE = 0.2;
       },
       [] {
         EXPECT_EQ(OPTCRP.CITR, 7); EXPECT_EQ(OPTCRP.STEP0, 0.3);
         EXPECT_EQ(QORHSL.NTRFIX, 4); EXPECT_EQ(QORHSL.TRSIZE, 0.2);
       },
       {}},
      {"creep and trust region off at a solve start", true,
       [] {
         OPTCRP.ICREEP = 0; QORHSL.ITRMOD = 0;
         OPTCRP.CITR = 7; OPTCRP.STEP0 = 0.3; QORHSL.NTRFIX = 4; QORHSL.TRSIZE = 0.2;
       },
       [] {
         EXPECT_EQ(OPTCRP.CITR, 0); EXPECT_EQ(OPTCRP.STEP0, 1.0);
         EXPECT_EQ(QORHSL.NTRFIX, 0); EXPECT_EQ(QORHSL.TRSIZE, 1.0);
       },
       {}},
      {"creep and trust region on at a solve start", true,
       [] {
         OPTCRP.ICREEP = 1; QORHSL.ITRMOD = 1;
         OPTCRP.CITR = 7; OPTCRP.STEP0 = 0.3; QORHSL.NTRFIX = 4; QORHSL.TRSIZE = 0.2;
       },
       [] {
         EXPECT_EQ(OPTCRP.CITR, 7); EXPECT_EQ(OPTCRP.STEP0, 0.3);
         EXPECT_EQ(QORHSL.NTRFIX, 4); EXPECT_EQ(QORHSL.TRSIZE, 0.2);
       },
       {}},
      {"a creep step that underflowed to zero in a file", false, [] { OPTCRP.STEP0 = 0.0; },
       [] { EXPECT_EQ(OPTCRP.STEP0, 0.1); }, kStep0Box},
      {"a negative zero perturbation", false, [] { QORPM3.EPS = -0.0; },
       [] { EXPECT_EQ(QORPM3.EPS, 1e-6); }, kEpsBox},
      {"a NaN trust region radius", false, [] { OPTCNV.RADIUS = kNaN; },
       [] { EXPECT_EQ(OPTCNV.RADIUS, 1e20); }, kRadiusBox},
      {"a negative trust region size after a file", false,
       [] { QORHSL.ITRMOD = 0; QORHSL.TRSIZE = -0.5; },
       [] { EXPECT_EQ(QORHSL.TRSIZE, 0.1); }, kTrsizeBox},
      {"a zero trust region size with trust mode off at a solve start", true,
       [] { QORHSL.ITRMOD = 0; QORHSL.TRSIZE = 0.0; },
       [] { EXPECT_EQ(QORHSL.TRSIZE, 1.0); }, {}},
      {"a small positive step stays", false, [] { OPTCRP.STEP0 = 1e-300; },
       [] { EXPECT_EQ(OPTCRP.STEP0, 1e-300); }, {}},
      {"zero tolerances stay", false,
       [] { OPTCNV.ACCRES = 0.0; OPTCNV.ACCOBJ = 0.0; OPTQPC.SYSTOL = 0.0; },
       [] {
         EXPECT_EQ(OPTCNV.ACCRES, 0.0); EXPECT_EQ(OPTCNV.ACCOBJ, 0.0);
         EXPECT_EQ(OPTQPC.SYSTOL, 0.0);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    defaults();
    c.given();
    const int64_t lrun = qor::logical(c.lrun);
    QOR_PARCHK(&lrun);
    c.expect();
    EXPECT_EQ(new_records(kOut), c.box);
    EXPECT_TRUE(buffer_is_free());
  }
}

// Several corrections in one call: each box follows the other, in rule
// order; the positive steps and sizes are put back after every other rule,
// in the order of their keywords.
TEST_F(ParChk, BoxesInRuleOrder) {
  struct Case {
    const char* what;
    std::function<void()> given;
    std::vector<const Records*> boxes;
  } cases[] = {
      {"iteration limit and factorisations",
       [] { QORPM3.MAXIT = -3; OPTAPX.IELIM = 1; QORQPP.MATRIX2 = 10; },
       {&kMaxitBox, &kMatrix2Box}},
      {"iteration limit, step and perturbation",
       [] { QORPM3.MAXIT = -3; OPTCRP.STEP0 = 0.0; QORPM3.EPS = 0.0; },
       {&kMaxitBox, &kEpsBox, &kStep0Box}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    defaults();
    c.given();
    const int64_t lrun = qor::logical(false);
    QOR_PARCHK(&lrun);
    Records want;
    for (const Records* b : c.boxes) want.insert(want.end(), b->begin(), b->end());
    EXPECT_EQ(new_records(kOut), want);
  }
}

// Memory running out while a box is composed: the correction stands, the
// box is lost (the guard's line goes to the error channel), and the next
// call writes its boxes.
TEST_F(ParChk, OutOfMemoryKeepsTheCorrections) {
  const int64_t lrun = qor::logical(false);
  int64_t failures = 0;
  for (int64_t k = 1;; ++k) {
    defaults();
    QORPM3.MAXIT = -3;
    OPTCRP.STEP0 = 0.0;
    bool fired = false;
    {
      qor::test::FailAllocation fail(k);
      QOR_PARCHK(&lrun);
      fired = fail.fired();
    }
    if (!fired) break;
    SCOPED_TRACE("allocation " + std::to_string(k));
    EXPECT_EQ(QORPM3.MAXIT, 50);
    new_records(kOut);
    QORPM3.MAXIT = -3;
    OPTCRP.STEP0 = 0.0;
    QOR_PARCHK(&lrun);
    Records want = kMaxitBox;
    want.insert(want.end(), kStep0Box.begin(), kStep0Box.end());
    EXPECT_EQ(new_records(kOut), want);
    ++failures;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
