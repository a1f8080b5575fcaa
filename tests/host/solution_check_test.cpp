// Whole solves through the solve entry that used to end "solved" at a
// point that is not a solution, each with the status it ends with now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include <fstream>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/entry_problem.h"
#include "host/solve_fixture.h"
#include "settings/settings_state.h"
#include "sqp/hs_problems.h"
#include "sqp/model_problems.h"
#include "sqp/point_measures.h"

namespace {

using qor_test::HostProblem;
using qor_test::SolveArgs;
using qor_test::SolveTest;

// min x3 s.t. x1 + x2 = 1 and x3 = 1/2 + k (x1^2 + x2^2 - 1/2): for every k
// the optimum is (1/2, 1/2, 1/2), with the multiplier k on the first
// equation and 1 on the second.
HostProblem bowl(const std::shared_ptr<double>& k) {
  HostProblem p = qor_test::ParaboloidOnALine();
  p.residuals = [k](const double* x, double* r) {
    r[0] = x[0] + x[1] - 1;
    r[1] = x[2] - 0.5 - *k * (x[0] * x[0] + x[1] * x[1] - 0.5);
  };
  p.jacobian = [k](const double* x, double* j) {
    j[0] = 1, j[1] = 1;
    j[2] = -2 * *k * x[0], j[3] = -2 * *k * x[1], j[4] = 1;
  };
  return p;
}

// A warm start asks for the residuals only and keeps the Jacobian of the
// last solve.  After the model's curvature changed (k from 1 to 3) the
// solution point is the same, and the measures on the old Jacobian pass at
// once; but its multipliers are those of the old model.  A convergence on
// derivatives of an earlier point is only provisional: the solve takes new
// derivatives and ends with the multipliers of the model it solves.
TEST_F(SolveTest, WarmStartConvergesOnDerivativesOfItsOwnPoint) {
  const auto k = std::make_shared<double>(1.0);
  SolveArgs a(bowl(k));
  a.size_workspaces();
  a.solve();
  ASSERT_EQ(a.info, 0);
  const double* alam = a.rw.data() + QORPTR.LALAM - 1;
  EXPECT_NEAR(std::abs(alam[0]), 1.0, 1e-5);
  *k = 3.0;
  a.requests.clear();
  a.iwarm = 1;
  a.solve();
  EXPECT_EQ(a.info, 0);
  EXPECT_EQ(a.iwarm, 1);
  EXPECT_NE(std::find(a.requests.begin(), a.requests.end(), 9), a.requests.end());
  EXPECT_NEAR(a.x[0], 0.5, 1e-6);
  EXPECT_NEAR(std::abs(alam[0]), 3.0, 1e-5);
  EXPECT_NEAR(std::abs(alam[1]), 1.0, 1e-5);
}

// Problems that ended "solved" (INFO 0) at a point that is not a
// solution, through the solve entry with the default settings, with the
// settings the case names in qor.ini.  Each must now end either solved at
// a feasible point near its optimum, as the figures computed here from the
// problem alone say, or with a failure status; and, where the measures
// alone (Solution Check = No) still claim success, that claim is the
// fault the check mends.
struct FalseSuccessCase {
  const char* what;
  qor_test::TestProblem problem;
  std::vector<std::string> ini;  // qor.ini lines
  bool fault_without_check;      // the measures alone end INFO 0 at a point that fails
};

struct Ending {
  int64_t info = 0;
  qor_test::PointMeasures at;
  double error = 0;  // |f - f_opt| / max(1, |f_opt|); 0 for a square system
};

class FalseSuccess : public SolveTest {
 protected:
  Ending solve(const FalseSuccessCase& c, const std::vector<std::string>& extra) {
    {
      std::ofstream ini("qor.ini");
      for (const std::string& l : c.ini) ini << l << "\n";
      for (const std::string& l : extra) ini << l << "\n";
    }
    // Every setting at its default again (the per-case option sets too),
    // then the case's qor.ini.
    qor::host::reset_host_state();
    qor::settings::reset_settings_state();
    const QORUNT_block units = QORUNT;
    const QORIOU_block iou = QORIOU;
    QOR_ZVKINIT();
    QORUNT = units;
    QORIOU.RPT = iou.RPT;
    SolveArgs a(qor_test::entry_problem(c.problem), "CASE");
    a.size_workspaces();
    a.solve({}, 100000);
    Ending e;
    e.info = a.info;
    const qor_test::EntryMultipliers lam = qor_test::final_multipliers(a);
    e.at = qor_test::measure_point(c.problem, a.x.data(), lam.equations.data(), lam.lower.data(),
                                   lam.upper.data());
    if (c.problem.m != c.problem.n)
      e.error = std::abs(e.at.f - c.problem.f_opt) / std::max(1.0, std::abs(c.problem.f_opt));
    return e;
  }
  // Feasible, and near the optimum where it is known, else stationary with
  // the solver's multipliers.
  static bool solved(const Ending& e) {
    const bool near = std::isnan(e.error) ? e.at.stationarity <= 1e-4 : e.error <= 1e-5;
    return e.at.residual <= 1e-6 && e.at.bounds <= 1e-6 && near;
  }
};

TEST_F(FalseSuccess, EndsSolvedOnlyAtASolution) {
  // The control problem's optimum is not known in closed form: a solve to
  // tight tolerances gives it.
  qor_test::TestProblem control = qor_test::elliptic_control(8);
  {
    const FalseSuccessCase tight{"reference", control,
                                 {"Objective Convergence Tolerance = 1e-12",
                                  "Residual Convergence Tolerance = 1e-12",
                                  "Maximum Iterations = 200"},
                                 false};
    const Ending ref = solve(tight, {});
    ASSERT_EQ(ref.info, 0);
    ASSERT_LE(ref.at.stationarity, 1e-8);
    control.f_opt = ref.at.f;
  }
  const FalseSuccessCase cases[] = {
      // The multiplier-weighted residual measure of a square system is 0:
      // it ended with |c1| = 2.9e-6 on a row whose largest entry is 6.
      {"a cubic system", qor_test::cubic_system(), {}, true},
      {"the cubic system in large units", qor_test::cubic_system_large_units(), {}, true},
      // Residuals in Pa near 1, multipliers of an objective in $/s near 1e-5.
      {"a valve network in SI units", qor_test::valve_network(), {}, true},
      // The objective measure |g'd| / max(|f|, 1) of an objective near 0.1
      // passed at the start point.
      {"a distributed control", control, {}, true},
      // The same without the objective's Hessian diagonal in the start
      // matrix: the steps of the unit start matrix are a thousandth of what
      // the objective's curvature asks, and the gradients of the objective
      // are all near 1e-3.
      {"a distributed control from the unit start matrix", control,
       {"Objective Hessian Start = No"}, true},
      // Derivatives every second iteration.
      {"HS119, derivatives every second iteration", qor_test::hs_problem("HS119"),
       {"Jacobian Calculation Frequency = 2"}, false},
      {"HS71", qor_test::hs_problem("HS71"), {}, false},
  };
  for (const FalseSuccessCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Ending now = solve(c, {});
    if (now.info == 0) {
      EXPECT_TRUE(solved(now)) << "residual " << now.at.residual << " bounds " << now.at.bounds
                               << " error " << now.error;
    } else {
      EXPECT_LT(now.info, 0);
    }
    if (!c.fault_without_check) continue;
    const Ending before = solve(c, {"Solution Check = No", "Objective Hessian Start = No",
                                    "Hessian Store = Restart", "Line Search Algorithm = 3"});
    EXPECT_EQ(before.info, 0);
    EXPECT_FALSE(solved(before)) << "the measures alone: residual " << before.at.residual
                                 << " error " << before.error;
  }
}

// A distributed control whose states the bound 0.6 holds where the target
// passes it: the objective's gradients and curvature are near 1e-3 (the
// mesh's h^2), so that most steps of its QPs change it by less than 1e-10.
// Taken in the objective's units (QP Curvature Test OBJECTIVE) the test of
// a negligible step lets the first QP go on to its minimum, which is the
// solution; taken as 1e-10 (ABSOLUTE), every QP ended after a few steps and
// the solve crept towards the optimum until its iteration limit.  Such an
// end left bounds active whose multipliers had the wrong sign; with those
// freed before a QP ends (QP Small Step DROP, which the default STATIONARY
// does first) the absolute test also solves it, to 1e-6.
TEST_F(FalseSuccess, QpsOfAnObjectiveInSmallUnitsGoOnToTheirMinimum) {
  const int64_t k = 24;
  qor_test::TestProblem capped = qor_test::elliptic_control(k);
  for (int64_t r = 0; r < k * k; ++r) capped.upper[static_cast<size_t>(r)] = 0.6;
  const FalseSuccessCase c{"capped states", capped, {}, false};
  const Ending objective = solve(c, {});
  const int64_t iterations = QORSQW.ITER;
  EXPECT_EQ(objective.info, 0);
  EXPECT_LE(iterations, 2);
  EXPECT_LE(objective.at.stationarity, 1e-8);
  const Ending absolute = solve(c, {"QP Curvature Test = Absolute", "QP Small Step = End"});
  EXPECT_EQ(absolute.info, -4) << "the iteration limit";
  EXPECT_GT(absolute.at.f, objective.at.f);
  const Ending freed = solve(c, {"QP Curvature Test = Absolute"});
  EXPECT_EQ(freed.info, 0);
  EXPECT_LE(freed.at.stationarity, 1e-6);
  EXPECT_NEAR(freed.at.f, objective.at.f, 1e-6 * std::max(1.0, std::fabs(objective.at.f)));
}

}  // namespace

// Problems whose line search was led away with the earlier rules, each
// solved with the default settings and not with the rule it needs put back.
// HS56 (a cubic objective) and HS111 (sums of exponentials) fall without
// bound off their equations: full QP steps far longer than the point, on
// which the merit fell many times faster than its first-order model or rose,
// were taken and the points ran away to 1e44 (Line Search Step Limit 0).
// HS112 (x log x terms): with every pass renewing the watchdog's reference,
// full steps that raised the objective were taken again and again, and the
// solve ended at its iteration limit 3e-4 above the optimum (Watchdog
// Reference ANY).
TEST_F(FalseSuccess, LongAndWanderingStepsAreCut) {
  struct Case {
    const char* problem;
    const char* earlier_rule;
  };
  const Case cases[] = {
      {"HS56", "Line Search Step Limit = 0"},
      {"HS111", "Line Search Step Limit = 0"},
      {"HS112", "Watchdog Reference = Any"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.problem);
    const FalseSuccessCase c{k.problem, qor_test::hs_problem(k.problem), {}, false};
    const Ending now = solve(c, {});
    EXPECT_EQ(now.info, 0);
    EXPECT_TRUE(solved(now)) << "error " << now.error << " residual " << now.at.residual;
    const Ending before = solve(c, {k.earlier_rule});
    EXPECT_NE(before.info, 0) << k.earlier_rule;
    EXPECT_FALSE(solved(before)) << k.earlier_rule;
  }
}
