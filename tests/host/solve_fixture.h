// The fixture of the tests of the solve entry QOR_ZVKINT: two small
// problems for its host (solve_args.h), and a fresh process's host state
// with QOR_ZVKINIT run, in the test's own directory.
#ifndef QOR_TESTS_HOST_SOLVE_FIXTURE_H
#define QOR_TESTS_HOST_SOLVE_FIXTURE_H

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host_fixture.h"
#include "host/solve_args.h"
#include "qor/host.h"
#include "qor/ppd.h"
#include "qor/solve.h"

namespace qor_test {

// Minimise x3 subject to x1 + x2 = 1 and x3 = x1^2 + x2^2: optimum
// (0.5, 0.5, 0.5).
inline HostProblem ParaboloidOnALine() {
  HostProblem p;
  p.n = 3, p.m = 2, p.icase = 1;
  p.rows = {{1, 2}, {1, 2, 3}};
  p.x0 = {0, 0, 0};
  p.xlb = {-10, -10, -1e20};
  p.xub = {10, 10, 1e20};
  p.prb = "OBB";
  p.spc = "O  ";
  p.iobj = {3};
  p.residuals = [](const double* x, double* r) {
    r[0] = x[0] + x[1] - 1;
    r[1] = x[2] - (x[0] * x[0] + x[1] * x[1]);
  };
  p.jacobian = [](const double* x, double* j) {
    j[0] = 1, j[1] = 1;
    j[2] = -2 * x[0], j[3] = -2 * x[1], j[4] = 1;
  };
  p.objective = [](const double* x) { return x[2]; };
  p.gradient = [](const double*, double* g) { g[0] = 0, g[1] = 0, g[2] = 1; };
  p.hessian = [](const double*, double* h) { h[0] = h[1] = h[2] = 0; };
  return p;
}

// The square system x1 + x2 = 3, x1 - x2 = 1, simulated: (2, 1).
inline HostProblem SquareLinearPair() {
  HostProblem p;
  p.n = 2, p.m = 2, p.icase = 3;
  p.rows = {{1, 2}, {1, 2}};
  p.x0 = {0, 0};
  p.xlb = {-1e20, -1e20};
  p.xub = {1e20, 1e20};
  p.prb = "BB";
  p.spc = "  ";
  p.residuals = [](const double* x, double* r) {
    r[0] = x[0] + x[1] - 3;
    r[1] = x[0] - x[1] - 1;
  };
  p.jacobian = [](const double*, double* j) { j[0] = 1, j[1] = 1, j[2] = 1, j[3] = -1; };
  p.objective = [](const double*) { return 0.0; };
  p.gradient = [](const double*, double* g) { g[0] = g[1] = 0; };
  p.hessian = [](const double*, double* h) { h[0] = h[1] = 0; };
  return p;
}

// The fixture: a fresh process's host state, QOR_ZVKINIT run, in the
// test's own directory.
class SolveTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The solver report of the current solve (the file each fresh start
  // opens in the shared directory), lines without their trailing blanks.
  std::vector<std::string> solver_report() const;
  // Whether the console (the host's history) holds `text`.
  bool console_has(const std::string& text) const {
    return history_.find(text) != std::string::npos;
  }
};

}  // namespace qor_test

#endif
