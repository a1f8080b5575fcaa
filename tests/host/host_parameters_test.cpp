// The host's parameter arrays: which option word each element reaches and
// in which range, the dependent rows, the invalid-value texts, and the two
// sizing factors.
#include "host/host_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/host_fixture.h"

namespace {

using qor_test::HostTest;
using qor_test::Iparm;
using qor_test::neutral_iparm;
using qor_test::neutral_rparm;
using qor_test::Rparm;

using Lines = std::vector<std::string>;

const Lines kIntegerText = {
    "     *** ERROR - Invalid QOR integer parameter value was",
    "                 entered through the MORVEX kernel. Check",
    "                 validity and resubmit the problem",
};
const Lines kRealText = {
    "     *** ERROR - Invalid QOR real parameter value was",
    "                 entered through the MORVEX kernel. Check",
    "                 validity and resubmit the problem",
};

Lines repeated(const Lines& text, int times) {
  Lines r;
  for (int k = 0; k < times; ++k) r.insert(r.end(), text.begin(), text.end());
  return r;
}

class HostParameters : public HostTest {
 protected:
  void apply() { qor::host::apply_host_parameters(iparm.data(), rparm.data()); }
  int64_t& ip(int k) { return iparm[k - 1]; }
  double& rp(int k) { return rparm[k - 1]; }

  Iparm iparm = neutral_iparm();
  Rparm rparm = neutral_rparm();
};

// Each IPARM element reaches its own option word (and the sizing copy,
// where there is one) with a value in its range, and leaves it with one
// just outside.
TEST_F(HostParameters, EachIntegerElementReachesItsWordWithinItsRange) {
  struct Row {
    int element;
    int64_t* word;
    int64_t accepted, refused;
    int64_t* copy = nullptr;
  };
  const Row rows[] = {
      {1, &QORPM3.MAXIT, 77, 0},    {2, &OPTCRP.ICREEP, 1, 2},
      {4, &QORPM3.MINIT, 3, -2},    {5, &OPTSRM.ISTEP, 3, 4},
      {6, &QORLSA.LSALG, 4, 5},     {7, &OPTQPC.LUSPED, 2, 0},
      {8, &OPTAPX.IELIM, 1, 2},     {9, &QORCAS.JACSAV, 1, 2},
      {10, &QORSCREEN.SCR, 0, 2},   {11, &QORPM3.NU1, 33, -2, &QORPM3.MP},
      {12, &OPTQPC.MATRIX1, 7, -2}, {13, &QORHSL.LUWSF, 1, -2},
      {14, &QORPM3.LA05FC, 0, -2},  {15, &QORHSL.PIVCOL, 4, -2},
      {16, &OPTSCL.ISCFLG, 0, 2},   {18, &QORPRT.LUPRT, 1, 2},
      {19, &QORQPP.JPRINT, 1, 2},   {20, &OPTADV.IADVCM, 5, 6},
      {21, &OPTADV.ADVITR, 0, -2},  {25, &QORPM3.NU2, 9, -2, &QORPM3.KM},
      {26, &OPTACT.IMIFH, 1, 2},    {27, &OPTACT.MIFATT, 0, -2},
      {28, &QORPRT.LUSTRA, 2, 3},   {30, &QORHSL.MINBLK, 5, 0},
      {31, &QORPRT.LUSING, 3, 4},   {32, &OPTACT.IDEPDG, 0, 3},
      {33, &QORHSL.ITRMOD, 1, 2},   {34, &QORHSL.NTRFIX, 0, -2},
      {35, &QORHSL.NTRRMP, 7, -2},  {36, &OPTACT.ISVSET, 1, 2},
      {37, &OPTACT.ISETF, 1, 2},    {38, &OPTACT.IOPSET, 1, 2},
      {39, &OPTACT.INFRPL, 2, 3},   {40, &QORHSL.ICNT10, 0, 2},
      {41, &QORHSL.ICNT11, 0, 2},   {42, &QORFLTR.LFILTR, 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("IPARM(" + std::to_string(row.element) + ")");
    defaults();
    const int64_t before = *row.word;
    ASSERT_NE(before, row.accepted) << "the accepted value must differ from the default";
    iparm = neutral_iparm();
    ip(row.element) = row.refused;
    apply();
    EXPECT_EQ(*row.word, before);
    iparm = neutral_iparm();
    ip(row.element) = row.accepted;
    if (row.copy != nullptr) *row.copy = -7;
    apply();
    EXPECT_EQ(*row.word, row.accepted);
    if (row.copy != nullptr) {
      EXPECT_EQ(*row.copy, row.accepted);
    }
  }
  EXPECT_TRUE(console().empty());
}

TEST_F(HostParameters, EachRealElementReachesItsWordWithinItsRange) {
  struct Row {
    int element;
    double* word;
    double accepted, refused;
  };
  const Row rows[] = {
      {1, &OPTCNV.ACCRES, 1e-3, -0.5},
      {2, &OPTCNV.ACCOBJ, 0.0, -1e-9},
      {4, &OPTDRP.XPRM, 1e-12, 0.0},
      {5, &QORPRT.LUATHR, 1.0, 0.9},
      {6, &OPTADV.ADVOBJ, 2e-4, -1e-3},
      {7, &OPTADV.ADVRES, 3e-4, -1e-3},
      {8, &QORHES.HESVAL, 1e-9, 3.0},
      {8, &QORHES.HESVAL, 2.0, 9e-10},
      {9, &OPTQPC.SYSTOL, 1e-8, -1e-8},
      {10, &OPTACT.TOLMIF, 0.25, -1.5},
      {11, &QORHSL.DNSSW, 1.0, 1.5},
      {12, &QORHSL.PIVTHR, 0.0, -0.1},
      {13, &QORHSL.PIVZER, 0.5, 2.0},
      {14, &QORHSL.TRSIZE, 1e-6, 9e-7},
      {15, &QORFLTR.GAMMAT, 1.0, 1.01},
      {16, &QORFLTR.GAMMAF, 0.3, -0.3},
      {17, &QORFLTR.DELTA, 1e-6, 5e-7},
      {18, &QORFLTR.STHETA, 1.0, 0.99},
      {19, &QORFLTR.SPHI, 2.5, 0.5},
      {20, &QORFLTR.ETAPHI, 0.5, 0.6},
      {21, &QORFLTR.MAXVLN, 1e4, 0.0},
      {22, &QORFLTR.MINVLN, 1e-6, 1e-7},
      {5, &QORPRT.LUATHR, 3.0, -std::numeric_limits<double>::infinity()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("RPARM(" + std::to_string(row.element) + ") = " + std::to_string(row.accepted));
    defaults();
    QORFLTR = QORFLTR_block{};
    *row.word = 0.125;  // a start value that no row accepts or refuses here
    rparm = neutral_rparm();
    rp(row.element) = row.refused;
    apply();
    EXPECT_EQ(*row.word, 0.125);
    rparm = neutral_rparm();
    rp(row.element) = row.accepted;
    apply();
    EXPECT_EQ(*row.word, row.accepted);
  }
  EXPECT_TRUE(console().empty());
}

// The arrays a host passes to leave the settings alone change no word.
TEST_F(HostParameters, NeutralArraysChangeNothing) {
  QORFLTR = QORFLTR_block{1, 2, 3, 4, 5, 0.25, 7, 8, 1};
  auto snapshot = [] {
    std::vector<unsigned char> s;
    auto add = [&s](const auto& block) {
      const auto* p = reinterpret_cast<const unsigned char*>(&block);
      s.insert(s.end(), p, p + sizeof block);
    };
    add(QORPM3), add(OPTCRP), add(OPTSRM), add(QORLSA), add(OPTQPC), add(OPTAPX), add(QORCAS);
    add(QORSCREEN), add(QORHSL), add(OPTSCL), add(QORPRT), add(QORQPP), add(OPTADV);
    add(OPTACT), add(QOROPX), add(QORFLTR), add(OPTCNV), add(OPTDRP), add(QORHES);
    return s;
  };
  const std::vector<unsigned char> before = snapshot();
  apply();
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(console().empty());
}

TEST_F(HostParameters, DependentRowsAndInvalidValues) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<std::pair<int, int64_t>> ints;
    std::vector<std::pair<int, double>> reals;
    int64_t creep_before;  // Creep Mode before the pass
    int64_t* word;         // the word looked at (integer) ...
    double* real;          // ... or (real)
    double expect;
    Lines text;
  };
  const Case cases[] = {
      {"iteration limit 0 is ignored", {{1, 0}}, {}, 0, &QORPM3.MAXIT, nullptr, 50, {}},
      {"iteration limit at the limit",
       {{1, 99999999}},
       {},
       0,
       &QORPM3.MAXIT,
       nullptr,
       50,
       kIntegerText},
      {"iteration limit below the limit",
       {{1, 99999998}},
       {},
       0,
       &QORPM3.MAXIT,
       nullptr,
       99999998,
       {}},
      {"creep on with 7 iterations", {{2, 1}, {3, 7}}, {}, 0, &OPTCRP.CITR, nullptr, 7, {}},
      {"creep off keeps the count", {{2, 0}, {3, 7}}, {}, 1, &OPTCRP.CITR, nullptr, 10, {}},
      {"bad creep mode, creep was off", {{2, 5}, {3, 9}}, {}, 0, &OPTCRP.CITR, nullptr, 10, {}},
      {"bad creep mode, creep was on", {{2, 5}, {3, 9}}, {}, 1, &OPTCRP.CITR, nullptr, 9, {}},
      {"conservative line search", {{22, -1}, {23, 0}}, {}, 0, &OPTCRP.JSTEP, nullptr, -5, {}},
      {"line search sign 0", {{22, 0}, {23, 4}}, {}, 0, &OPTCRP.JSTEP, nullptr, 0, {}},
      {"line search sign 2 is ignored", {{22, 2}, {23, 4}}, {}, 0, &OPTCRP.JSTEP, nullptr, 3, {}},
      {"aggressive line search", {{22, 1}, {23, 3}}, {}, 0, &OPTCRP.JSTEP, nullptr, 3, {}},
      {"negative count, negative sign", {{22, -1}, {23, -7}}, {}, 0, &OPTCRP.JSTEP, nullptr, 7, {}},
      {"invalid count counts as none",
       {{22, -1}, {23, 99999999}},
       {},
       0,
       &OPTCRP.JSTEP,
       nullptr,
       -5,
       kIntegerText},
      {"huge count", {{22, 1}, {23, 99999998}}, {}, 0, &OPTCRP.JSTEP, nullptr, 99999998, {}},
      {"QP iteration parameter 0", {{24, 0}}, {}, 0, nullptr, &OPTQPC.QPITPA, 10.0, {}},
      {"QP iteration parameter 11", {{24, 11}}, {}, 0, nullptr, &OPTQPC.QPITPA, 10.0, {}},
      {"QP iteration parameter 4", {{24, 4}}, {}, 0, nullptr, &OPTQPC.QPITPA, 4.0, {}},
      {"any print frequency", {{17, -3}}, {}, 0, &QORPM3.IPRINT, nullptr, -3, {}},
      {"block triangularization on", {{29, 1}}, {}, 0, &QOROPX.LUBTF, nullptr, -1, {}},
      {"block triangularization 2", {{29, 2}}, {}, 0, &QOROPX.LUBTF, nullptr, 0, {}},
      {"creep step, creep set on", {{2, 1}}, {{3, 0.5}}, 0, nullptr, &OPTCRP.STEP0, 0.5, {}},
      {"creep step, creep set off", {{2, 0}}, {{3, 0.5}}, 1, nullptr, &OPTCRP.STEP0, 0.1, {}},
      {"creep step, creep already on", {}, {{3, 0.5}}, 1, nullptr, &OPTCRP.STEP0, 0.5, {}},
      {"creep step 0", {{2, 1}}, {{3, 0.0}}, 0, nullptr, &OPTCRP.STEP0, 0.1, {}},
      {"NaN", {}, {{1, nan}}, 0, nullptr, &OPTCNV.ACCRES, 1e-6, kRealText},
      {"two NaN",
       {},
       {{1, nan}, {9, -nan}},
       0,
       nullptr,
       &OPTCNV.ACCRES,
       1e-6,
       repeated(kRealText, 2)},
      {"1e34", {}, {{2, 1e34}}, 0, nullptr, &OPTCNV.ACCOBJ, 1e-6, kRealText},
      {"below 1e34", {}, {{2, 9.9e33}}, 0, nullptr, &OPTCNV.ACCOBJ, 9.9e33, {}},
      {"infinity",
       {},
       {{2, std::numeric_limits<double>::infinity()}},
       0,
       nullptr,
       &OPTCNV.ACCOBJ,
       1e-6,
       kRealText},
      {"integer texts come first",
       {{5, 99999999}},
       {{2, nan}},
       0,
       &OPTSRM.ISTEP,
       nullptr,
       1,
       {kIntegerText[0], kIntegerText[1], kIntegerText[2], kRealText[0], kRealText[1],
        kRealText[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    defaults();
    OPTCRP.ICREEP = c.creep_before;
    OPTCRP.JSTEP = 3;
    QOROPX.LUBTF = 0;
    iparm = neutral_iparm();
    rparm = neutral_rparm();
    for (const auto& [k, v] : c.ints) ip(k) = v;
    for (const auto& [k, v] : c.reals) rp(k) = v;
    apply();
    const double got = c.word != nullptr ? static_cast<double>(*c.word) : *c.real;
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(console(), c.text);
  }

  // The product of sign and count never overflows.
  struct Extreme {
    int64_t sign, count, expect;
  };
  for (const Extreme& e : {Extreme{-1, kMin, kMax}, Extreme{1, kMin, kMin}}) {
    iparm = neutral_iparm();
    ip(22) = e.sign;
    ip(23) = e.count;
    apply();
    EXPECT_EQ(OPTCRP.JSTEP, e.expect) << e.sign;
  }
}

// Before the sizing, IPARM(13) and IPARM(14) set the two work-space factors
// only from 2 on.
TEST_F(HostParameters, SizingFactorsTakeTwoAndAbove) {
  struct Case {
    int64_t luwsf_element, la05fc_element;
    int64_t luwsf, la05fc;
  };
  const Case cases[] = {
      {-1, -1, 6, 2}, {0, 0, 6, 2}, {1, 1, 6, 2}, {2, 3, 2, 3}, {9, 7, 9, 7},
  };
  for (const Case& c : cases) {
    defaults();
    iparm = neutral_iparm();
    ip(13) = c.luwsf_element;
    ip(14) = c.la05fc_element;
    qor::host::apply_sizing_factors(iparm.data());
    EXPECT_EQ(QORHSL.LUWSF, c.luwsf) << c.luwsf_element;
    EXPECT_EQ(QORPM3.LA05FC, c.la05fc) << c.la05fc_element;
  }
}

}  // namespace
