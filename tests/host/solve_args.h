// The host of the solve entry QOR_ZVKINT for one problem: the problem as
// its host knows it (with its evaluation routines), the 47 arguments as
// arrays sized exactly as a host sizes them, the host's call sequence
// (size, read the problem-parameter file, size again, then the request
// loop) and the stream of requests it answered. QOR_ZVKINIT is the
// caller's, once per process (the test fixture, a benchmark's child).
#ifndef QOR_TESTS_HOST_SOLVE_ARGS_H
#define QOR_TESTS_HOST_SOLVE_ARGS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/neutral_parameters.h"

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

}  // namespace qor_test

#endif
