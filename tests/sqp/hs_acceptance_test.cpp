// The classical test problems solved with each of the three ways of
// accepting a step: the line search on the merit function, the line search
// with the filter, and the step control by nonlinearity ratios.  Every
// method must reach the published optimum, measured here as the whole
// solves of the line search measure it (the objective against the
// published value, the largest violation at the point returned); the
// iterations and evaluations of the three methods are printed side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sqp/driver_fixture.h"
#include "sqp/hs_problems.h"
#include "sqp/sqp_host.h"

namespace {

using qor_test::SqpHost;
using qor_test::TestProblem;

enum class Method { merit, filter, step_control };

constexpr std::array<Method, 3> kMethods = {Method::merit, Method::filter, Method::step_control};

const char* name_of(Method m) {
  switch (m) {
    case Method::merit: return "merit";
    case Method::filter: return "filter";
    case Method::step_control: return "step control";
  }
  return "";
}

// The filter words have no defaults: the usual margins and exponents of a
// filter line search, the violation limits relative to the start (the line
// search scales them at iteration 0).
void filter_on() {
  QORFLTR.GAMMAT = 1e-5;
  QORFLTR.GAMMAF = 1e-5;
  QORFLTR.DELTA = 1.0;
  QORFLTR.STHETA = 1.1;
  QORFLTR.SPHI = 2.3;
  QORFLTR.ETAPHI = 1e-4;
  QORFLTR.MAXVLN = 1e4;
  QORFLTR.MINVLN = 1e-4;
  QORFLTR.LFILTR = 1;
}

using Case = std::pair<std::string, Method>;

struct Outcome {
  int64_t info = 0, iflag = 0, iterations = 0, residuals = 0, jacobians = 0;
  double error = 0.0, violation = 0.0;
  bool solved() const {
    return info == 1 && iflag == 0 && error <= 1e-6 && violation <= 1e-6;
  }
};

class HsAcceptance : public qor_test::SqpDriverTest {
 protected:
  // One solve of problem `p` with method `m`, from the settings of a run
  // through the host.
  Outcome solve(const TestProblem& p, Method m, int64_t njac = 1) {
    qor::sqp::reset_state();
    qor_test::host_run_settings();
    QORPM3.MAXIT = 200;
    QORFLTR = QORFLTR_block{};
    QORLSA.LSALG = m == Method::step_control ? 0 : 3;
    if (m == Method::filter) filter_on();
    SqpHost h(p);
    h.njac = njac;
    h.solve();
    Outcome o;
    o.info = h.info;
    o.iflag = h.iflag;
    o.iterations = QORSQW.ITER;
    o.residuals = h.residual_evaluations;
    o.jacobians = h.jacobian_evaluations;
    o.error = std::abs(h.objective() - p.f_opt) / std::max(1.0, std::abs(p.f_opt));
    o.violation = h.max_violation();
    return o;
  }

  // Solves every problem with every method not in `skip`, prints one
  // table (per method the status, the iterations, the residual and the
  // Jacobian evaluations), then checks each solve.
  void solve_all(const std::vector<std::string>& names, const std::vector<Case>& skip) {
    std::vector<std::pair<Case, Outcome>> runs;
    std::printf("%-6s", "");
    for (Method m : kMethods) std::printf(" | %-23s", name_of(m));
    std::printf("\n%-6s", "");
    for (size_t k = 0; k < kMethods.size(); ++k)
      std::printf(" | %4s %5s %6s %5s", "info", "iter", "resid", "jac");
    std::printf("\n");
    for (const std::string& name : names) {
      std::printf("%-6s", name.c_str());
      for (Method m : kMethods) {
        const Case c{name, m};
        if (std::find(skip.begin(), skip.end(), c) != skip.end()) {
          std::printf(" | %-23s", "(listed below)");
          continue;
        }
        const Outcome o = solve(qor_test::hs_problem(name), m);
        std::printf(" | %4lld %5lld %6lld %5lld", static_cast<long long>(o.info),
                    static_cast<long long>(o.iterations), static_cast<long long>(o.residuals),
                    static_cast<long long>(o.jacobians));
        runs.emplace_back(c, o);
      }
      std::printf("\n");
    }
    std::fflush(stdout);
    for (const auto& [c, o] : runs) {
      SCOPED_TRACE(c.first + " by " + name_of(c.second));
      EXPECT_EQ(o.info, 1);
      EXPECT_EQ(o.iflag, 0);
      EXPECT_LE(o.error, 1e-6);
      EXPECT_LE(o.violation, 1e-6);
    }
  }
};

// The problems that the line search on the merit function solves.
const std::vector<std::string> kProblems = {
    "HS6",  "HS7",  "HS26", "HS27", "HS28", "HS39", "HS40", "HS42", "HS46",
    "HS47", "HS48", "HS49", "HS50", "HS51", "HS52", "HS60", "HS61", "HS63",
    "HS71", "HS77", "HS78", "HS79", "HS80", "HS81", "HS119"};

// Not solved with that method (run with --gtest_also_run_disabled_tests).
// HS47 with the filter: the start is feasible, and the three trials of
// iteration 0 have the violations 6.0e5, 561 and 1.32; the violation limits,
// multiplied by the violation of every trial of that iteration, end at
// 4.5e12 and 4.5e4.  In iteration 7 the full step takes the violation from
// 3.4e-3 to 3.7e4 while the objective falls from 0.57 to -8.8e3: below the
// lower limit and with a descent slope, the switching rule lets the Armijo
// decrease of the objective alone accept it.  The run never comes back and
// ends at iteration 14 with the trial limit (status 3).  With both limits
// 1e-6 the filter rejects that step, and the run ends at another local
// minimum (objective -2.67e-2; the published one is 0).
// HS49 with the step control: the objective (x5-1)^6 makes the curvature
// vanish at the solution while other directions have curvatures near 240 in
// the scaled variables; the quasi-Newton store, emptied every 10 pairs,
// keeps the steps near 1e-7 from iteration 25 on, and the run reaches the
// iteration limit with the objective 1.4e-8 above its optimum and the
// stationarity 2e-5 (its test asks 1e-5 with these tolerances).  The
// measures alone ended it "solved" at iteration 25, 1.8e-8 above.
const std::vector<Case> kNotSolved = {{"HS47", Method::filter},
                                      {"HS49", Method::step_control}};

TEST_F(HsAcceptance, SameOptimaByEachMethod) { solve_all(kProblems, kNotSolved); }

TEST_F(HsAcceptance, DISABLED_NotYetSolved) {
  for (const auto& [name, m] : kNotSolved) {
    SCOPED_TRACE(name + " by " + name_of(m));
    const Outcome o = solve(qor_test::hs_problem(name), m);
    EXPECT_TRUE(o.solved()) << "status " << o.info;
  }
}

// Derivatives every second iteration.  In iteration 1 the QP has the
// objective gradient, the Jacobian and the quasi-Newton matrix of iteration
// 0 (no pair is stored without new derivatives): on HS28, whose equation is
// linear and whose start is feasible, its step is the step of iteration 0
// again, and its predicted objective decrease (the slope -799 of the start)
// is not there: iteration 0 took 0.03 of that step, about where the
// objective is least along it, and from there it rises at every length.
// The line search takes such a step after its failing trials (its
// watchdog) and has new derivatives in iteration 2; the step control
// accepts no trial that fails its ratio, merit and Lagrangian tests, and
// ends the solve at its trial limit.  The failure is reported as one.
TEST_F(HsAcceptance, StepControlWithOlderDerivativesEndsAtItsTrialLimit) {
  const TestProblem& p = qor_test::hs_problem("HS28");
  const Outcome merit = solve(p, Method::merit, 2);
  EXPECT_TRUE(merit.solved()) << merit.info;
  const size_t std0 = lines(kStd).size();
  const Outcome step = solve(p, Method::step_control, 2);
  EXPECT_EQ(step.info, 3);
  EXPECT_NE(step.iflag, 0);
  EXPECT_EQ(step.iterations, 1);
  EXPECT_EQ(QORHST.STAT, 3);
  const std::string pad(15, ' ');
  EXPECT_TRUE(has(kStd, pad + "  Error return from [QOR] system routine QORSTP due", std0));
  EXPECT_TRUE(has(kStd, pad + "  to 10 function requests during a line search.", std0));
}

// With derivatives every second iteration the QP of iteration 1 of HS119,
// on the gradient and the Jacobian of the start, gives a step whose
// measures meet the tests (residual measure 4e-15, objective measure
// 5e-14) at a point that is not optimal (objective 252.3, published
// 244.9).  The solve goes on there with new derivatives, whose measures do
// not meet the tests.
TEST_F(HsAcceptance, NoConvergenceOnDerivativesOfAnEarlierPoint) {
  const Outcome o = solve(qor_test::hs_problem("HS119"), Method::merit, 2);
  EXPECT_GT(o.iterations, 2);
}

// Not solved yet (run with --gtest_also_run_disabled_tests): with
// derivatives every second iteration HS119 then creeps for 104 iterations
// and ends, on derivatives of its point (objective measure 1.7e-12), at the
// objective 252.27; a solve from that point with derivatives at every
// iteration reaches 244.9 in 8 iterations.  The quasi-Newton store takes no
// pair in the iterations without new derivatives, and the steps under it
// stay short: the convergence measures are those of a short step.
TEST_F(HsAcceptance, DISABLED_ConvergenceOnlyWithDerivativesOfThePoint) {
  const Outcome o = solve(qor_test::hs_problem("HS119"), Method::merit, 2);
  EXPECT_TRUE(o.solved()) << "status " << o.info << " error " << o.error;
}

}  // namespace
