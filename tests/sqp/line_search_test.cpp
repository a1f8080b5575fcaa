// The line search on the merit function: the test plays the host and
// answers every trial point of QORLSS from a small scripted model of one
// variable, so that each rule of the search (the merit test, the predicted
// ascent, the full step near the solution, the cuts, the watchdog, the
// filter's limit, the penalty factor, the Jacobian modes) shows in the
// trial points asked for and in the point accepted.
#include "qor/line_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "qor/blocks.h"
#include "qor/filter.h"
#include "runtime/message_fixture.h"
#include "sqp/sqp_state.h"
#include "support/armed_call.h"
#include "support/named_constants.h"

namespace {

using qor::fmt::D;
using qor::fmt::I;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kDescLen = 65;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The host's model: one variable x (host units), M equations c(x) and the
// objective f(x), each affine along the step unless the test says otherwise.
struct Model {
  std::function<double(double)> f = [](double) { return 0.0; };
  std::vector<std::function<double(double)>> c;
};

class LineSearch : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = std::make_unique<Saved>(
        Saved{QORMDL, QORUTB, OPTJAC, OPTCRP, OPTAPX, QORLSA, QOR_QOROB1, QORCON, QORFLTR, QORDBG});
    qor::test::set_named_constants();
    OPTCRP.JSTEP = 0;
    OPTCRP.CITR = 0;
    OPTCRP.STEP0 = 0.1;
    OPTAPX.RATTOL = 0.0;
    QORLSA.LSALG = 3;
    QOR_QOROB1.IOBSNS = 1;
    QORFLTR = QORFLTR_block{};
    QORPM3.MAXIT = 50;
    units({1}, {"FLASH"});
    qor::sqp::reset_state();
    one_equation(1.0, 1.0, 1.0);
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
    QORDBG = saved_->dbg;
    MessageChannels::TearDown();
  }

  // Units owning `counts` equations each, with their names.
  static void units(const std::vector<int64_t>& counts, const std::vector<std::string>& names) {
    QORMDL.NMOD = static_cast<int64_t>(counts.size());
    QORMDL.NORD = QORMDL.NMOD;
    int64_t first = 1;
    for (size_t k = 0; k < counts.size(); ++k) {
      QORUTB.IEPTR[k] = first;
      first += counts[k];
      QORMDL.MODIDX[k] = static_cast<int64_t>(k) + 1;
      qor::Text(QORMDL.UNAME[k], 32) = std::string_view(names[k]);
      OPTJAC.RATIO[k] = 1.0;
      OPTJAC.JACMOD[k] = 9;
    }
    QORUTB.IEPTR[counts.size()] = first;
  }

  // The base point x0 (scaled by s) with the equations c_i(x) = c0_i +
  // slope_i (x - x0) and the Newton step of the first, f = 0, multipliers 1
  // and bounds far away.
  void base(double x0, std::vector<double> c0, std::vector<double> slope, double step,
            double s = 1.0) {
    m = static_cast<int64_t>(c0.size());
    ncon = m + 2;
    xscale = {s};
    x = {x0 / s};
    d = {step / s};
    alam.assign(static_cast<size_t>(ncon), 1.0);
    resid.assign(static_cast<size_t>(ncon), 0.0);
    dres.assign(static_cast<size_t>(ncon), 0.0);
    if (resold.size() != static_cast<size_t>(ncon)) resold.assign(static_cast<size_t>(ncon), 0.0);
    if (resbst.size() != static_cast<size_t>(ncon)) resbst.assign(static_cast<size_t>(ncon), 0.0);
    model.c.clear();
    for (int64_t i = 0; i < m; ++i) {
      resid[i] = c0[i];
      dres[i] = slope[i] * step;
      const double ci = c0[i], si = slope[i];
      model.c.push_back([=](double xh) { return ci + si * (xh - x0); });
    }
    set_bounds(-100.0, 100.0);
    model.f = [](double) { return 0.0; };
    fobj = 0.0;
    gtd = 0.0;
    gobj = {0.0};
    ieusr.clear();
    for (int64_t i = 1; i <= m; ++i) ieusr.push_back(i);
    edesc = std::string(static_cast<size_t>(m * kDescLen), ' ');
  }
  // One equation c(x) = c0 + slope (x - x0), the full Newton step.
  void one_equation(double x0, double c0, double slope) { base(x0, {c0}, {slope}, -c0 / slope); }

  // Host bounds of the variable and the bound residuals of the point.
  void set_bounds(double lo, double up) {
    bl = {lo};
    bu = {up};
    const double xh = x[0] * xscale[0];
    resid[m] = xh - lo;
    resid[m + 1] = up - xh;
    dres[m] = d[0] * xscale[0];
    dres[m + 1] = -d[0] * xscale[0];
  }

  // The equations answer the trial at step alpha with c0 + r alpha dres
  // (r = 1: as the linearisation predicts).
  void trial_ratio(double r) {
    const double x0 = x[0] * xscale[0], step = d[0] * xscale[0];
    model.c.clear();
    for (int64_t i = 0; i < m; ++i) {
      const double ci = resid[i], di = dres[i];
      model.c.push_back([=](double xh) { return ci + r * di * (xh - x0) / step; });
    }
  }

  void call() {
    QORLSS(&n, &m, &ncon, &nobj, &nconn, &iconn, &nlb, &nub, &ilb, &iub, x.data(), xold.data(),
           xbest.data(), bl.data(), bu.data(), xscale.data(), d.data(), alam.data(), &nfeval, &fobj,
           &gtd, edesc.data(), resid.data(), resold.data(), resbst.data(), dres.data(), &objm,
           &resm, &alpha, &merit, &itbest, &iter, &dls, &info, &lsvar, ieusr.data(), &iflag,
           gobj.data(), kDescLen);
  }
  // A whole line search: every trial point answered from the model; the
  // step lengths asked for are kept.
  void run() {
    trials.clear();
    call();
    for (int k = 0; iflag == -25 && k < 40; ++k) {
      const double xh = x[0];
      trials.push_back((xh / xscale[0] - xold[0]) / d[0]);
      fobj = model.f(xh);
      for (int64_t i = 0; i < m; ++i) resid[i] = model.c[i](xh);
      iflag = 5;
      call();
    }
  }
  // The next iteration starts from the point accepted.
  void next_iteration(double r) {
    ++iter;
    iflag = 3;
    const double c0 = resid[0];
    const double xh = x[0] * xscale[0];
    base(xh, {c0}, {1.0}, -c0, xscale[0]);
    trial_ratio(r);
  }

  // The records written to a unit since the last look, without trailing blanks.
  std::vector<std::string> fresh(int64_t unit) {
    const std::vector<std::string> all = records(unit);
    size_t& seen = unit == kStd ? seen_std_ : seen_out_;
    std::vector<std::string> r;
    for (size_t k = seen; k < all.size(); ++k) r.push_back(rtrim(all[k]));
    seen = all.size();
    return r;
  }
  // Whether the lines `want` stand together in `got`.
  static bool contains(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    for (size_t k = 0; k + want.size() <= got.size(); ++k) {
      bool all = true;
      for (size_t j = 0; j < want.size() && all; ++j) all = got[k + j] == want[j];
      if (all) return true;
    }
    return false;
  }
  static bool has_line(const std::vector<std::string>& got, const std::string& line) {
    return contains(got, {line});
  }

  static qor::sqp::LineSearch& words() { return qor::sqp::state().line_search; }

  // Problem and the arguments of QORLSS.
  int64_t n = 1, m = 1, ncon = 3, nobj = 1, nconn = 0, iconn = 0, nlb = 1, nub = 1;
  int64_t ilb = 1, iub = 1;
  std::vector<double> x, xold{0.0}, xbest{0.0}, bl, bu, xscale, d, alam, gobj;
  std::vector<double> resid, resold, resbst, dres;
  std::vector<int64_t> ieusr;
  std::string edesc;
  double fobj = 0, gtd = 0, objm = 1.0, resm = 5.0, alpha = -1, merit = 0;
  int64_t nfeval = 0, itbest = -1, iter = 0, dls = 0, info = 0, lsvar = 0, iflag = 3;
  Model model;
  std::vector<double> trials;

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
    QORDBG_block dbg;
  };
  std::unique_ptr<Saved> saved_;
  size_t seen_std_ = 0, seen_out_ = 0;
};

// ---- acceptance ------------------------------------------------------------------

TEST_F(LineSearch, FirstTrialThatPassesBecomesTheReferencePoint) {
  // x = 3 in host units (scale 2), c = x - 1 = 2, f = x^2: the full step to
  // x = 1 and a merit decrease as predicted.
  base(3.0, {2.0}, {1.0}, -2.0, 2.0);
  model.f = [](double xh) { return xh * xh; };
  fobj = 9.0;
  gobj = {6.0 * 2.0};
  gtd = -12.0;  // slope of f along the (scaled) step
  run();

  ASSERT_EQ(trials.size(), 1u);
  EXPECT_EQ(trials[0], 1.0);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(iflag, 5);
  EXPECT_EQ(alpha, 1.0);
  EXPECT_EQ(nfeval, 1);
  EXPECT_EQ(itbest, 1) << "ITER + 1";
  EXPECT_DOUBLE_EQ(x[0], 0.5) << "the accepted point, scaled";
  EXPECT_DOUBLE_EQ(xbest[0], 0.5);
  EXPECT_DOUBLE_EQ(fobj, 1.0);
  EXPECT_EQ(resbst, resid) << "bound residuals of the trial included";
  EXPECT_DOUBLE_EQ(resid[1], 101.0) << "x - lower bound";
  EXPECT_DOUBLE_EQ(resid[2], 99.0);
  EXPECT_DOUBLE_EQ(xold[0], 1.5) << "the base point";
}

TEST_F(LineSearch, PredictedAscentIsAcceptedWithoutTest) {
  // The objective's slope makes the linearised merit rise; the trial is far
  // worse still, and is accepted all the same, with the filter too (whose
  // limit would reject it).
  for (int64_t filter : {0, 1}) {
    SCOPED_TRACE(filter);
    qor::sqp::reset_state();
    QORFLTR = QORFLTR_block{};
    QORFLTR.LFILTR = filter;
    one_equation(1.0, 1.0, 1.0);
    gtd = 50.0;
    model.c = {[](double) { return 40.0; }};
    itbest = -1;
    run();
    EXPECT_EQ(trials, std::vector<double>{1.0});
    EXPECT_EQ(info, 0);
    EXPECT_EQ(itbest, 0) << "no new reference point";
    EXPECT_EQ(resid[0], 40.0);
  }
}

TEST_F(LineSearch, FullStepNearTheSolutionWithinTheWatchdogWindow) {
  struct Case {
    const char* what;
    double resm, objm;
    size_t trials;
    bool nan = false;  // the trial's objective is not a number
  };
  const Case cases[] = {
      {"close: the failing trial is taken", 0.5, 0.05, 1},
      {"residual measure not below 1", 1.0, 0.05, 2},
      {"objective measure not below 0.1", 0.5, 0.1, 2},
      // Never taken: the line search ends on the value.
      {"close, but the trial is not a number", 0.5, 0.05, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    iter = 0;
    itbest = -1;
    resm = 5.0;
    objm = 1.0;
    dls = 0;
    one_equation(1.0, 1.0, 1.0);
    trial_ratio(0.5);
    run();  // iteration 0 passes: ITBEST 1
    ASSERT_EQ(itbest, 1);
    next_iteration(0.02);  // iteration 1 fails the merit test
    resm = c.resm;
    objm = c.objm;
    dls = 1;
    fresh(kStd);
    call();
    ASSERT_EQ(iflag, -25);
    fobj = c.nan ? kNaN : model.f(x[0]);
    resid[0] = model.c[0](x[0]);
    iflag = 5;
    call();  // the first trial comes back
    const size_t asked = iflag == -25 ? 2 : 1;
    EXPECT_EQ(asked, c.trials);
    if (c.nan) {
      EXPECT_EQ(info, 3);
      EXPECT_TRUE(words().nan);
      EXPECT_FALSE(has_line(fresh(kStd), "Warning ...  Take a full step to avoid Maratos effect"));
    } else if (c.trials == 1) {
      EXPECT_EQ(info, 0);
      EXPECT_EQ(itbest, 1) << "the reference point stays";
      EXPECT_TRUE(has_line(fresh(kStd), "Warning ...  Take a full step to avoid Maratos effect"));
    }
  }
}

// ---- cuts --------------------------------------------------------------------------

TEST_F(LineSearch, CutOfARejectedTrial) {
  // c = x - 0 from x = 1, the Newton step to 0; the trial answers with r
  // times the predicted change, so the overall ratio of the first trial is r
  // (merit |c|, factor 1).
  struct Case {
    const char* what;
    int64_t jstep;
    double r;
    double second;   // step length of the second trial
    double f = 0.0;  // objective at the trials
  };
  const Case cases[] = {
      {"normal: 0.5 / (1 - ratio)", 0, 0.05, 0.5 / 0.95},
      {"normal: a negative ratio", 0, -0.5, 0.5 / 1.5},
      {"normal: the ratio counts at most 0.1", 0, 0.099, 0.5 / (1 - 0.099)},
      {"normal: at least a tenth", 0, -9.0, 0.1},
      {"aggressive: interpolation of the merit", 3, 0.05, 0.5 / 0.95},
      // |c| = 3 > 1: the improved factor 0.99/3 gives the merit 0.99.
      {"aggressive: with the improved factor", 3, -2.0, 0.5 / 0.99},
      // An objective rise makes the improved factor negative: the merit is
      // 10 + |c| = 13 over a prediction of 0.
      {"aggressive: at least a tenth", 3, -2.0, 0.1, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    OPTCRP.JSTEP = c.jstep;
    one_equation(1.0, 1.0, 1.0);
    trial_ratio(c.r);
    model.f = [f = c.f](double) { return f; };
    itbest = -1;
    run();
    ASSERT_GE(trials.size(), 2u);
    EXPECT_EQ(trials[0], 1.0);
    EXPECT_NEAR(trials[1], c.second, 1e-14);
  }
}

TEST_F(LineSearch, FilterCapsEveryCutAtSixTenths) {
  // All filter parameters zero: the violation limit rejects every trial.
  // The model is linear, so in aggressive mode the merit equals its
  // prediction and the interpolation gives its largest factor, 0.9.
  struct Case {
    const char* what;
    int64_t jstep;
    std::vector<double> first_steps;
  };
  const Case cases[] = {
      {"normal: the cap does not bite", 0, {1.0, 0.5 / 0.9, (0.5 / 0.9) * (0.5 / 0.9)}},
      {"aggressive", 6, {1.0, 0.6, 0.54, 0.486}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    QORFLTR = QORFLTR_block{};
    QORFLTR.LFILTR = 1;
    OPTCRP.JSTEP = c.jstep;
    one_equation(1.0, 1.0, 1.0);
    itbest = -1;
    run();
    ASSERT_EQ(trials.size(), 6u);
    for (size_t k = 0; k < c.first_steps.size(); ++k)
      EXPECT_NEAR(trials[k], c.first_steps[k], 1e-14) << "trial " << k + 1;
    EXPECT_EQ(info, 0) << "the watchdog takes the last trial";
  }
}

TEST_F(LineSearch, FilterTurnsACutThatIsNotANumberIntoSixTenths) {
  // An objective that is not a number: the merit and the cut are none.
  // The first cut gives 0.6; from there each cut is the smallest one (0.6
  // again would be the same trial point), no trial point is taken, and
  // after the last trial the line search ends on the value that is not a
  // number.
  QORFLTR.LFILTR = 1;
  model.f = [](double) { return kNaN; };
  run();
  ASSERT_EQ(trials.size(), 6u);
  EXPECT_EQ(trials[1], 0.6);
  EXPECT_NEAR(trials[2], 0.06, 1e-12);
  EXPECT_NEAR(trials[5], 6e-5, 1e-12);
  EXPECT_EQ(info, 3);
  EXPECT_TRUE(words().nan);
}

TEST_F(LineSearch, FilterAcceptanceKeepsFactorAndReferenceAndScalesItsLimits) {
  QORFLTR.LFILTR = 1;
  QORFLTR.MAXVLN = 1e10;
  QORFLTR.MINVLN = 2.0;
  model.c = {[](double) { return 3.0; }};  // fails the merit test; violation 3
  run();
  ASSERT_EQ(trials.size(), 1u);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(itbest, 0) << "no new reference point";
  EXPECT_EQ(xbest[0], 1.0) << "the reference stays the start";
  EXPECT_EQ(words().gamcur, 1.0) << "the factor of iteration 0 stays";
  EXPECT_DOUBLE_EQ(QORFLTR.MAXVLN, 3e10);
  EXPECT_DOUBLE_EQ(QORFLTR.MINVLN, 6.0);
  EXPECT_EQ(x[0], 0.0);
}

TEST_F(LineSearch, ViolationThatIsNotANumberLeavesTheFilterLimits) {
  // The limits outlast the solve: a trial whose violation is not a number
  // must not turn them into one.  Such a trial cannot be compared and is
  // rejected: the line search cuts the step and tries again.
  QORFLTR.LFILTR = 1;
  QORFLTR.MAXVLN = 1e10;
  QORFLTR.MINVLN = 2.0;
  model.c = {[](double) { return kNaN; }};
  run();
  EXPECT_GT(trials.size(), 1u);
  EXPECT_EQ(QORFLTR.MAXVLN, 1e10);
  EXPECT_EQ(QORFLTR.MINVLN, 2.0);
}

TEST_F(LineSearch, FilterLimitsShrinkAtEveryTrialOfIterationZero) {
  // A start that is nearly feasible: each trial's violation 0.01 scales the
  // limit by 0.1, until the limit rejects.
  QORFLTR.LFILTR = 1;
  QORFLTR.MAXVLN = 1e-2;  // after one trial 1e-3, below the violation
  QORFLTR.MINVLN = 5.0;
  model.c = {[](double) { return 0.01; }};
  run();
  EXPECT_EQ(trials.size(), 6u);
  EXPECT_DOUBLE_EQ(QORFLTR.MAXVLN, 1e-8);
  EXPECT_DOUBLE_EQ(QORFLTR.MINVLN, 5.0);
}

// ---- the watchdog ----------------------------------------------------------------------

TEST_F(LineSearch, NormalModeTakesTheSixthFailingTrialInIterationZero) {
  dls = 1;
  trial_ratio(0.02);
  run();
  ASSERT_EQ(trials.size(), 6u);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(nfeval, 6);
  EXPECT_EQ(itbest, 0);
  EXPECT_DOUBLE_EQ(x[0], 1.0 - trials[5]) << "the sixth trial point";
  EXPECT_TRUE(
      contains(fresh(kOut),
               {"               +--------------------- WARNING ------------------------+", "",
                "                 The  6-th step size trials at the current",
                "                 iteration and the previous  0 iterations",
                "                 fails to satisfy the line search test.",
                "                 Accept the step size for the current iteration.", "",
                "               +------------------------------------------------------+", ""}));
}

TEST_F(LineSearch, AggressiveWindowOfOneRestoresTheStartPoint) {
  OPTCRP.JSTEP = 1;
  trial_ratio(0.02);
  run();
  ASSERT_EQ(trials.size(), 6u);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(fobj, 0.0);
  EXPECT_EQ(resid[0], 1.0);
  EXPECT_EQ(resid[1], 101.0);
  const double last = 1.0 - 0.02 * trials[5];
  EXPECT_DOUBLE_EQ(merit, last) << "the merit of the last trial (factor 1)";
}

TEST_F(LineSearch, WatchdogSequenceOverIterations) {
  dls = 1;
  trial_ratio(0.5);
  itbest = -1;
  run();  // iteration 0 passes: c from 1 to 0.5
  ASSERT_EQ(itbest, 1);
  fresh(kOut);
  fresh(kStd);

  struct Step {
    double r;        // ratio of every trial: below 0.1 fails the test
    int64_t itbest;  // after the iteration
    int64_t info;
    const char* box;  // a line of the box written
  };
  const Step steps[] = {
      {0.05, 1, 0, "                 iteration and the previous  0 iterations"},         // ITER 1
      {0.05, 3, 0, "                 Update the last optimal point at iteration    0"},  // 2
      {-0.05, 3, 0, "                 iteration and the previous  0 iterations"},        // 3
      {-0.05, 3, 0, "                 iteration and the previous  1 iterations"},        // 4
      {-0.05, 3, 0, "                 iteration and the previous  2 iterations"},        // 5
      {-0.05, 3, 0, "                 at iteration    2"},                               // 6
      {-0.05, 3, 3, "                 to  6 function requests during a line search."},   // 7
  };
  double reference = 0.0;
  for (const Step& s : steps) {
    next_iteration(s.r);
    SCOPED_TRACE(iter);
    const double start = x[0];
    run();
    EXPECT_EQ(trials.size(), 6u);
    EXPECT_EQ(itbest, s.itbest);
    EXPECT_EQ(info, s.info);
    EXPECT_TRUE(has_line(fresh(kOut), s.box));
    if (iter == 2) reference = x[0];
    if (iter == 6) {
      EXPECT_EQ(x[0], reference) << "the reference point replaces the current one";
    } else {
      EXPECT_NE(x[0], start);
    }
  }
  const std::vector<std::string> std_lines = fresh(kStd);
  EXPECT_TRUE(
      contains(std_lines, {"                 Possible causes are listed as follows :", ""}));
  const std::string in(15, ' ');
  EXPECT_TRUE(contains(
      std_lines, {"", in + "   Action : Check sparsity pattern for consistency",
                  in + "   with the model equations.  Make sure derivative",
                  in + "   perturbation size is small enough for accuracy", in + "   requested.",
                  "", in + "+---------------------------------------------------+", ""}));
}

// ---- the penalty factor --------------------------------------------------------------------

TEST_F(LineSearch, PenaltyFactorOfTheFirstIteration) {
  struct Case {
    const char* what;
    double fobj, c0, resm, gtd;
    int64_t nobj, lsvar;
    double gamcur;
  };
  const Case cases[] = {
      {"away from the solution: max(|f|, 1) / CSUM", 4.0, 2.0, 5.0, 0.0, 1, 0, 2.0},
      {"a small objective counts as 1", 0.5, 4.0, 5.0, 0.0, 1, 0, 0.25},
      {"near the solution: 1 / max(|f|, 1)", -4.0, 2.0, 1.0, 0.0, 1, 0, 0.25},
      {"near the solution, f = 0", 0.0, 2.0, 0.5, 0.0, 1, 0, 1.0},
      {"no constraint violation: CSUM counts as 1e-20", 4.0, 0.0, 5.0, 0.0, 1, 0, 4e20},
      {"square problem", 4.0, 2.0, 5.0, 0.0, 1, 1, 1.0},
      {"descent floor 1.05 GTD / CSUM", 4.0, 1.0, 1.0, 0.5, 1, 0, 1.05 * 0.5 / (1 + 1e-10)},
      {"descent floor at most 1", 4.0, 1.0, 1.0, 2.0, 1, 0, 1.0},
      {"no floor without objective variables", 4.0, 1.0, 1.0, 0.5, 0, 0, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    one_equation(1.0, c.c0, 1.0);
    if (c.c0 == 0.0) d = {1.0};
    fobj = c.fobj;
    resm = c.resm;
    gtd = c.gtd;
    nobj = c.nobj;
    lsvar = c.lsvar;
    call();
    ASSERT_EQ(iflag, -25);
    EXPECT_DOUBLE_EQ(words().gamcur, c.gamcur);
  }
}

TEST_F(LineSearch, PenaltyFactorAfterAnAcceptedStep) {
  // f = 4 throughout, c from 1 to 0.5 (half the predicted change), factor
  // 1/4 at the start: the smallest factor for which the accepted point still
  // passes is (phi0 + 0.1 (phiprd - phi0) - f) / CSUM = 0.225 / 0.5.
  struct Case {
    int64_t lsalg;
    double gamcur;
  };
  for (const Case& c : {Case{3, 0.45}, Case{1, 0.45}, Case{2, 1.0}}) {
    SCOPED_TRACE(c.lsalg);
    qor::sqp::reset_state();
    QORLSA.LSALG = c.lsalg;
    one_equation(1.0, 1.0, 1.0);
    trial_ratio(0.5);
    fobj = 4.0;
    model.f = [](double) { return 4.0; };
    resm = 1.0;
    itbest = -1;
    run();
    ASSERT_EQ(itbest, 1);
    EXPECT_NEAR(words().gamcur, c.gamcur, 1e-14);
  }
}

TEST_F(LineSearch, BoundEntriesCountOnlyWithObjectiveVariables) {
  for (int64_t nobj_case : {1, 0}) {
    SCOPED_TRACE(nobj_case);
    qor::sqp::reset_state();
    QORFLTR = QORFLTR_block{};
    QORFLTR.LFILTR = 1;
    one_equation(1.0, 1.0, 1.0);
    resid[1] = -0.5;  // the lower bound violated by 0.5
    alam[1] = 2.0;
    nobj = nobj_case;
    resold = {7.0, 7.0, 7.0};
    call();
    ASSERT_EQ(iflag, -25);
    EXPECT_DOUBLE_EQ(words().csum0, nobj_case != 0 ? 2.0 : 1.0);
    EXPECT_DOUBLE_EQ(words().theta0, nobj_case != 0 ? 1.5 : 1.0);
    EXPECT_EQ(resold[1], nobj_case != 0 ? -0.5 : 7.0);
  }
  nobj = 1;
}

// ---- failures and the Jacobian modes -----------------------------------------------------

TEST_F(LineSearch, StepLengthThatIsNotANumberEndsTheSearch) {
  units({1, 1}, {"FLASH", "PUMP"});
  base(1.0, {1.0, 2.0}, {1.0, 1.0}, -1.0);
  struct Case {
    const char* what;
    bool creep;  // NaN first step (creep step size)
    int64_t iflag_out;
    int64_t nfeval;
  };
  const Case cases[] = {
      {"a first step that is not a number", true, 3, 0},
      {"a cut from a merit that is not a number", false, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    base(1.0, {1.0, 2.0}, {1.0, 1.0}, -1.0);
    OPTCRP.CITR = c.creep ? 1 : 0;
    OPTCRP.STEP0 = kNaN;
    model.c[1] = [](double) { return kNaN; };
    nfeval = 0;
    iflag = 3;
    fresh(kStd);
    run();
    EXPECT_EQ(info, 3);
    EXPECT_EQ(iflag, c.iflag_out) << "no request, and not the converged code";
    EXPECT_EQ(nfeval, c.nfeval);
    EXPECT_EQ(OPTJAC.JACMOD[0], -1);
    EXPECT_EQ(OPTJAC.JACMOD[1], -1);
    EXPECT_TRUE(contains(
        fresh(kStd), {"", "               +----------------------- ERROR ---------------------+",
                      "", "                 Error return from [QOR] system routine QORLSS due",
                      "                 to a floating point exception (NaN detected).", "",
                      "               +---------------------------------------------------+", ""}));
  }
}

TEST_F(LineSearch, JacobianModesFromTheUnitRatios) {
  // Two units; the second's equation moves by half its prediction.  A
  // predicted ascent accepts the trial whatever it gives.
  struct Case {
    const char* what;
    double rattol;
    double second;  // trial value of the second equation (prediction 0)
    int64_t mode1, mode2;
  };
  const Case cases[] = {
      {"below the tolerance: approximate", 0.6, 1.0, 0, 0},
      {"tolerance between the two", 0.1, 1.0, 0, 1},
      {"tolerance 0: every unit computed", 0.0, 1.0, 1, 1},
      {"a ratio that is not a number: computed", 0.6, kNaN, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::sqp::reset_state();
    units({1, 1}, {"FLASH", "PUMP"});
    base(1.0, {1.0, 2.0}, {1.0, 2.0}, -1.0);
    OPTAPX.RATTOL = c.rattol;
    gtd = 100.0;
    model.c[1] = [v = c.second](double) { return v; };
    run();
    ASSERT_EQ(trials.size(), 1u);
    EXPECT_EQ(OPTJAC.JACMOD[0], c.mode1);
    EXPECT_EQ(OPTJAC.JACMOD[1], c.mode2);
  }
}

TEST_F(LineSearch, ClosingCallOfAConvergedRunWritesItsLineOnly) {
  QORFLTR.LFILTR = 1;
  run();  // iteration 0 allocates the filter store
  ASSERT_NE(words().filter.theta, nullptr);
  fresh(kStd);
  iter = 1;
  info = 1;
  iflag = 3;
  resm = 2.5e-7;
  objm = 1.25e-8;
  fobj = -3.0;
  const int64_t before = nfeval;
  OPTJAC.JACMOD[0] = 7;
  call();
  EXPECT_EQ(info, 1);
  EXPECT_EQ(iflag, 3);
  EXPECT_EQ(nfeval, before);
  EXPECT_EQ(OPTJAC.JACMOD[0], 7);
  EXPECT_EQ(words().filter.theta, nullptr) << "the store is given back";
  EXPECT_EQ(fresh(kStd),
            std::vector<std::string>{"+ " + I(1, 5) + "    " + D(2.5e-7, 11, 3, 1) + " " +
                                     D(1.25e-8, 11, 3, 1) + " " + D(-3.0, 10, 3, 1)});

  // A maximisation shows the objective in the user's sense.
  QOR_QOROB1.IOBSNS = 0;
  call();
  const std::vector<std::string> line = fresh(kStd);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].substr(line[0].size() - 10), D(3.0, 10, 3, 1));
}

TEST_F(LineSearch, StaleTrialCodeStartsANewLineSearch) {
  // IFLAG 5 without a trial outstanding: the call starts a line search (it
  // does not take the point as a trial that has come back).
  iflag = 5;
  call();
  EXPECT_EQ(iflag, -25);
  EXPECT_EQ(x[0], 0.0) << "the first trial, in host units";
  EXPECT_EQ(nfeval, 1);
}

TEST_F(LineSearch, OutOfMemoryForTheFilterStore) {
  QORFLTR.LFILTR = 1;
  for (int64_t k = 1;; ++k) {
    qor::sqp::reset_state();
    one_equation(1.0, 1.0, 1.0);
    info = 0;
    iflag = 3;
    const qor::test::Armed r = qor::test::run_armed(k, [&] { call(); });
    if (!r.fired) break;
    EXPECT_EQ(info, 6) << k;
    EXPECT_EQ(iflag, 3) << k;
    EXPECT_EQ(r.unit20, "QORLSS: out of memory\n");
  }
  EXPECT_EQ(iflag, -25) << "the unarmed call asks for its trial";
}

// ---- lines -----------------------------------------------------------------------------------

TEST_F(LineSearch, ProgressLinesOfTheTrials) {
  // Creep: the first step is the creep step size; the later trials fail.
  OPTCRP.CITR = 1;
  OPTCRP.STEP0 = 0.5;
  resm = 2.5;
  objm = 0.125;
  fobj = 3.0;
  trial_ratio(1.0);
  model.f = [](double) { return 3.0; };
  model.c = {[](double) { return 2.0; }};  // every trial fails
  units({1}, {"REACTOR1X"});
  run();
  ASSERT_EQ(trials.size(), 6u);
  const std::vector<std::string> got = fresh(kStd);
  ASSERT_GE(got.size(), 4u);
  // The overall ratio is (2 - 1)/(0.5 - 1) = -2, the unit's the same.
  EXPECT_EQ(got[0], "+ " + I(0, 5) + "    " + D(2.5, 11, 3, 1) + " " + D(0.125, 11, 3, 1) + " " +
                        D(3.0, 10, 3, 1) + " " + D(-2.0, 12, 3, 1) + " " + D(-2.0, 12, 3, 1) +
                        " REACTOR1");
  EXPECT_EQ(got[1], std::string(12, ' ') + " <Line Search Creep Mode ACTIVE> ==> Step taken " +
                        D(0.5, 8, 2, 1));
  EXPECT_EQ(got[2],
            std::string(23, ' ') + " <Line Search ACTIVE> ==> Step taken " + D(trials[1], 8, 2, 1));
  EXPECT_EQ(got[3], "+" + std::string(23, ' ') + "<Line Search ACTIVE> ==> Step taken " +
                        D(trials[2], 8, 2, 1));
  EXPECT_EQ(trials[0], 0.5);
}

TEST_F(LineSearch, ProgressLineUnderTheExecutiveCarriesTheWholeName) {
  struct Case {
    const char* name;
    std::string tail;
  };
  const Case cases[] = {
      {"REACTOR1X", "REACTOR1X"},  // longer than 8: the line is as wide as the name
      {"FLASH", "FLASH"},
      {"", ""},
  };
  QOREXE.LEXEC = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qor::sqp::reset_state();
    units({1}, {c.name});
    one_equation(1.0, 1.0, 1.0);
    fobj = 3.0;
    model.f = [](double) { return 3.0; };
    history_.clear();
    run();
    ASSERT_EQ(trials.size(), 1u);
    const std::string want = " " + I(0, 5) + "    " + D(5.0, 11, 3, 1) + " " + D(1.0, 11, 3, 1) +
                             " " + D(3.0, 10, 3, 1) + " " + D(1.0, 12, 3, 1) + " " +
                             D(1.0, 12, 3, 1) + " " + c.tail;
    const std::string first = history_.substr(0, history_.find('\n'));
    EXPECT_EQ(rtrim(first), rtrim(want)) << "columns 2 on";
  }
  QOREXE.LEXEC = 0;
}

TEST_F(LineSearch, DiagnosticsOfATrial) {
  // Aggressive mode at the first trial: the four factors and both sides of
  // the test.
  dls = 1;
  OPTCRP.JSTEP = 2;
  trial_ratio(0.5);
  run();
  ASSERT_EQ(trials.size(), 1u);
  const std::vector<std::string> out = fresh(kOut);
  EXPECT_TRUE(contains(out, {"   =====  LINE SEARCH INFORMATION  =====", "",
                             "   At iteration                   = " + I(0, 11),
                             "   Line search step trial         = " + I(1, 11),
                             "   Step size                      = " + D(1.0, 11, 3, 1),
                             "   Gamma Descent                  = " + D(0.0, 11, 3, 1),
                             "   Gamma Current                  = " + D(1.0, 11, 3, 1),
                             "   Gamma Improve                  = " + D(1.0, 11, 3, 1),
                             "   Gamma Next                     = " + D(1.0, 11, 3, 1),
                             "   LHS of the line search test    = " + D(-0.5, 11, 3, 1),
                             "   RHS of the line search test    = " + D(-0.1, 11, 3, 1)}));
  EXPECT_TRUE(contains(out, {"", "      ----  Pass the Line Search Test  ----"}));
}

TEST_F(LineSearch, SquareProblemTrialsAreHeldInsideTheHostBounds) {
  struct Case {
    double step;
    std::string line;
    double held;
  };
  const Case cases[] = {
      {1.0, "*** Variable      1 is above its UB: " + D(1.5, 9, 2, 1) + " > " + D(1.0, 9, 2, 1),
       1.0},
      {-1.0, "*** Variable      1 is below its LB: " + D(-0.5, 9, 2, 1) + " < " + D(0.0, 9, 2, 1),
       0.0},
  };
  for (const Case& c : cases) {
    qor::sqp::reset_state();
    base(0.5, {1.0}, {-1.0 / c.step}, c.step);
    set_bounds(0.0, 1.0);
    lsvar = 2;
    std::vector<double> seen;
    model.c = {[&seen](double xh) {
      seen.push_back(xh);
      return 0.0;
    }};
    fresh(kOut);
    run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c.held);
    EXPECT_TRUE(has_line(fresh(kOut), c.line));
  }
  lsvar = 0;
}

// ---- the small routines --------------------------------------------------------------------

TEST(LineSearchStart, ModeWindowAndFirstStep) {
  struct Case {
    int64_t jstep, citr, iter;
    int64_t nwatch, ntrmax;
    double alpha;
  };
  const Case cases[] = {
      {0, 0, 0, 4, 6, 1.0}, {-3, 0, 2, 2, 10, 1.0}, {-3, 0, 3, 4, 6, 1.0}, {5, 0, 4, 5, 6, 1.0},
      {5, 0, 5, 4, 6, 1.0}, {0, 2, 1, 4, 6, 0.25},  {0, 2, 2, 4, 6, 1.0},
  };
  const OPTCRP_block saved = OPTCRP;
  for (const Case& c : cases) {
    OPTCRP.JSTEP = c.jstep;
    OPTCRP.CITR = c.citr;
    OPTCRP.STEP0 = 0.25;
    int64_t nwatch = -1, ntrmax = -1;
    double decfrc = -1, cutmin = -1, alpha = -1;
    QORLSP(&nwatch, &ntrmax, &decfrc, &cutmin, &alpha, &c.iter);
    EXPECT_EQ(nwatch, c.nwatch) << c.jstep << " " << c.iter;
    EXPECT_EQ(ntrmax, c.ntrmax) << c.jstep << " " << c.iter;
    EXPECT_EQ(alpha, c.alpha) << c.citr << " " << c.iter;
    EXPECT_EQ(decfrc, 0.1);
    EXPECT_EQ(cutmin, 0.1);
  }
  OPTCRP = saved;
}

TEST(FilterLimit, RejectsAtOrAboveTheViolationLimitAndKeepsTheStore) {
  struct Case {
    double theta, maxvln;
    int64_t irej;
  };
  const Case cases[] = {
      {0.5, 1.0, 0}, {1.0, 1.0, -1}, {2.0, 1.0, -1}, {0.0, 0.0, -1}, {kNaN, 1.0, 0}};
  for (const Case& c : cases) {
    int64_t irej = 9, nfilt = 1, maxit = 2, n = 1;
    double ft[2] = {0.25, 0.0}, fp[2] = {3.0, 0.0};
    const double param[8] = {0, 0, 0, 0, 0, 0, c.maxvln, 0};
    const double phi = 1.0, g = -1.0, a = 1.0, t0 = 1.0, p0 = 2.0;
    FLTACC(&irej, &nfilt, ft, fp, &c.theta, &phi, &g, &a, &t0, &p0, param, &maxit, &n);
    EXPECT_EQ(irej, c.irej) << c.theta;
    double v1 = 5.0, v2 = 6.0;
    int64_t irej_x = 9;
    FLTACX(&irej_x, &nfilt, ft, fp, &c.theta, &phi, &g, &a, &t0, &p0, param, &maxit, &v1, &v2, &n);
    EXPECT_EQ(irej_x, c.irej) << c.theta;
    EXPECT_EQ(nfilt, 1);
    EXPECT_EQ(ft[0], 0.25);
    EXPECT_EQ(v2, 6.0);
  }
}

}  // namespace
