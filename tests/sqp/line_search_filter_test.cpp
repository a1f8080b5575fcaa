// The line search with the filter on, over whole line searches of several
// iterations: the test plays the host and answers each trial point with a
// scripted (violation, objective) pair, so the filter's verdicts, its store
// across iterations and the scaling of its violation limits in iteration 0
// show in the trials asked for and in the store left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/line_search.h"
#include "runtime/message_fixture.h"
#include "sqp/sqp_state.h"
#include "support/named_constants.h"

namespace {

constexpr int64_t kDescLen = 65;

// One variable with one equation and far bounds; the host's answer to each
// trial is the next (equation residual, objective) of the script.
class LineSearchFilter : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = std::make_unique<Saved>(
        Saved{QORMDL, QORUTB, OPTJAC, OPTCRP, OPTAPX, QORLSA, QOR_QOROB1, QORCON, QORFLTR});
    qor::test::set_named_constants();
    OPTCRP.JSTEP = 0;
    OPTCRP.CITR = 0;
    OPTAPX.RATTOL = 0.0;
    QORLSA.LSALG = 3;
    QOR_QOROB1.IOBSNS = 1;
    QORPM3.MAXIT = 50;
    QORMDL.NMOD = QORMDL.NORD = 1;
    QORMDL.MODIDX[0] = 1;
    qor::Text(QORMDL.UNAME[0], 32) = std::string_view("FLASH");
    QORUTB.IEPTR[0] = 1;
    QORUTB.IEPTR[1] = 2;
    // Shifted pair ((3/4) theta, phi - theta/2); no switching case (the
    // slope is 0); sufficient reduction: theta <= (3/4) theta0 or
    // phi <= phi0 - theta0/2.
    QORFLTR = QORFLTR_block{};
    QORFLTR.GAMMAT = 0.25;
    QORFLTR.GAMMAF = 0.5;
    QORFLTR.DELTA = 1.0;
    QORFLTR.STHETA = 1.0;
    QORFLTR.SPHI = 2.0;
    QORFLTR.ETAPHI = 0.25;
    QORFLTR.MAXVLN = 100.0;
    QORFLTR.MINVLN = 1e-3;
    QORFLTR.LFILTR = 1;
    qor::sqp::reset_state();
  }
  void TearDown() override {
    qor::sqp::reset_state();
    QORMDL = saved_->mdl;
    QORUTB = saved_->utb;
    OPTJAC = saved_->jac;
    OPTCRP = saved_->crp;
    OPTAPX = saved_->apx;
    QORLSA = saved_->lsa;
    QOR_QOROB1 = saved_->ob1;
    QORCON = saved_->con;
    QORFLTR = saved_->fltr;
    MessageChannels::TearDown();
  }

  // A line search of iteration `it` from the point x with residual c0 and
  // objective f0 along the Newton step of the equation (slope 1), answered
  // from `script`.  Returns the step lengths of the trials.
  std::vector<double> line_search(int64_t it, double c0, double f0,
                                  const std::vector<std::pair<double, double>>& script) {
    iter = it;
    iflag = 3;
    info = 0;
    const double step = -c0;
    d = {step};
    resid = {c0, x[0] + 100.0, 100.0 - x[0]};
    dres = {step, step, -step};
    fobj = f0;
    std::vector<double> alphas;
    call();
    for (size_t k = 0; iflag == -25 && k < script.size(); ++k) {
      alphas.push_back((x[0] - xold[0]) / d[0]);
      resid[0] = script[k].first;
      fobj = script[k].second;
      iflag = 5;
      call();
    }
    EXPECT_NE(iflag, -25) << "the script ran out";
    return alphas;
  }

  static const qor::sqp::FilterStore& store() { return qor::sqp::state().line_search.filter; }
  static std::vector<std::pair<double, double>> entries() {
    std::vector<std::pair<double, double>> e;
    for (int64_t k = 0; k < store().count; ++k) e.emplace_back(store().theta[k], store().phi[k]);
    return e;
  }

  void call() {
    QORLSS(&n, &m, &ncon, &nobj, &nconn, &iconn, &nlb, &nub, &ilb, &iub, x.data(), xold.data(),
           xbest.data(), bl.data(), bu.data(), xscale.data(), d.data(), alam.data(), &nfeval, &fobj,
           &gtd, edesc.data(), resid.data(), resold.data(), resbst.data(), dres.data(), &objm,
           &resm, &alpha, &merit, &itbest, &iter, &dls, &info, &lsvar, ieusr.data(), &iflag,
           gobj.data(), kDescLen);
  }

  int64_t n = 1, m = 1, ncon = 3, nobj = 1, nconn = 0, iconn = 0, nlb = 1, nub = 1;
  int64_t ilb = 1, iub = 1;
  std::vector<double> x{1.0}, xold{0.0}, xbest{0.0}, bl{-100.0}, bu{100.0}, xscale{1.0}, d{0.0};
  std::vector<double> alam{1.0, 1.0, 1.0}, gobj{0.0};
  std::vector<double> resid, resold{0, 0, 0}, resbst{0, 0, 0}, dres;
  std::vector<int64_t> ieusr{1};
  std::string edesc = std::string(kDescLen, ' ');
  double fobj = 0, gtd = 0, objm = 1.0, resm = 5.0, alpha = -1, merit = 0;
  int64_t nfeval = 0, itbest = -1, iter = 0, dls = 0, info = 0, lsvar = 0, iflag = 3;

 private:
  struct Saved {
    QORMDL_block mdl;
    QORUTB_block utb;
    OPTJAC_block jac;
    OPTCRP_block crp;
    OPTAPX_block apx;
    QORLSA_block lsa;
    QOR_QOROB1_block ob1;
    QORCON_block con;
    QORFLTR_block fltr;
  };
  std::unique_ptr<Saved> saved_;
};

using Entries = std::vector<std::pair<double, double>>;

TEST_F(LineSearchFilter, StoreGrowsPastItsFirstRoomAndKeepsItsEntries) {
  // Sized at iteration 0 for an iteration limit of 1 (two entries); the
  // limit raised afterwards lets the run go on, so iteration 2 adds a third
  // entry to a full store.
  QORPM3.MAXIT = 1;
  EXPECT_EQ(line_search(0, 1.0, 10.0, {{0.5, 10.0}}).size(), 1u);
  ASSERT_EQ(store().capacity, 2);
  QORPM3.MAXIT = 50;
  EXPECT_EQ(line_search(1, 0.5, 10.0, {{0.25, 10.0}}).size(), 1u);
  EXPECT_EQ(line_search(2, 0.25, 10.0, {{0.125, 10.0}}).size(), 1u);
  EXPECT_EQ(info, 0);
  EXPECT_GE(store().capacity, 3);
  EXPECT_EQ(entries(), (Entries{{0.09375, 9.9375}, {0.1875, 9.875}, {0.375, 9.75}}));

  // The entries judge the next trials: the first is dominated by entry 1,
  // the cut one is accepted and its pair joins in front.
  const std::vector<double> alphas = line_search(3, 0.125, 10.0, {{0.2, 10.0}, {0.0625, 10.0}});
  ASSERT_EQ(alphas.size(), 2u);
  EXPECT_LE(alphas[1], 0.6);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(entries(),
            (Entries{{0.046875, 9.96875}, {0.09375, 9.9375}, {0.1875, 9.875}, {0.375, 9.75}}));
}

TEST_F(LineSearchFilter, IterationLimitZeroStillHoldsTheFirstEntry) {
  // Room for one entry; iteration 0 is the last one, whose accepted step
  // gives the store back.
  QORPM3.MAXIT = 0;
  EXPECT_EQ(line_search(0, 1.0, 10.0, {{0.5, 10.0}}).size(), 1u);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(store().theta, nullptr);
}

TEST_F(LineSearchFilter, ViolationLimitsCompoundOverTheTrialsOfIterationZero) {
  // Every trial has violation 3 and objective 9 from a base pair (1, 10).
  // The first trial makes the limit 0.5 * 3 = 1.5 and is rejected by it;
  // the second makes it 4.5 and passes, accepted by its objective.  Scaled
  // once by the base violation the limit would stay 0.5 and reject all.
  QORFLTR.MAXVLN = 0.5;
  QORFLTR.MINVLN = 0.25;
  EXPECT_EQ(line_search(0, 1.0, 10.0, {{3.0, 9.0}, {3.0, 9.0}}).size(), 2u);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(QORFLTR.MAXVLN, 4.5);
  EXPECT_EQ(QORFLTR.MINVLN, 2.25);
  EXPECT_EQ(entries(), (Entries{{2.25, 7.5}}));

  // From iteration 1 on the limits stay: a violation of 5 is at or above
  // 4.5 at every trial, and the watchdog takes the last one.
  const std::vector<double> alphas = line_search(
      1, 3.0, 9.0, {{5.0, 0.0}, {5.0, 0.0}, {5.0, 0.0}, {5.0, 0.0}, {5.0, 0.0}, {5.0, 0.0}});
  EXPECT_EQ(alphas.size(), 6u);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(QORFLTR.MAXVLN, 4.5);
  EXPECT_EQ(QORFLTR.MINVLN, 2.25);
  EXPECT_EQ(entries(), (Entries{{2.25, 7.5}})) << "rejected trials leave the store";
}

TEST_F(LineSearchFilter, TrialThatIsNotANumberIsRejectedAndNeverJoinsTheStore) {
  // A stored pair that is not a number would end every later scan at
  // once: each trial after it would pass the filter.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::pair<double, double> trial;  // (residual, objective) of the first trial
  };
  const Case cases[] = {
      {"violation not a number, objective far lower", {kNaN, 0.0}},
      {"objective not a number, violation reduced", {0.25, kNaN}},
      {"both not a number", {kNaN, kNaN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    EXPECT_EQ(line_search(0, 1.0, 10.0, {{0.5, 10.0}}).size(), 1u);
    ASSERT_EQ(entries(), (Entries{{0.375, 9.75}}));
    // The second trial is cut to at most 0.6 and accepted by the filter.
    const std::vector<double> alphas = line_search(1, 0.5, 10.0, {c.trial, {0.25, 10.0}});
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_EQ(alphas[0], 1.0);
    EXPECT_LE(alphas[1], 0.6 + 1e-12);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(entries(), (Entries{{0.1875, 9.875}, {0.375, 9.75}}));
    for (const auto& [theta, phi] : entries()) {
      EXPECT_FALSE(std::isnan(theta));
      EXPECT_FALSE(std::isnan(phi));
    }
  }
}

TEST_F(LineSearchFilter, TrialsThatAreNotNumbersAreCutUntilANumberComesBack) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(line_search(0, 1.0, 10.0, {{0.5, 10.0}}).size(), 1u);
  // The first cut gives 0.6, the next the smallest cut: never the same
  // trial point twice.
  const std::vector<double> alphas =
      line_search(1, 0.5, 10.0, {{kNaN, 10.0}, {0.5, kNaN}, {0.25, 10.0}});
  ASSERT_EQ(alphas.size(), 3u);
  EXPECT_EQ(alphas[0], 1.0);
  EXPECT_NEAR(alphas[1], 0.6, 1e-12);
  EXPECT_NEAR(alphas[2], 0.06, 1e-12);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(entries(), (Entries{{0.1875, 9.875}, {0.375, 9.75}}));
}

}  // namespace
