// A host of the solve entry QOR_ZVKINT for the tests: a small problem with
// its evaluation routines, the 47 arguments as arrays sized exactly as a
// host sizes them, the host's call sequence (initialise, size, read the
// problem-parameter file, size again, then the request loop), and the
// stream of requests it answered.
#ifndef QOR_TESTS_HOST_SOLVE_FIXTURE_H
#define QOR_TESTS_HOST_SOLVE_FIXTURE_H

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host_fixture.h"
#include "qor/host.h"
#include "qor/ppd.h"
#include "qor/solve.h"

namespace qor_test {

using Eval = std::function<void(const double* x, double* out)>;

// A problem as its host knows it: row-compressed Jacobian pattern (1-based
// columns of each row), start point, bounds, the letters of each variable,
// the objective variables, and the values at a point.
struct HostProblem {
  int64_t n = 0, m = 0, icase = 1;
  std::vector<std::vector<int64_t>> rows;
  std::vector<double> x0, xlb, xub;
  std::string prb, spc;
  std::vector<int64_t> iobj;
  Eval residuals, jacobian, gradient, hessian;
  std::function<double(const double*)> objective;
};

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

// The arguments of QOR_ZVKINT for one problem.
struct SolveArgs {
  explicit SolveArgs(HostProblem prob, std::string path = "TESTP");

  // Sizes as a host gets them: QOR_ZVKSIZ (the path), PPDFIL mode 1,
  // QOR_ZVKSIZ again; the workspaces allocated at those lengths.
  void size_workspaces();
  void allocate(int64_t liw_, int64_t lrw_, int64_t lcw_);

  void call();
  // The host's answer to IREQ at the current point.
  void answer();
  // The first call of a solve: INFO 20, IRQSTP 0.
  void start() { info = 20, irqstp = 0; }
  // From INFO 20 to the end, answering every request (then `after_answer`,
  // when given); at most `cap` calls.  Checks at every request that the
  // pattern is the host's and X finite.
  void solve(const std::function<void()>& after_answer = {}, int64_t cap = 2000);

  HostProblem p;
  int64_t n, m, nz, nobj, icase, iwarm = 0;
  std::vector<double> x, xlb, xub;
  std::vector<int64_t> iobj;
  double fobj = 0;
  std::vector<double> gobj, hobj;
  std::vector<int64_t> jcol, jrow;
  std::vector<double> resid, jac;
  std::string prbtyp, spctyp;
  std::vector<int64_t> ivusr, ieusr;
  std::string xdesc, edesc, xname, dirnam;
  int64_t nmod = 1;
  std::vector<int64_t> nvaru, nequ, ivptr, ieptr, ijptr;
  std::string uname;
  int64_t liw = 0, lrw = 0, lcw = 0;
  std::vector<int64_t> iw;
  std::vector<double> rw;
  std::string cw;
  Iparm iparm = neutral_iparm();
  Rparm rparm = neutral_rparm();
  std::vector<double> uomfac;
  std::vector<int64_t> iuom, iuomt;
  int64_t ireq = 0, irqstp = 0, info = 20;
  std::string shrdir = ".";

  // What the host saw.
  std::vector<int64_t> requests;
  bool pattern_kept = true, x_finite = true;
  std::vector<int64_t> original_jcol, original_jrow;
};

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
